#pragma once
// A scroll area without a frame whose content follows its width: the way
// pages scroll a column that may be taller than the window.
class QScrollArea;
class QWidget;

namespace toolkit {

// content (may be null, to be set later) inside a new frameless, resizable scroll area.
QScrollArea* makePlainScrollArea(QWidget* content = nullptr);

} // namespace toolkit
