#pragma once
// The open list of a drop-down follows the drop-down's own direction: on a
// right-to-left page its items stand at the right, like the rest of the page.
// (The list opens in a window of its own, which would otherwise take the
// application's left-to-right direction.)
class QComboBox;

void alignDropDownItems(QComboBox* box);
