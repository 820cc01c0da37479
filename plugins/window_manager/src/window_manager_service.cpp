/*
 * Reads and changes the title, size and minimum size of the window around a view. The window is
 * looked up on each call through a guarded pointer, so once the view is destroyed getters give
 * empty values and setters do nothing.
 */
#include "window_manager/window_manager_service.h"

#include <QWidget>

WindowManagerService::WindowManagerService(QWidget* view, QObject* parent) : QObject(parent), view_(view) {}

QWidget* WindowManagerService::window() const
{
    return view_ ? view_->window() : nullptr;
}

QString WindowManagerService::title() const
{
    QWidget* w = window();
    return w ? w->windowTitle() : QString();
}

void WindowManagerService::setTitle(const QString& title)
{
    if (QWidget* w = window())
        w->setWindowTitle(title);
}

QSize WindowManagerService::size() const
{
    QWidget* w = window();
    // A default QSize is invalid, -1 by -1, which no real window has.
    return w ? w->size() : QSize();
}

void WindowManagerService::setSize(const QSize& size)
{
    if (QWidget* w = window())
        w->resize(size);
}

QSize WindowManagerService::minimumSize() const
{
    QWidget* w = window();
    return w ? w->minimumSize() : QSize();
}

void WindowManagerService::setMinimumSize(const QSize& size)
{
    if (QWidget* w = window())
        w->setMinimumSize(size);
}
