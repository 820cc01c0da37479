#pragma once
// The label every page uses for text: always plain text, so that a name, a
// message or anything else stored or typed shows exactly the characters it
// holds ("<b>x</b>" stays "<b>x</b>") and never markup, pictures or links.
#include <QString>

class QLabel;
class QWidget;

namespace toolkit {

QLabel* textLabel(const QString& text = QString(), QWidget* parent = nullptr);

// Gives `widget` a tooltip that shows `text` as the characters it holds. A
// tooltip takes any text that looks like markup as markup, so every tooltip
// showing a stored or typed text goes through here; an empty text removes it.
void setPlainToolTip(QWidget* widget, const QString& text);

} // namespace toolkit
