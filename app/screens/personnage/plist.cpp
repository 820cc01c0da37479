/*
 * Shows the personalities as cards from its own list of row pointers, which sorting reorders in
 * place and card building reads by index.
 */
#include "screens/personnage/plist.h"

#include "screens/revision/revision_tables.h"
#include "screens/revision/row_cards.h"

#include <QFrame>
#include <algorithm>

PList::PList(QWidget* parent)
    : revision::SortableListScreen(QStringLiteral("قائمة الشخصيات"),
                                   {{QStringLiteral("ترتيب وفق الوحدات"), QStringLiteral("unit")}}, parent)
    , m_rows(revision::rowsOf(PsList()))
{
    redraw();
}

void PList::sortRows(const QString& key, SortOrder order)
{
    // A stable sort, so rows that compare equal keep the order they had before.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Personnage* a, const Personnage* b) {
        return a->compareTo(*b, key, order) < 0;
    });
}

QWidget* PList::makeCard(int index)
{
    return revision::personnageCard(*m_rows[index], false);
}
