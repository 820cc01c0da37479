/*
 * Passes Qt events on to the window procedure of a handle as messages. Find is asked first, since
 * the widget can outlive its handle; without one, events get Qt's plain treatment. Sizes are
 * scaled from Qt's units to physical pixels on the way. DestroyWindow reads the event depth to
 * learn whether the widget is still in use further up the stack.
 */
#include "window_widget.h"

#include "state.h"
#include "winapi/bridge.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

namespace winapi::detail {

WindowWidget::WindowWidget(HWND handle, QWidget* parent) : QWidget(parent), handle_(handle) {}

void WindowWidget::watchScreen()
{
    if (watching_ || !isWindow())
        return;
    watching_ = true;
    // Creates the native window; before that windowHandle() is null and the connect below has no
    // sender.
    winId();
    dpi_ = DpiOf(ScreenOfWidget(this));
    connect(windowHandle(), &QWindow::screenChanged, this, &WindowWidget::onScreenChanged);
}

void WindowWidget::onScreenChanged(QScreen* screen)
{
    const int dpi = DpiOf(screen);
    if (!screen || dpi == dpi_ || !Find(handle_))
        return;
    dpi_ = dpi;
    // The rectangle Windows suggests: the window where it is, at the new density.
    RECT suggested;
    const QRect physical = ToPhysical(geometry(), screen);
    // Edges are computed from the size because QRect::right() is left + width - 1, while a RECT's
    // right edge lies one past the last pixel.
    suggested.left = physical.left();
    suggested.top = physical.top();
    suggested.right = physical.left() + physical.width();
    suggested.bottom = physical.top() + physical.height();
    SendMessageW(handle_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

bool WindowWidget::event(QEvent* event)
{
    // The destructor lowers the count on every return path.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(event_depth_);

    if (Find(handle_)) {
        switch (event->type()) {
        case QEvent::Close:
            // Ignoring the event keeps Qt from hiding the widget; the program decides when
            // WM_CLOSE arrives.
            event->ignore();
            PostMessageW(handle_, WM_CLOSE, 0, 0);
            return true;
        case QEvent::Resize:
            if (isWindow()) {
                const QSize size = static_cast<QResizeEvent*>(event)->size() * ScaleOfWidget(this);
                QWidget::event(event);
                SendMessageW(handle_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.width(), size.height()));
                return true;
            }
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            const WPARAM state = event->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE;
            QWidget::event(event);
            SendMessageW(handle_, WM_ACTIVATE, state, 0);
            return true;
        }
        case QEvent::ThemeChange:
            QWidget::event(event);
            if (isWindow())
                SendMessageW(handle_, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

} // namespace winapi::detail
