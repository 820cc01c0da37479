#pragma once
// The label every page uses for text: always plain text, so that a name, a
// message or anything else stored or typed shows exactly the characters it
// holds ("<b>x</b>" stays "<b>x</b>") and never markup, pictures or links.
#include <QString>

class QLabel;
class QWidget;

namespace toolkit {

QLabel* textLabel(const QString& text = QString(), QWidget* parent = nullptr);

} // namespace toolkit
