/*
 * Offers two choices through the base screen and turns the rows that match the chosen unit into
 * shuffled flash cards.
 */
#include "screens/dates_home/datestest.h"

#include "screens/dates_home/flash_card.h"
#include "screens/revision/revision_tables.h"

datestest::datestest(QWidget* parent)
    : revision::SelfTestScreen({revision::unitChoice(),
                                revision::sideChoice(QStringLiteral("Date"), QStringLiteral("Event"))},
                               parent)
{
}

QList<QWidget*> datestest::drawCards()
{
    // The indexes follow the order of the constructor's list, 0 for the unit and 1 for the side,
    // so both places must change together.
    const QString unit = choice(0);
    const QString side = choice(1);
    QList<const HistoricDate*> rows;
    for (const HistoricDate* row : revision::rowsOf(historicDates()))
        if (row->unity == unit)
            rows.append(row);
    QList<QWidget*> cards;
    for (const HistoricDate* row : revision::shuffled(rows, *QRandomGenerator::global()))
        cards.append(new FlashCard(*row, side));
    return cards;
}
