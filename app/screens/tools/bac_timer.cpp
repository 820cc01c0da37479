/*
 * Counts down to the exam's start in four boxes. Each tick takes a new difference between the
 * clock and the start instead of decrementing a counter, so a late or missed tick leaves no
 * lasting error. The difference is split into units, written to the labels and then measured to
 * pick one font size for all four. The labels must exist before the first tick, because they are
 * used without a check.
 */
#include "screens/tools/bac_timer.h"

#include "screens/tools/tools_settings.h"
#include "toolkit/clock.h"
#include "toolkit/theme.h"
#include "utils/bidi_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kValuePixelSize = 30;
// Lower limit for the fitting: at this size a value is drawn even if it is still too wide.
constexpr int kSmallestValuePixelSize = 12;

} // namespace

BacTimer::BacTimer(QWidget* parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("bacTimer"));
    setLayoutDirection(Qt::RightToLeft);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    m_title = new QLabel(QStringLiteral("تبقى على بكالوريا %1").arg(studytools::examYear()), this);
    m_title->setObjectName(QStringLiteral("bacTimerTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);   // on a narrow window the title takes two lines rather than widen the page
    QFont titleFont(QStringLiteral("Rubik"));
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    column->addWidget(m_title);

    // Right to left: days stand at the right, seconds at the left.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(buildCountdownItem(QStringLiteral("يوم"), &m_days), 1);
    row->addWidget(buildCountdownItem(QStringLiteral("ساعة"), &m_hours), 1);
    row->addWidget(buildCountdownItem(QStringLiteral("دقيقة"), &m_minutes), 1);
    row->addWidget(buildCountdownItem(QStringLiteral("ثانية"), &m_seconds), 1);
    column->addLayout(row);

    applyTheme();
    // Covers later theme changes; the direct call before it styles the first display.
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, &BacTimer::applyTheme);
    // Fills the boxes at once, as the timer first fires only after a second.
    tick();
    connect(m_timer, &QTimer::timeout, this, &BacTimer::tick);
    m_timer->start(1000);
}

qint64 BacTimer::calculateCountdown() const
{
    return toolkit::now().msecsTo(studytools::examStartMoment());
}

BacTimer::Parts BacTimer::splitDuration(qint64 milliseconds)
{
    // C++ integer division truncates toward zero, as the countdown wants.
    const qint64 totalSeconds = milliseconds / 1000;
    // Totals stay whole and each part subtracts the next larger unit. 90061000 ms is 90061 s, 1501
    // min and 25 h, so 1 day, 1 hour, 1 minute, 1 second. -61000 ms gives 0, 0, -1, -1. Less than
    // a second from the start, on either side, gives four zeros.
    const qint64 totalMinutes = totalSeconds / 60;
    const qint64 totalHours = totalMinutes / 60;
    Parts p;
    p.days = totalHours / 24;
    p.hours = totalHours - 24 * p.days;
    p.minutes = totalMinutes - 60 * totalHours;
    p.seconds = totalSeconds - 60 * totalMinutes;
    return p;
}

void BacTimer::tick()
{
    m_countdownDuration = calculateCountdown();
    m_shown = splitDuration(m_countdownDuration);
    // Past the start the values are negative: the sign stays before the digits.
    m_days->setText(bidi::isolateNumber(m_shown.days));
    m_hours->setText(bidi::isolateNumber(m_shown.hours));
    m_minutes->setText(bidi::isolateNumber(m_shown.minutes));
    m_seconds->setText(bidi::isolateNumber(m_shown.seconds));
    // Comes after the texts are set, since the fitting measures what the labels now hold.
    fitValues();
}

void BacTimer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize changes the room for the values, so the size is chosen again without waiting for
    // the next tick.
    fitValues();
}

void BacTimer::fitValues()
{
    const QList<QLabel*> values = {m_days, m_hours, m_minutes, m_seconds};
    // Starting from a label's own font keeps its bold weight in the measurement.
    QFont f = m_days->font();
    int size = kValuePixelSize;
    // Takes the first size from 30 down at which all four texts fit, so the widest value decides
    // for all. If none down to 13 fits, the loop ends at 12 without measuring it.
    for (; size > kSmallestValuePixelSize; --size) {
        f.setPixelSize(size);
        const QFontMetrics metrics(f);
        if (std::all_of(values.cbegin(), values.cend(), [&](const QLabel* l) {
                return metrics.horizontalAdvance(l->text()) <= l->width();
            }))
            break;
    }
    f.setPixelSize(size);
    for (QLabel* l : values)
        if (l->font() != f)
            l->setFont(f);
}

void BacTimer::applyTheme()
{
    const toolkit::Theme& t = toolkit::theme();
    // The colours are copied into the style text, which is why a theme change has to run this
    // again.
    setStyleSheet(QStringLiteral("QLabel { color: %2; background: transparent; }"
                                 "QFrame#countdownBox { background: %1; border-radius: 12px; }")
                      .arg(t.surface.name(), t.bodyLarge.name()));
}

// Returns the whole box and hands its number label back through value. The box belongs to this
// widget and owns both labels, so the stored pointers last as long as the box.
QWidget* BacTimer::buildCountdownItem(const QString& unit, QLabel** value)
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("countdownBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(2);

    *value = new QLabel(box);
    (*value)->setObjectName(QStringLiteral("countdownValue"));
    // A number reads left to right even in the Arabic box.
    (*value)->setLayoutDirection(Qt::LeftToRight);
    (*value)->setAlignment(Qt::AlignCenter);
    // The boxes share the width: a long value draws smaller rather than widen its box.
    (*value)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont big = (*value)->font();
    big.setPixelSize(kValuePixelSize);
    big.setBold(true);
    (*value)->setFont(big);
    layout->addWidget(*value);

    auto* word = new QLabel(unit, box);
    word->setAlignment(Qt::AlignCenter);
    QFont small = word->font();
    small.setPixelSize(15);
    word->setFont(small);
    layout->addWidget(word);
    return box;
}
