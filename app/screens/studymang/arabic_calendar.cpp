/*
 * Sets up an existing calendar widget in place for Arabic month pages.
 */
#include "screens/studymang/arabic_calendar.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QTextCharFormat>

namespace studytools {

void makeArabicCalendar(QCalendarWidget* calendar)
{
    calendar->setLocale(QLocale(QStringLiteral("ar_SA")));
    calendar->setLayoutDirection(Qt::RightToLeft);
    // Set after the locale, whose own first weekday it overrides.
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Runs from Monday, 1, to Sunday, 7; the empty format replaces the widget's weekend colouring.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), QTextCharFormat());
}

} // namespace studytools
