/*
 * Lays a historic date out as question and answer on a flip card and adds a button that puts the
 * date aside. The formatted date goes to the base in its own argument whichever side asks, so it
 * does not depend on the direction of the card.
 */
#include "screens/dates_home/flash_card.h"

#include "screens/revision/revision_list.h"
#include "toolkit/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool asksWithEvent(const QString& side)
{
    return side == QLatin1String("Date");
}

} // namespace

FlashCard::FlashCard(const HistoricDate& row, const QString& side, QWidget* parent)
    : revision::FlipCard(asksWithEvent(side) ? row.event : row.formattedDate(),
                         asksWithEvent(side) ? row.formattedDate() : row.event, row.formattedDate(), revision::dateSide,
                         revision::dateSide, parent)
    , m_add(new QPushButton(QStringLiteral("أضف إلى المراجعة"), this))
{
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setMinimumHeight(40);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                        " padding: 0 20px; font-size: 15px; font-weight: bold; }")
                             .arg(toolkit::theme().primary.name()));
    connect(m_add, &QPushButton::clicked, this, [this] { _addToRevisionList(); });
    buttonArea()->addWidget(m_add, 0, Qt::AlignHCenter);
    // Needs m_add, so it comes after the button is made; while the base constructor runs, virtual
    // calls do not reach this class's refresh().
    refresh();
    _checkIfInRevisionList();
}

void FlashCard::_addToRevisionList()
{
    revision::addToRevisionList(revisionKey());
    setPutAside(true);
}

void FlashCard::refresh()
{
    revision::FlipCard::refresh();
    // Putting the card aside hides the button, so the same card does not offer the date twice.
    m_add->setVisible(answerShown() && !putAside());
}
