#pragma once
// The one-line message at the bottom of the current page. Messages queue: each
// shows for four seconds, then the next one.
#include <QStringList>

class QWidget;

namespace toolkit {

// Shows `text` at the bottom of the window area of the navigator holding `context`.
void showSnackBar(QWidget* context, const QString& text);

// Every text shown since the last clear, oldest first (tests read it).
QStringList snackBarHistory();
void clearSnackBarHistory();

} // namespace toolkit
