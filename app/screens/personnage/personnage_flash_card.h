#pragma once
// A personality as a flash card: the name large and bold, turned to show the
// description (the other way round with the side "Explication"). On both sides a
// text button puts the personality aside in the revision list or takes it out.
#include "screens/revision/flip_card.h"
#include "screens/revision/revision_rows.h"

class QPushButton;

class PersonnageFlashCard : public revision::FlipCard {
    Q_OBJECT
public:
    explicit PersonnageFlashCard(const Personnage& row, const QString& side = QStringLiteral("Name"),
                                 QWidget* parent = nullptr);
    QPushButton* revisionButton() const { return m_toggle; }

    void _toggleRevision();

protected:
    void refresh() override;

private:
    QPushButton* m_toggle;
};
