#pragma once
// The month calendars of the planner's pages: Arabic names, weeks from Sunday,
// laid out right to left (the first day of the week on the right, like the
// week strip), every day of the week drawn alike (no weekend colours).
class QCalendarWidget;

namespace studytools {

void makeArabicCalendar(QCalendarWidget* calendar);

} // namespace studytools
