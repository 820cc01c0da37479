// The web view's Qt WebEngine side, a module of its own (libvelnor_web_engine)
// that the web view service loads when the first page with a web view opens.
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

extern "C" {

Q_DECL_EXPORT QWidget* velnorWebEngineCreateView(QWidget* parent)
{
    auto* view = new QWebEngineView(parent);
    view->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    view->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    return view;
}

Q_DECL_EXPORT bool velnorWebEngineSetHtml(QWidget* view, const QString& html, const QUrl& baseUrl)
{
    auto* page = qobject_cast<QWebEngineView*>(view);
    if (!page)
        return false;
    page->setHtml(html, baseUrl);
    return true;
}

} // extern "C"
