#include "utils/url_launcher.h"

#include <QDesktopServices>

namespace url_launcher {

bool canLaunch(const QUrl& url)
{
    return url.isValid() && !url.isRelative() && !url.scheme().isEmpty()
        && (!url.isLocalFile() || !url.toLocalFile().isEmpty());
}

bool launch(const QUrl& url)
{
    if (!canLaunch(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace url_launcher
