#pragma once
// The frame of a sortable list screen: the title, one header row of sort buttons
// spread across the width, then one card per row in the screen's current order.
// A list opens in table order with no active column; tapping a column's button
// sorts by it ascending, tapping it again turns the direction, and the active
// button shows an arrow after its label (up while ascending, down otherwise).
// Sorting is stable: rows that compare equal keep their current order.
#include "screens/revision/revision_rows.h"
#include "toolkit/scaffold.h"

#include <QList>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace revision {

struct SortColumn {
    QString label;
    QString key;
};

class SortableListScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    const QString& activeColumn() const { return m_column; }
    SortOrder direction() const { return m_order; }
    QPushButton* sortButton(const QString& key) const;

    void _sort(const QString& key);

protected:
    SortableListScreen(const QString& title, QList<SortColumn> columns, QWidget* parent);

    // Sorts the screen's rows in place for `key` in `order`.
    virtual void sortRows(const QString& key, SortOrder order) = 0;
    virtual int rowCount() const = 0;
    virtual QWidget* makeCard(int index) = 0;
    // Draws the header and the cards anew; subclasses call it once their rows are set.
    void redraw();

private:
    QList<SortColumn> m_columns;
    QList<QPushButton*> m_buttons;
    QString m_column;
    SortOrder m_order = SortOrder::none;
    QScrollArea* m_scroll = nullptr;
};

} // namespace revision
