/*
 * Chooses which of a row's two texts is asked and which is the answer, passes them with matching
 * sizes to the shared flip card, and keeps the button's look in step with the put-aside state.
 */
#include "screens/personnage/personnage_flash_card.h"

#include "screens/revision/revision_toggle.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Any value other than "Explication" counts as asking with the name, so an unknown side falls back
// to that.
bool asksWithName(const QString& side)
{
    return side != QLatin1String("Explication");
}

} // namespace

PersonnageFlashCard::PersonnageFlashCard(const Personnage& row, const QString& side, QWidget* parent)
    : revision::FlipCard(asksWithName(side) ? row.name : row.description,
                         asksWithName(side) ? row.description : row.name, row.name,
                         asksWithName(side) ? revision::largeSide : revision::smallSide,
                         asksWithName(side) ? revision::smallSide : revision::largeSide, parent)
    , m_toggle(revision::revisionToggleButton(this))
{
    connect(m_toggle, &QPushButton::clicked, this, [this] { _toggleRevision(); });
    buttonArea()->addWidget(m_toggle, 0, Qt::AlignHCenter);
    // Called again here because virtual calls made while the base is being constructed cannot
    // reach this class's override.
    refresh();
    _checkIfInRevisionList();
}

void PersonnageFlashCard::_toggleRevision()
{
    setPutAside(revision::toggleRevision(revisionKey(), putAside()));
}

void PersonnageFlashCard::refresh()
{
    revision::FlipCard::refresh();
    revision::showRevisionToggle(m_toggle, putAside());
}
