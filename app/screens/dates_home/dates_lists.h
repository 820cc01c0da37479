#pragma once
// The list of every historic date, sortable by date and by unit.
#include "screens/revision/sortable_list_screen.h"

class DatesLists : public revision::SortableListScreen {
    Q_OBJECT
public:
    explicit DatesLists(QWidget* parent = nullptr);
    // The screen's rows in their current order.
    const QList<const HistoricDate*>& rows() const { return m_rows; }

protected:
    void sortRows(const QString& key, SortOrder order) override;
    int rowCount() const override { return int(m_rows.size()); }
    QWidget* makeCard(int index) override;

private:
    QList<const HistoricDate*> m_rows;
};
