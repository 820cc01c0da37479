#pragma once
// Opening links with the system's handler: ask first, then open. Through the
// URL launcher plug-in when the host registered it, else directly.
#include <QUrl>

namespace url_launcher {

// Whether `url` can be opened: as the plug-in decides, else by the plug-in's
// own link rule (UrlLauncherService::isAllowed), so a refused link stays
// refused without the plug-in.
bool canLaunch(const QUrl& url);
// Opens `url` with the system's handler; false when it could not be handed over.
bool launch(const QUrl& url);

} // namespace url_launcher
