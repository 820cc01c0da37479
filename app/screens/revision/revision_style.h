#pragma once
// Building blocks shared by the revision screens: icons, text lines, the notice
// panel, the menu buttons and the cards. Every screen is laid out right to left.
#include <QColor>
#include <QIcon>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace revision {

// An icon of the revision resources ("calendar", "score", "clock", "bubble",
// "question", "delete", "arrow_up", "arrow_down") drawn in `color`.
QIcon icon(const QString& name, const QColor& color);

// A word-wrapped text line in the theme's text colour.
QLabel* textLine(const QString& text, int pixelSize, bool bold, QWidget* parent = nullptr);

// The notice in white text on a dark panel.
QWidget* noticePanel(const QString& text, QWidget* parent = nullptr);

// A full-width button: the icon, then the label.
QPushButton* menuButton(const QString& iconName, const QString& label, QWidget* parent = nullptr);

// A card with rounded corners on the theme's surface colour; `raised` adds a shadow.
QFrame* card(bool raised, QWidget* parent = nullptr);

// A vertical scrolling area for a column of cards, without a frame.
QScrollArea* scrollArea(QWidget* column, QWidget* parent = nullptr);

} // namespace revision
