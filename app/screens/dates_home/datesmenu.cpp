/*
 * Gives the base menu its revision list and three entries, each ending in a function that makes
 * its page. A page is therefore created only when its function is called, and each call returns a
 * new one without a parent.
 */
#include "screens/dates_home/datesmenu.h"

#include "screens/dates_home/dates_lists.h"
#include "screens/dates_home/datestest.h"
#include "screens/dates_home/revision_dates.h"

datesmenu::datesmenu(QStringList revisionList, QWidget* parent)
    : revision::RevisionMenu(std::move(revisionList),
                             {
                                 {QStringLiteral("calendar"), QStringLiteral("قائمة التواريخ"),
                                  [] { return new DatesLists; }},
                                 {QStringLiteral("score"), QStringLiteral("اختبر نفسك"), [] { return new datestest; }},
                                 {QStringLiteral("clock"), QStringLiteral("قائمة المراجعة"),
                                  [] { return new RevisionDates; }},
                             },
                             parent)
{
}
