/*
 * Lays out a narrow upload card and keeps its bar and percentage in step with a progress callback.
 * The constructor builds the widgets, draws once and then starts a timer whose ticks run
 * refresh(). Progress is pulled, not pushed, so whatever the callback reads must stay valid as
 * long as the dialog exists. The getters read the state back from the widgets, which hold the only
 * copy of it.
 */
#include "screens/tutorials/course_upload_progress_dialog.h"

#include "toolkit/timer.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QLabel* centredLabel(const QString& text, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPixelSize(18);
        label->setFont(font);
    }
    return label;
}

} // namespace

CourseUploadProgressDialog::CourseUploadProgressDialog(std::function<double()> progress, QWidget* parent)
    : QFrame(parent)
    , m_progress(std::move(progress))
{
    setObjectName(QStringLiteral("courseUploadDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedWidth(380);
    setStyleSheet(QStringLiteral("#courseUploadDialog { background: palette(window); border-radius: 14px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(centredLabel(QStringLiteral("جاري تحميل الدورة"), true));
    m_bar = new QProgressBar;
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    column->addWidget(m_bar);
    m_percent = centredLabel(QString());
    m_percent->setObjectName(QStringLiteral("uploadPercent"));
    column->addWidget(m_percent);
    m_wait = centredLabel(QStringLiteral("يرجى الانتظار قليلا ليتم حفظ الدورة"));
    m_keepOpen = centredLabel(QStringLiteral("لا تغلق النافذة حتى ظهور رسالة الحفظ بنجاح"));
    m_keepOpen->setStyleSheet(QStringLiteral("color: #E53935;"));
    column->addWidget(m_wait);
    column->addWidget(m_keepOpen);
    // Runs once the labels are in the layout and so have a parent: setVisible(true) on a
    // parentless label would open it as a window of its own.
    refresh();
    // One periodic refresh, which goes with the dialog.
    m_timer = new toolkit::Timer(this);
    connect(m_timer, &toolkit::Timer::timeout, this, &CourseUploadProgressDialog::refresh);
    m_timer->start(kRefreshMs);
}

void CourseUploadProgressDialog::refresh()
{
    const double value = m_progress ? m_progress() : 0.0;
    // NaN and infinity count as 0, since neither can be clamped and rounded to a useful bar
    // position.
    const double shown = std::isfinite(value) ? value : 0.0;
    // The bar works in thousandths: 42.5 gives 0.425 and so 425. Only the bar is clamped; 120
    // fills it at 1000 while the label reads 120.00%.
    m_bar->setValue(int(std::lround(std::clamp(shown / 100.0, 0.0, 1.0) * 1000)));
    m_percent->setText(QString::number(shown, 'f', 2) + QStringLiteral("%"));
    // An exact comparison: 99.999 already prints as 100.00% but keeps both lines hidden.
    const bool done = shown == 100.0;
    m_wait->setVisible(done);
    m_keepOpen->setVisible(done);
    Q_EMIT refreshed();
}

QString CourseUploadProgressDialog::percentText() const { return m_percent->text(); }

int CourseUploadProgressDialog::barPermille() const { return m_bar->value(); }

// isHidden() reflects the flag set in refresh(), so the answer is right even while the dialog
// itself is not on screen.
bool CourseUploadProgressDialog::showsWaitingLines() const { return !m_wait->isHidden(); }
