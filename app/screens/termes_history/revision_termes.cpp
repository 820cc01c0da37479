/*
 * Filters the whole term table down to the terms held in the revision list and hands the base
 * screen one entry per match at construction.
 */
#include "screens/termes_history/revision_termes.h"

#include "screens/revision/revision_list.h"
#include "screens/revision/revision_tables.h"
#include "screens/revision/row_cards.h"

#include <QFrame>

namespace {

QList<revision::RevisionListScreen::Entry> termeEntries()
{
    // Read once before the loop, so each row is tested against the same list; results keep the
    // table's order.
    const QStringList list = revision::readRevisionList();
    QList<revision::RevisionListScreen::Entry> result;
    for (const Terme& row : termesList())
        if (revision::revisionListHolds(list, row.term))
            result.append({row.term, revision::termeCard(row, true)});
    return result;
}

} // namespace

RevisionTermes::RevisionTermes(QWidget* parent)
    : revision::RevisionListScreen(QStringLiteral("لم يتم العثور على مصطلحات في قائمة المراجعة بعد"),
                                   QStringLiteral("هل أنت متأكد من رغبتك في حذف هذا المصطلح من قائمة المراجعة؟"),
                                   termeEntries(), parent)
{
}
