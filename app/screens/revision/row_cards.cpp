/*
 * Builds the cards that show one date, person or term. A public function takes a frame from
 * card(), gives it a right-to-left column through cardLayout and adds three text lines from
 * textLine, made with the frame as parent. Persons and terms share titledCard, while the two date
 * cards add their own lines because their sizes, colours and unit texts differ.
 */
#include "screens/revision/row_cards.h"

#include "screens/revision/revision_style.h"
#include "toolkit/theme.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace revision {
namespace {

QVBoxLayout* cardLayout(QFrame* frame)
{
    frame->setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    return layout;
}

QLabel* justified(QLabel* label)
{
    label->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    return label;
}

QFrame* titledCard(const QString& title, const QString& body, const QString& unitLine, bool raised,
                   QWidget* parent)
{
    QFrame* frame = card(raised, parent);
    QVBoxLayout* layout = cardLayout(frame);
    layout->addWidget(textLine(title, 20, true, frame));
    layout->addWidget(justified(textLine(body, 15, false, frame)));
    layout->addWidget(textLine(unitLine, 14, false, frame));
    return frame;
}

} // namespace

QString termeUnitLine(const Terme& terme)
{
    // A subject other than exactly "H" gets the geography word, an empty one included. Unit "2"
    // with subject "H" gives "الوحدة 2 تاريخ".
    return QStringLiteral("الوحدة ") + terme.unit
        + (terme.subject == QLatin1String("H") ? QStringLiteral(" تاريخ") : QStringLiteral(" جغرافيا"));
}

QFrame* datesListCard(const HistoricDate& row, QWidget* parent)
{
    QFrame* frame = card(false, parent);
    QVBoxLayout* layout = cardLayout(frame);
    layout->addWidget(textLine(row.formattedDate(), 20, true, frame));
    layout->addWidget(textLine(row.event, 15, false, frame));
    // The unit leads here and the word follows after two spaces, the reverse of the other cards.
    layout->addWidget(textLine(row.unity + QStringLiteral("  الوحدة "), 14, false, frame));
    return frame;
}

QFrame* revisionDateCard(const HistoricDate& row, QWidget* parent)
{
    QFrame* frame = card(true, parent);
    QVBoxLayout* layout = cardLayout(frame);
    layout->addWidget(textLine(row.formattedDate(), 17, true, frame));
    layout->addWidget(textLine(row.event, 15, false, frame));
    QLabel* unit = textLine(QStringLiteral("الوحدة: ") + row.unity, 14, false, frame);
    // Works on a copy of the label's palette, so only the text colour changes.
    QPalette pal = unit->palette();
    pal.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    unit->setPalette(pal);
    layout->addWidget(unit);
    return frame;
}

QFrame* personnageCard(const Personnage& row, bool raised, QWidget* parent)
{
    return titledCard(row.name, row.description, QStringLiteral("الوحدة ") + row.unit, raised, parent);
}

QFrame* termeCard(const Terme& row, bool raised, QWidget* parent)
{
    return titledCard(row.term, row.definition, termeUnitLine(row), raised, parent);
}

} // namespace revision
