#pragma once
// What the sign-up steps share: the outlined buttons and the form column.
#include <QString>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace signup {

// A button drawn as an outline in the theme's accent colour (follows the theme).
QPushButton* makeOutlinedButton(const QString& text, QWidget* parent = nullptr);

// A scrolling page body whose column of form rows stays at most 480 pixels
// wide, centred; rows are added to `column`.
QScrollArea* makeFormBody(QVBoxLayout** column);

// True when the text holds a decimal digit 0 to 9 (other digit forms, such
// as Arabic-Indic digits, do not count). Names may not hold one.
bool containsNumbers(const QString& text);

} // namespace signup
