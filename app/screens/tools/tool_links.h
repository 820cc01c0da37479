#pragma once
// Opening the tools' web links.
#include <QString>

class QWidget;

namespace studytools {

// The message shown when a link cannot be opened.
QString cannotOpenLinkText();

// Opens `address` with the system's handler for web links. When the system
// cannot open it (an empty address included), logs "Could not launch " and the
// address, shows cannotOpenLinkText() on the page of `context` and returns false.
bool openLink(QWidget* context, const QString& address);

// Opens the shared folder of study resources.
bool openStudyResourceFolder(QWidget* context);

} // namespace studytools
