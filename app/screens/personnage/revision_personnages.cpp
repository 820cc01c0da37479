/*
 * Picks the personalities whose names are in the stored revision list and hands them, as pairs of
 * name and card, to the shared revision screen.
 */
#include "screens/personnage/revision_personnages.h"

#include "screens/revision/revision_list.h"
#include "screens/revision/revision_tables.h"
#include "screens/revision/row_cards.h"

#include <QFrame>

namespace {

// Runs while the base constructor's arguments are evaluated, before the screen exists, so it must
// not depend on the screen. The entries follow the order of the table, not that of the revision
// list.
QList<revision::RevisionListScreen::Entry> personnageEntries()
{
    const QStringList list = revision::readRevisionList();
    QList<revision::RevisionListScreen::Entry> result;
    for (const Personnage& row : PsList())
        if (revision::revisionListHolds(list, row.name))
            result.append({row.name, revision::personnageCard(row, true)});
    return result;
}

} // namespace

RevisionPersonnages::RevisionPersonnages(QWidget* parent)
    : revision::RevisionListScreen(QStringLiteral("لم يتم العثور على شخصيات في قائمة المراجعة بعد"),
                                   QStringLiteral("هل أنت متأكد من رغبتك في حذف هذه الشخصية من قائمة المراجعة؟"),
                                   personnageEntries(), parent)
{
}
