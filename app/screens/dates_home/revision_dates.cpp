/*
 * Reads the revision list once, while the page is being constructed, and pairs each date it holds
 * with a card. Dates added later appear only on a newly built page.
 */
#include "screens/dates_home/revision_dates.h"

#include "screens/revision/revision_list.h"
#include "screens/revision/revision_tables.h"
#include "screens/revision/row_cards.h"

#include <QFrame>

namespace {

QList<revision::RevisionListScreen::Entry> entries()
{
    const QStringList list = revision::readRevisionList();
    QList<revision::RevisionListScreen::Entry> result;
    // The entries follow the table's order, not the order of adding, and a listed date that
    // matches no row yields nothing.
    for (const HistoricDate& row : historicDates())
        if (revision::revisionListHolds(list, row.formattedDate()))
            result.append({row.formattedDate(), revision::revisionDateCard(row)});
    return result;
}

} // namespace

RevisionDates::RevisionDates(QWidget* parent)
    : revision::RevisionListScreen(QStringLiteral("لم يتم العثور على تواريخ في قائمة المراجعة بعد"),
                                   QStringLiteral("هل أنت متأكد من رغبتك في حذف هذا التاريخ من قائمة المراجعة؟"),
                                   entries(), parent)
{
}
