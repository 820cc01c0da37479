/*
 * Turns single taps on a month calendar into a first and an optional last day. A tap runs through
 * tapDay, which updates the pair, repaints and then emits it. paintRange remembers the span it
 * coloured, so the next call can clear it.
 */
#include "screens/studymang/date_range_picker.h"

#include "screens/studymang/arabic_calendar.h"
#include "toolkit/theme.h"

#include <QTextCharFormat>

DateRangePicker::DateRangePicker(QDate first, QDate last, QWidget* parent)
    : QCalendarWidget(parent)
    , m_first(first)
    , m_last(last)
{
    setObjectName(QStringLiteral("dateRangePicker"));
    studytools::makeArabicCalendar(this);
    setDateRange(earliest(), latest());
    setSelectedDate(first);
    setMinimumHeight(280);
    connect(this, &QCalendarWidget::clicked, this, &DateRangePicker::tapDay);
    paintRange();
}

void DateRangePicker::tapDay(QDate day)
{
    if (!day.isValid())
        return;
    // With the 10th to the 15th picked, the 20th starts again; with only the 10th picked, the 20th
    // completes the range.
    if (m_last || day < m_first) {
        m_first = day;
        m_last.reset();
    } else {
        m_last = day;
    }
    paintRange();
    Q_EMIT selectionChanged(m_first, m_last);
}

void DateRangePicker::paintRange()
{
    // Clear the days painted before, then paint the current selection.
    if (m_paintedFrom.isValid())
        for (QDate d = m_paintedFrom; d <= m_paintedTo; d = d.addDays(1))
            setDateTextFormat(d, QTextCharFormat());
    const QDate to = m_last.value_or(m_first);
    const toolkit::Theme& t = toolkit::theme();
    QTextCharFormat inside;
    // A factor below 100 makes lighter() darken the colour.
    inside.setBackground(t.primary.lighter(t.dark ? 60 : 170));
    QTextCharFormat edge;
    edge.setBackground(t.primary);
    edge.setForeground(Qt::white);
    edge.setFontWeight(QFont::Bold);
    for (QDate d = m_first; d <= to; d = d.addDays(1))
        setDateTextFormat(d, d == m_first || d == to ? edge : inside);
    m_paintedFrom = m_first;
    m_paintedTo = to;
}
