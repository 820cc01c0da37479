/*
 * Gives the shared sortable list screen its row count, its card for an index and its way of
 * sorting by a key.
 */
#pragma once
// The list of every personality, sortable by unit.
#include "screens/revision/sortable_list_screen.h"

class PList : public revision::SortableListScreen {
    Q_OBJECT
public:
    explicit PList(QWidget* parent = nullptr);
    const QList<const Personnage*>& rows() const { return m_rows; }

protected:
    void sortRows(const QString& key, SortOrder order) override;
    int rowCount() const override { return int(m_rows.size()); }
    QWidget* makeCard(int index) override;

private:
    // Sorting moves these pointers and leaves the rows themselves untouched.
    QList<const Personnage*> m_rows;
};
