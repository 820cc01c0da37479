/*
 * Draws cards from a list of term pointers that is sorted in place, so a card's index follows the
 * current order.
 */
#include "screens/termes_history/termes_list.h"

#include "screens/revision/revision_tables.h"
#include "screens/revision/row_cards.h"

#include <QFrame>
#include <algorithm>

TermesList::TermesList(QWidget* parent)
    : revision::SortableListScreen(QStringLiteral("قائمة المصطلحات"),
                                   {{QStringLiteral("ترتيب وفق المادة"), QStringLiteral("type")},
                                    {QStringLiteral("ترتيب وفق الوحدات"), QStringLiteral("unit")}},
                                   parent)
    , m_rows(revision::rowsOf(termesList()))
{
    // The first drawing waits for m_rows, which is filled only after the base constructor has
    // finished.
    redraw();
}

void TermesList::sortRows(const QString& key, SortOrder order)
{
    // Stable, so terms equal under the new key keep the order of the previous sort.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const Terme* a, const Terme* b) { return a->compareTo(*b, key, order) < 0; });
}

QWidget* TermesList::makeCard(int index)
{
    return revision::termeCard(*m_rows[index], false);
}
