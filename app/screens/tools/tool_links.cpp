/*
 * Opens the tools' web links and reports a failure in one place, so callers need no message of
 * their own.
 */
#include "screens/tools/tool_links.h"

#include "common/log.h"
#include "screens/tools/tools_settings.h"
#include "toolkit/snack_bar.h"
#include "utils/url_launcher.h"

#include <QUrl>

namespace studytools {

QString cannotOpenLinkText()
{
    return QStringLiteral("تعذر فتح الرابط");
}

bool openLink(QWidget* context, const QString& address)
{
    // Strict parsing makes a malformed address an invalid URL instead of quietly repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (!address.isEmpty() && url_launcher::canLaunch(url) && url_launcher::launch(url))
        return true;
    velnor::logLine(QStringLiteral("Could not launch ") + address);
    toolkit::showSnackBar(context, cannotOpenLinkText());
    return false;
}

bool openStudyResourceFolder(QWidget* context)
{
    return openLink(context, studyResourceFolderAddress());
}

} // namespace studytools
