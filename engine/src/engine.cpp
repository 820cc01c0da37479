#include "engine.h"

#include "nimbel/services.h"

#include <winapi/bridge.h>
#include <winapi/trace.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLibrary>
#include <QScreen>
#include <exception>
#include <iostream>

namespace nimbel::detail {

std::unique_ptr<Engine> Engine::create(const Project& project)
{
    // QLibrary keeps the application loaded for the rest of the process: its
    // code may still be on the stack of queued events when the engine goes.
    QLibrary library(project.app_library_path);
    if (project.app_library_path.isEmpty() || !library.load())
        return nullptr;
    const QString symbol = project.entry_point.isEmpty() ? QStringLiteral(NIMBEL_APP_ENTRY_DEFAULT_SYMBOL)
                                                         : project.entry_point;
    auto entry = reinterpret_cast<NimbelAppEntryFunction>(library.resolve(symbol.toUtf8().constData()));
    if (!entry)
        return nullptr;
    return std::unique_ptr<Engine>(new Engine(project, entry));
}

Engine::Engine(Project project, NimbelAppEntryFunction entry)
    : project_(std::move(project)), entry_(entry), services_owner_(new QObject(this))
{
    context_.arguments = project_.arguments;
    context_.assetsPath = project_.assets_path;
    context_.services = &ServiceRegistry::instance();
}

Engine::~Engine()
{
    // The application's widgets (and with them its code's objects) go first,
    // then the plug-ins' services.
    delete view_.data();
    registrars_.clear();
    delete services_owner_;
}

QWidget* Engine::createView(int physical_width, int physical_height)
{
    if (view_)
        return nullptr;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("nimbel_view"));
    view->setFocusPolicy(Qt::StrongFocus);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    view->resize(qRound(physical_width / scale), qRound(physical_height / scale));
    view->installEventFilter(this);
    view_ = view;
    view_handle_ = winapi::AdoptChildWidget(view);
    context_.root = view;
    QMetaObject::invokeMethod(this, &Engine::startApplication, Qt::QueuedConnection);
    return view;
}

void Engine::startApplication()
{
    if (started_ || !view_)
        return;
    started_ = true;
    winapi::trace::Record("NimbelAppStart");
    // The first frame is drawn when the entry point returns to the event loop
    // with what it has put in the view by then; work that the application
    // posts to the loop runs after that frame, so the window is up first.
    scheduleFrame();
    try {
        entry_(&context_);
    } catch (const std::exception& e) {
        std::cerr << "Unhandled error in the application's entry point: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unhandled error in the application's entry point" << std::endl;
    }
}

PluginRegistrar* Engine::registrar(const QString& plugin_name)
{
    auto& slot = registrars_[plugin_name];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(plugin_name, services_owner_, view_);
    return slot.get();
}

void Engine::setNextFrameCallback(NimbelDesktopVoidCallback callback, void* user_data)
{
    frame_callback_ = callback;
    frame_user_data_ = user_data;
}

void Engine::scheduleFrame()
{
    if (frame_pending_)
        return;
    frame_pending_ = true;
    QMetaObject::invokeMethod(this, &Engine::drawFrame, Qt::QueuedConnection);
}

// A frame is the view painted with the application's widgets. While the window
// is hidden it is painted into an image, so the first frame exists before the
// window is shown; a visible view reports its next real paint.
void Engine::drawFrame()
{
    frame_pending_ = false;
    if (!view_ || !started_)
        return;
    if (view_->isVisible()) {
        awaiting_paint_ = true;
        view_->update();
        return;
    }
    const qreal scale = view_->devicePixelRatioF();
    QImage image(view_->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    view_->render(&image);
    frameDrawn();
}

void Engine::frameDrawn()
{
    winapi::trace::Record("NimbelFrameDrawn");
    NimbelDesktopVoidCallback callback = std::exchange(frame_callback_, nullptr);
    void* user_data = std::exchange(frame_user_data_, nullptr);
    if (callback)
        callback(user_data);
}

bool Engine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::Paint && awaiting_paint_) {
        awaiting_paint_ = false;
        QMetaObject::invokeMethod(this, &Engine::frameDrawn, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void Engine::reloadSystemFonts()
{
    winapi::trace::Record("NimbelDesktopEngineReloadSystemFonts");
    if (!view_)
        return;
    QList<QWidget*> widgets = view_->findChildren<QWidget*>();
    widgets.prepend(view_);
    for (QWidget* widget : widgets) {
        QEvent event(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &event);
    }
    view_->update();
}

} // namespace nimbel::detail
