#pragma once
// How the course pages start their video web view: initialise it, load the
// address, and on a failure log it and show its code and message in a dialog.
#include "widgets/video_web_view.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace web_view_start {

// Initialises `view` and loads `address` in it; gives the failure, if any
// (none when the view went meanwhile: the caller checks it again).
QCoro::Task<std::optional<WebViewError>> initializeAndLoad(QPointer<VideoWebView> view, QString address);

// Logs the failure and, once the event loop turns, shows its code and
// message in a dialog over `page` while the page exists.
void reportFailure(QWidget* page, const WebViewError& error);

} // namespace web_view_start
