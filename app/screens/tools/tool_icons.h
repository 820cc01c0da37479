#pragma once
// The pictures of the tool buttons, drawn in one colour.
#include <QIcon>

namespace studytools {

enum class ToolIcon { CheckBox, Book, Digits, Calendar, SpeechBubble, Person };

QIcon toolIcon(ToolIcon which, const QColor& colour, int size = 48);

} // namespace studytools
