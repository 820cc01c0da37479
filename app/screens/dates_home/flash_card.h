#pragma once
// A historic date as a flash card. With the side "Date" it asks with the event
// and answers with the date; with any other side the other way round. While the
// answer shows and the date is not put aside, "أضف إلى المراجعة" adds the date to
// the revision list.
#include "screens/revision/flip_card.h"
#include "screens/revision/revision_rows.h"

class QPushButton;

class FlashCard : public revision::FlipCard {
    Q_OBJECT
public:
    FlashCard(const HistoricDate& row, const QString& side, QWidget* parent = nullptr);
    QPushButton* addButton() const { return m_add; }

    void _addToRevisionList();

protected:
    void refresh() override;

private:
    QPushButton* m_add;
};
