/*
 * Shows one week, Sunday to Saturday, as seven day buttons with arrows to the neighbouring weeks.
 * The selected day and the week on view are separate state: the arrows move only the week, so the
 * selection can be out of sight. Every change ends in refresh(), which redraws all buttons from
 * that state. Clicking a day emits daySelected(), while setting the day from code stays silent.
 */
#include "screens/studymang/week_calendar.h"

#include "toolkit/clock.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QLocale& arabicLocale()
{
    static const QLocale locale = [] {
        QLocale l(QStringLiteral("ar_SA"));
        // Years are formatted with this locale too, and a group separator would split a year like
        // 2025 after the 2.
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

} // namespace

WeekCalendar::WeekCalendar(QDate selected, QWidget* parent)
    : QWidget(parent)
    , m_month(new QLabel(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("weekCalendar"));
    setLayoutDirection(Qt::RightToLeft);
    const toolkit::Theme& t = toolkit::theme();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    // Right to left: the earlier week lies to the right.
    m_previous->setText(QStringLiteral("›"));
    m_next->setText(QStringLiteral("‹"));
    for (QToolButton* arrow : {m_previous, m_next}) {
        arrow->setAutoRaise(true);
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 24px; border: none; padding: 0 10px; }"
                                            "QToolButton:disabled { color: %2; }")
                                 .arg(t.bodyLarge.name(), t.hint.name()));
    }
    m_previous->setObjectName(QStringLiteral("previousWeek"));
    m_next->setObjectName(QStringLiteral("nextWeek"));
    connect(m_previous, &QToolButton::clicked, this, &WeekCalendar::previousWeek);
    connect(m_next, &QToolButton::clicked, this, &WeekCalendar::nextWeek);
    m_month->setObjectName(QStringLiteral("weekCalendarMonth"));
    m_month->setAlignment(Qt::AlignCenter);
    QFont mf = m_month->font();
    mf.setPixelSize(17);
    mf.setBold(true);
    m_month->setFont(mf);
    m_month->setStyleSheet(QStringLiteral("color: %1;").arg(t.bodyLarge.name()));
    header->addWidget(m_previous);
    header->addWidget(m_month, 1);
    header->addWidget(m_next);
    column->addLayout(header);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (int i = 0; i < 7; ++i) {
        auto* day = new QToolButton(this);
        day->setObjectName(QStringLiteral("weekDay"));
        day->setCursor(Qt::PointingHandCursor);
        day->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        day->setMinimumHeight(64);
        // Captures the position, not a date, so one connection serves whichever week is on view
        // when the click comes.
        connect(day, &QToolButton::clicked, this, [this, i] {
            const QDate d = m_weekStart.addDays(i);
            // The selection is updated before the signal, so a receiver that asks for
            // selectedDay() already gets the new day.
            setSelectedDay(d);
            Q_EMIT daySelected(d);
        });
        row->addWidget(day, 1);
        m_days.append(day);
    }
    column->addLayout(row);

    // Comes last because refresh() reads the selection and needs all seven buttons in place.
    m_selected = selected;
    showWeekOf(selected);
}

void WeekCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QLocale::FormatType format = fittingNameFormat();
    // Redraws only when the name format really changes, not on every step of a resize.
    if (format != m_nameFormat) {
        m_nameFormat = format;
        refresh();
    }
}

QLocale::FormatType WeekCalendar::fittingNameFormat() const
{
    // What a day button gives its text: its width less the padding and border of its style.
    const int room = m_days.first()->width() - 2 * (4 + 2);
    // Has to match the font size in the style sheet that refresh() sets, or the measured widths
    // would not be those drawn. The same goes for the padding and border above: a 60 pixel button
    // leaves 48 for text.
    QFont f = m_days.first()->font();
    f.setPixelSize(14);
    const QFontMetrics metrics(f);
    // One name that is too wide switches the whole week to narrow names, so the buttons never mix
    // formats.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        if (metrics.horizontalAdvance(arabicLocale().dayName(day, QLocale::ShortFormat)) > room)
            return QLocale::NarrowFormat;
    return QLocale::ShortFormat;
}

