#pragma once
// Opening links with the system's handler: ask first, then open.
#include <QUrl>

namespace url_launcher {

// Whether the system can open `url` (a well-formed absolute address).
bool canLaunch(const QUrl& url);
// Opens `url` with the system's handler; false when it could not be handed over.
bool launch(const QUrl& url);

} // namespace url_launcher
