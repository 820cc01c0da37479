#pragma once
// Drop-down lists that read in their combo box's direction. The platform
// style draws a combo box's list as menu items, which start at the left edge
// whatever the direction; a right-to-left page needs its items at the right.
class QComboBox;

namespace toolkit {

// Makes `combo`'s list draw its items in the combo box's layout direction
// (right-aligned in right-to-left pages), with rows of a comfortable height.
void followDirectionInPopup(QComboBox* combo);

} // namespace toolkit
