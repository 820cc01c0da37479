/*
 * Maps a term and its definition onto the two sides of a flip card, with a button whose look
 * follows the card's put-aside state.
 */
#include "screens/termes_history/terme_flash_card.h"

#include "screens/revision/revision_toggle.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Any value other than "Explication", even an unknown one, asks with the term.
bool asksWithTerm(const QString& side)
{
    return side != QLatin1String("Explication");
}

} // namespace

TermeFlashCard::TermeFlashCard(const Terme& row, const QString& side, QWidget* parent)
    : revision::FlipCard(asksWithTerm(side) ? row.term : row.definition, asksWithTerm(side) ? row.definition : row.term,
                         row.term, asksWithTerm(side) ? revision::largeSide : revision::smallSide,
                         asksWithTerm(side) ? revision::smallSide : revision::largeSide, parent)
    , m_toggle(revision::revisionToggleButton(this))
{
    connect(m_toggle, &QPushButton::clicked, this, [this] { _toggleRevision(); });
    buttonArea()->addWidget(m_toggle, 0, Qt::AlignHCenter);
    // While the base constructor runs, virtual calls cannot reach this override and m_toggle is
    // not set, so the button is first drawn here.
    refresh();
    _checkIfInRevisionList();
}

void TermeFlashCard::_toggleRevision()
{
    setPutAside(revision::toggleRevision(revisionKey(), putAside()));
}

void TermeFlashCard::refresh()
{
    revision::FlipCard::refresh();
    revision::showRevisionToggle(m_toggle, putAside());
}
