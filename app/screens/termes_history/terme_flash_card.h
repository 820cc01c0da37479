#pragma once
// A term as a flash card: the term large and bold, turned to show the definition
// (the other way round with the side "Explication"). On both sides a text button
// puts the term aside in the revision list or takes it out.
#include "screens/revision/flip_card.h"
#include "screens/revision/revision_rows.h"

class QPushButton;

class TermeFlashCard : public revision::FlipCard {
    Q_OBJECT
public:
    explicit TermeFlashCard(const Terme& row, const QString& side = QStringLiteral("Name"), QWidget* parent = nullptr);
    QPushButton* revisionButton() const { return m_toggle; }

    void _toggleRevision();

protected:
    void refresh() override;

private:
    QPushButton* m_toggle;
};
