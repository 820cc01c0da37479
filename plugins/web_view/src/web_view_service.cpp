#include "web_view/web_view_service.h"

#include <QWidget>

#ifdef VELNOR_WITH_WEBENGINE
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <unistd.h>
#endif

WebViewService::WebViewService(QObject* parent)
    : QObject(parent)
{
#ifdef VELNOR_WITH_WEBENGINE
    // The engine refuses to start its sandbox as root.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

bool WebViewService::isAvailable() const
{
#ifdef VELNOR_WITH_WEBENGINE
    return true;
#else
    return false;
#endif
}

QWidget* WebViewService::createView(QWidget* parent)
{
#ifdef VELNOR_WITH_WEBENGINE
    auto* view = new QWebEngineView(parent);
    view->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    view->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    return view;
#else
    Q_UNUSED(parent);
    return nullptr;
#endif
}

bool WebViewService::setHtml(QWidget* view, const QString& html, const QUrl& baseUrl)
{
#ifdef VELNOR_WITH_WEBENGINE
    auto* page = qobject_cast<QWebEngineView*>(view);
    if (!page)
        return false;
    page->setHtml(html, baseUrl);
    return true;
#else
    Q_UNUSED(view);
    Q_UNUSED(html);
    Q_UNUSED(baseUrl);
    return false;
#endif
}
