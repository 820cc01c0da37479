/*
 * Offers a unit and a side as choices and, on each draw, turns the rows of the chosen unit into
 * shuffled flash cards.
 */
#include "screens/personnage/personnage_test_screen.h"

#include "screens/personnage/personnage_flash_card.h"
#include "screens/revision/revision_tables.h"

PersonnageTestScreen::PersonnageTestScreen(QWidget* parent)
    : revision::SelfTestScreen({revision::unitChoice(),
                                revision::sideChoice(QStringLiteral("Name"), QStringLiteral("Explication"))},
                               parent)
{
}

QList<QWidget*> PersonnageTestScreen::drawCards()
{
    // The indexes follow the order of the choices given to the base constructor: 0 is the unit, 1
    // the side.
    const QString unit = choice(0);
    const QString side = choice(1);
    QList<const Personnage*> rows;
    for (const Personnage* row : revision::rowsOf(PsList()))
        if (row->unit == unit)
            rows.append(row);
    QList<QWidget*> cards;
    // The cards are created without a parent, so the receiver of the list has to take them over.
    for (const Personnage* row : revision::shuffled(rows, *QRandomGenerator::global()))
        cards.append(new PersonnageFlashCard(*row, side));
    return cards;
}
