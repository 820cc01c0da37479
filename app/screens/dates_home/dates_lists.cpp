/*
 * Holds pointers to the historic dates in m_rows, reorders them in place by the chosen key and
 * builds each card from the row at its index.
 */
#include "screens/dates_home/dates_lists.h"

#include "screens/revision/revision_tables.h"
#include "screens/revision/row_cards.h"

#include <QFrame>
#include <algorithm>

DatesLists::DatesLists(QWidget* parent)
    : revision::SortableListScreen(QStringLiteral("قائمة التواريخ"),
                                   {{QStringLiteral("ترتيب وفق التواريخ"), QStringLiteral("date")},
                                    {QStringLiteral("ترتيب وفق الوحدات"), QStringLiteral("unity")}},
                                   parent)
    , m_rows(revision::rowsOf(historicDates()))
{
    // Runs once m_rows is filled, which happens only after the base constructor has finished.
    redraw();
}

void DatesLists::sortRows(const QString& key, SortOrder order)
{
    // The rows compare ascending; the list turns the result for the direction.
    const int sign = order == SortOrder::ascending ? 1 : -1;
    // Stable in both directions, because equal rows compare as 0 whatever the sign.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const HistoricDate* a, const HistoricDate* b) {
        return sign * a->compareTo(*b, key) < 0;
    });
}

QWidget* DatesLists::makeCard(int index)
{
    return revision::datesListCard(*m_rows[index]);
}