QDate WeekCalendar::sundayOf(QDate day)
{
    // Wednesday is 3 and goes back three days, Saturday goes back six, and Sunday gives 0 and
    // stays.
    return day.addDays(-(day.dayOfWeek() % 7));   // Sunday is 7 in Qt, 0 here
}

void WeekCalendar::setSelectedDay(QDate day)
{
    // Stored as given, even outside the allowed range; only the week on view is clamped.
    m_selected = day;
    showWeekOf(day);
}

void WeekCalendar::showWeekOf(QDate day)
{
    // Clamped before rounding to Sunday, so the first week may begin up to six days before
    // firstDay(). refresh() disables those extra days.
    if (day < firstDay())
        day = firstDay();
    if (day > lastDay())
        day = lastDay();
    m_weekStart = sundayOf(day);
    refresh();
}

void WeekCalendar::previousWeek()
{
    // A week that starts on or before the first day already contains it, so there is nothing
    // earlier to show.
    if (m_weekStart > firstDay())
        showWeekOf(m_weekStart.addDays(-7));
}

void WeekCalendar::nextWeek()
{
    // Compares the week's Saturday: if the last day lies beyond it, the next Sunday is still
    // within range.
    if (m_weekStart.addDays(6) < lastDay())
        showWeekOf(m_weekStart.addDays(7));
}

QToolButton* WeekCalendar::dayButton(QDate day) const
{
    const qint64 index = m_weekStart.daysTo(day);
    // Null for a day outside the week on view, even if that day is selectable.
    return index >= 0 && index < 7 ? m_days[int(index)] : nullptr;
}

void WeekCalendar::refresh()
{
    const toolkit::Theme& t = toolkit::theme();
    const QDate today = toolkit::now().date();
    // The month of the week's middle day names the week.
    const QDate middle = m_weekStart.addDays(3);
    // A week starting on the 30th of a 31-day month has the 2nd as its middle day and so carries
    // the next month's name.
    m_month->setText(arabicLocale().standaloneMonthName(middle.month()) + QLatin1Char(' ')
                     + arabicLocale().toString(middle.year()));
    // The same limits as in previousWeek() and nextWeek(); keep them in step, or an enabled arrow
    // would do nothing.
    m_previous->setEnabled(m_weekStart > firstDay());
    m_next->setEnabled(m_weekStart.addDays(6) < lastDay());

    for (int i = 0; i < 7; ++i) {
        const QDate d = m_weekStart.addDays(i);
        QToolButton* button = m_days[i];
        button->setText(arabicLocale().dayName(d.dayOfWeek(), m_nameFormat) + QLatin1Char('\n')
                        + arabicLocale().toString(d.day()));
        // Narrow names can be ambiguous, so the full name is then offered as a tooltip.
        button->setToolTip(m_nameFormat == QLocale::ShortFormat ? QString()
                                                                 : arabicLocale().dayName(d.dayOfWeek(), QLocale::LongFormat));
        button->setProperty("date", d);
        button->setEnabled(d >= firstDay() && d <= lastDay());
        QString background = QStringLiteral("transparent");
        QString border = QStringLiteral("transparent");
        QString colour = t.bodyLarge.name();
        // Selection wins over today: when both fall on one day the button is filled and gets no
        // outline.
        if (d == m_selected) {
            background = t.primary.name();
            colour = QStringLiteral("white");
        } else if (d == today) {
            border = t.primary.name();
        }
        // The border keeps its 2 pixels even when transparent, so marking a day does not shift its
        // text.
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 14px;"
                                             " color: %3; font-size: 14px; padding: 4px; }"
                                             "QToolButton:disabled { color: %4; }")
                                  .arg(background, border, colour, t.hint.name()));
    }
}
