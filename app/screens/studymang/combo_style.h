#pragma once
// Colours a drop-down list after the theme. Done through the palette: a style
// sheet on a drop-down would keep its text on the left in right-to-left pages.
class QComboBox;

namespace studytools {

void styleComboBox(QComboBox* box);

} // namespace studytools
