/*
 * Shows rows as cards under a header of sort buttons, while the subclass holds the rows and makes
 * the cards. A click goes to _sort, which settles the column and direction, has sortRows reorder
 * the rows and then calls redraw. The buttons are made once and only their arrows change; the
 * column of cards is rebuilt on each redraw. m_columns and m_buttons run in parallel, so an index
 * in one is valid in the other.
 */
#include "screens/revision/sortable_list_screen.h"

#include "screens/revision/revision_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace revision {
namespace {

// A small dark red card with the label in bold and room for the arrow after it.
QPushButton* makeSortButton(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #8B1A1A; border: none; border-radius: 8px; }"
                                         "QPushButton:pressed { background: #6B1010; }"
                                         "QLabel { color: white; background: transparent; }"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    auto* text = new QLabel(label, button);
    text->setObjectName(QStringLiteral("sortLabel"));
    QFont f = text->font();
    f.setBold(true);
    f.setPixelSize(14);
    text->setFont(f);
    auto* arrow = new QLabel(button);
    arrow->setObjectName(QStringLiteral("sortArrow"));
    arrow->setFixedSize(18, 18);
    arrow->hide();
    row->addStretch(1);
    row->addWidget(text);
    row->addWidget(arrow);
    row->addStretch(1);
    // The labels lie on top of the button and would otherwise take the clicks meant for it.
    for (QLabel* l : {text, arrow})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself by its own text and icon, both empty here, so the size has to
    // come from the layout. The hidden arrow does not count yet.
    button->setMinimumSize(row->minimumSize());
    button->setProperty("arrow", QString());
    return button;
}

// An empty `arrow` hides the picture; "up" and "down" pick the icons "arrow_up" and "arrow_down".
// The name is also kept as a property of the button.
void showArrow(QPushButton* button, const QString& arrow)
{
    button->setProperty("arrow", arrow);
    auto* label = button->findChild<QLabel*>(QStringLiteral("sortArrow"));
    label->setVisible(!arrow.isEmpty());
    if (!arrow.isEmpty())
        label->setPixmap(icon(QStringLiteral("arrow_") + arrow, Qt::white).pixmap(18, 18));
    // The button is as wide as its label and arrow.
    button->layout()->invalidate();
    button->setMinimumSize(button->layout()->minimumSize());
}

} // namespace

SortableListScreen::SortableListScreen(const QString& title, QList<SortColumn> columns, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_columns(std::move(columns))
{
    setRightToLeft(true);
    setTitle(title);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(12, 8, 12, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    for (const SortColumn& column : m_columns) {
        QPushButton* button = makeSortButton(column.label, body);
        connect(button, &QPushButton::clicked, this, [this, key = column.key] { _sort(key); });
        header->addStretch(1);
        header->addWidget(button);
        m_buttons.append(button);
    }
    header->addStretch(1);
    layout->addLayout(header);
    // Starts with an empty widget. The cards cannot be made here, because rowCount and makeCard
    // are pure virtual while this constructor runs; the subclass calls redraw later.
    m_scroll = scrollArea(new QWidget, body);
    layout->addWidget(m_scroll, 1);
    setBody(body);
}

// Gives null for a key that is not among the columns.
QPushButton* SortableListScreen::sortButton(const QString& key) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].key == key)
            return m_buttons[i];
    return nullptr;
}

void SortableListScreen::_sort(const QString& key)
{
    // Tapping one column three times gives ascending, descending, ascending; moving to another
    // column starts at ascending again.
    if (key == m_column) {
        m_order = m_order == SortOrder::ascending ? SortOrder::descending : SortOrder::ascending;
    } else {
        m_column = key;
        m_order = SortOrder::ascending;
    }
    // The rows must be in their new order before redraw, which asks for the cards by index.
    sortRows(m_column, m_order);
    redraw();
}

void SortableListScreen::redraw()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const bool active = m_columns[i].key == m_column;
        showArrow(m_buttons[i], !active                           ? QString()
                                : m_order == SortOrder::ascending ? QStringLiteral("up")
                                                                  : QStringLiteral("down"));
    }
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("cards"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 12);
    layout->setSpacing(10);
    for (int i = 0; i < rowCount(); ++i)
        layout->addWidget(makeCard(i));
    layout->addStretch(1);
    // Read before the old column is taken out, so that the list can return to the same position
    // after the swap.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget hands the old column over to the caller, so it must be deleted here together with
    // its cards.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(column);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace revision
