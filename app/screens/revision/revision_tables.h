#pragma once
// The three built-in revision tables, read once from the program's resources on
// first use and never changed afterwards. Screens that sort, filter or shuffle
// work on their own list of pointers to these rows (see rowsOf).
#include "screens/revision/revision_rows.h"

#include <QList>

const QList<HistoricDate>& historicDates();
const QList<Personnage>& PsList();
const QList<Terme>& termesList();

namespace revision {

// A screen's own copy of a table: pointers to the shared rows, in table order.
template <typename Row>
QList<const Row*> rowsOf(const QList<Row>& table)
{
    QList<const Row*> rows;
    rows.reserve(table.size());
    for (const Row& row : table)
        rows.append(&row);
    return rows;
}

} // namespace revision
