#include "web_view/web_view_service.h"

#include <nimbel/modules.h>

#include <QFileInfo>
#include <QWidget>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

const QString kModule = QStringLiteral("velnor_web_engine");

using CreateView = QWidget* (*)(QWidget*);
using SetHtml = bool (*)(QWidget*, const QString&, const QUrl&);

// The web engine module's entry points, loaded the first time they are asked
// for; both null when the module cannot be loaded.
struct Engine {
    CreateView createView = nullptr;
    SetHtml setHtml = nullptr;
};

Engine engine()
{
    // The engine wants the shared GL context before it is loaded; none is
    // made while there is no engine to load.
    if (!nimbel::Modules::isLoaded(kModule) && QFileInfo::exists(nimbel::Modules::path(kModule)))
        nimbel::Modules::prepareSharedGlContext();
    Engine e;
    e.createView = reinterpret_cast<CreateView>(nimbel::Modules::resolve(kModule, "velnorWebEngineCreateView"));
    e.setHtml = reinterpret_cast<SetHtml>(nimbel::Modules::resolve(kModule, "velnorWebEngineSetHtml"));
    if (!e.createView || !e.setHtml)
        return {};
    return e;
}

} // namespace

WebViewService::WebViewService(QObject* parent)
    : QObject(parent)
{
#if defined(Q_OS_UNIX)
    // The engine refuses to start its sandbox as root.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

bool WebViewService::isAvailable() const
{
    return engine().createView != nullptr;
}

QWidget* WebViewService::createView(QWidget* parent)
{
    const Engine e = engine();
    return e.createView ? e.createView(parent) : nullptr;
}

bool WebViewService::setHtml(QWidget* view, const QString& html, const QUrl& baseUrl)
{
    const Engine e = engine();
    return e.setHtml && view && e.setHtml(view, html, baseUrl);
}
