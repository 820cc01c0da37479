#pragma once
// The list of every term, sortable by the term's text ("type") and by unit.
#include "screens/revision/sortable_list_screen.h"

class TermesList : public revision::SortableListScreen {
    Q_OBJECT
public:
    explicit TermesList(QWidget* parent = nullptr);
    const QList<const Terme*>& rows() const { return m_rows; }

protected:
    void sortRows(const QString& key, SortOrder order) override;
    int rowCount() const override { return int(m_rows.size()); }
    QWidget* makeCard(int index) override;

private:
    QList<const Terme*> m_rows;
};
