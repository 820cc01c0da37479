/*
 * Draws the self-test by filtering terms on unit and subject, then making a flash card for each
 * match in shuffled order.
 */
#include "screens/termes_history/test_screen.h"

#include "screens/revision/revision_tables.h"
#include "screens/termes_history/terme_flash_card.h"

TestScreen::TestScreen(QWidget* parent)
    : revision::SelfTestScreen({revision::unitChoice(), revision::subjectChoice(),
                                revision::sideChoice(QStringLiteral("Name"), QStringLiteral("Explication"))},
                               parent)
{
}

QList<QWidget*> TestScreen::drawCards()
{
    // The indices follow the order of the choices passed in the constructor, so a change there
    // must be repeated here. With no match the result is an empty list.
    const QString unit = choice(0);
    const QString subject = choice(1);
    const QString side = choice(2);
    QList<const Terme*> rows;
    for (const Terme* row : revision::rowsOf(termesList()))
        if (row->unit == unit && row->subject == subject)
            rows.append(row);
    QList<QWidget*> cards;
    for (const Terme* row : revision::shuffled(rows, *QRandomGenerator::global()))
        cards.append(new TermeFlashCard(*row, side));
    return cards;
}
