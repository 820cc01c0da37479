// Window classes, windows and the message queue of the stand-in, on Qt widgets.
#include <windows.h>

#include "state.h"
#include "window_widget.h"
#include "winapi/bridge.h"
#include "winapi/trace.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace {

using winapi::detail::Find;
using winapi::detail::Narrow;

// The name is kept as an own copy, because the pointers in WNDCLASSW belong to the caller.
struct WindowClass {
    WNDCLASSW info{};
    std::wstring name;
};

std::vector<WindowClass> g_classes;
// The handles now valid. A handle is the address of its HWND__, so it must be looked up here
// before it is dereferenced.
std::set<HWND__*> g_windows;
// Posted messages, oldest first. Sent messages bypass it.
std::deque<MSG> g_queue;
thread_local DWORD g_last_error = 0;

// Compares without regard to case, as class names do on Windows; a null name matches nothing.
bool SameName(const std::wstring& a, LPCWSTR b)
{
    if (!b)
        return false;
    return winapi::ToQString(a.c_str()).compare(winapi::ToQString(b), Qt::CaseInsensitive) == 0;
}

// The pointer goes into g_classes and holds only until a class is added or removed.
WindowClass* FindClass(LPCWSTR name)
{
    for (WindowClass& c : g_classes)
        if (SameName(c.name, name))
            return &c;
    return nullptr;
}

std::string Dec(long long v)
{
    return std::to_string(v);
}

std::string RectArgs(int x, int y, int w, int h)
{
    return Dec(x) + " " + Dec(y) + " " + Dec(w) + " " + Dec(h);
}

// Gives a null icon for no handle or id 0, which lets CreateWindowExW leave the widget's icon
// alone.
QIcon IconOf(HICON icon)
{
    if (!icon || icon->resource_id == 0)
        return {};
    return QIcon(QStringLiteral(":/winapi/icons/%1.ico").arg(icon->resource_id));
}

// Keeps the exact pixels asked for beside the geometry Qt made of them. At scale 1.5 a width of
// 100 becomes 67, which scales back to 101; while the geometry is unchanged, the remembered 100
// can be reported instead. Must run after setGeometry.
void Remember(HWND__* window, const QRect& physical)
{
    window->physical = physical;
    window->logical = window->widget->geometry();
}

// The screen is chosen from the physical position first, because the conversion to Qt's units
// depends on it.
void PlaceTopLevel(HWND__* window, const QRect& physical)
{
    QWidget* widget = window->widget;
    QScreen* screen = winapi::detail::ScreenAtPhysical(physical.topLeft(), MONITOR_DEFAULTTONEAREST);
    if (screen && widget->screen() != screen)
        widget->setScreen(screen);
    widget->setGeometry(winapi::detail::ToDip(physical, screen));
    Remember(window, physical);
}

// The position is relative to the parent, so dividing by the scale is enough and no screen origin
// enters into it.
void PlaceChild(HWND__* window, const QRect& physical)
{
    QWidget* widget = window->widget;
    const qreal scale = winapi::detail::ScaleOfWidget(widget);
    widget->setGeometry(QRect(qRound(physical.x() / scale), qRound(physical.y() / scale),
                              qRound(physical.width() / scale), qRound(physical.height() / scale)));
    Remember(window, physical);
}

void Place(HWND__* window, const QRect& physical)
{
    if (window->widget->isWindow())
        PlaceTopLevel(window, physical);
    else
        PlaceChild(window, physical);
}

// Ends the life of a handle: the pointer dangles afterwards. The disconnect comes first so that a
// later deletion of the widget does not call back with a freed window.
void Forget(HWND__* window)
{
    QObject::disconnect(window->on_destroyed);
    g_windows.erase(window);
    delete window;
}

// GetMessageW may be asleep inside processEvents; this makes it return and look at g_queue again.
void WakeUp()
{
    if (QCoreApplication::instance())
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
}

} // namespace

namespace winapi::detail {

// The address is only compared with the set, not followed, so a handle already freed is merely not
// found.
HWND__* Find(HWND window)
{
    if (!window || !g_windows.count(window))
        return nullptr;
    return window;
}

// Works from a list taken beforehand, because a handler may create or destroy windows and so
// change g_windows during the walk. Find then drops those destroyed by an earlier send.
void ForEachTopLevel(void (*send)(HWND))
{
    std::vector<HWND> targets;
    for (HWND__* w : g_windows)
        if (!w->adopted && !w->destroying && w->widget && w->widget->isWindow())
            targets.push_back(w);
    for (HWND w : targets)
        if (Find(w))
            send(w);
}

} // namespace winapi::detail

DWORD WINAPI GetLastError()
{
    return g_last_error;
}

// Kept per thread. Successful calls here do not reset it, so it means something only after a
// failure.
void WINAPI SetLastError(DWORD error)
{
    g_last_error = error;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* window_class)
{
    if (!window_class || !window_class->lpszClassName || !window_class->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    winapi::trace::Record("RegisterClassW", Narrow(window_class->lpszClassName));
    if (FindClass(window_class->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass c;
    c.info = *window_class;
    c.name = window_class->lpszClassName;
    // The caller's strings may be gone after this call, so the stored copy keeps no pointers to
    // them.
    c.info.lpszClassName = nullptr;
    c.info.lpszMenuName = nullptr;
    g_classes.push_back(c);
    // The class is already in the list, so the first one gets 0xC001.
    return ATOM(0xC000 + g_classes.size());
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR class_name, WNDCLASSW* window_class)
{
    WindowClass* c = FindClass(class_name);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A null window_class just asks whether the class exists. The name handed back is the caller's
    // own pointer, since the stored one is null.
    if (window_class) {
        *window_class = c->info;
        window_class->lpszClassName = class_name;
    }
    return TRUE;
}

BOOL WINAPI UnregisterClassW(LPCWSTR class_name, HINSTANCE)
{
    winapi::trace::Record("UnregisterClassW", Narrow(class_name));
    WindowClass* c = FindClass(class_name);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class stays while a window of it lives; the caller must destroy those first.
    for (HWND__* w : g_windows)
        if (SameName(w->class_name, class_name)) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    g_classes.erase(g_classes.begin() + (c - g_classes.data()));
    return TRUE;
}

// Sets up the handle and widget, then asks the procedure twice: WM_NCCREATE before the window is
// placed, WM_CREATE after. Either can refuse, and the result is then null. The window is shown
// last, once the procedure has had both messages.
HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    winapi::trace::Record("CreateWindowExW", Narrow(class_name) + " \"" + Narrow(window_name) + "\" "
                                                 + winapi::detail::Hex(style) + " "
                                                 + RectArgs(x, y, width, height));
    if (!QCoreApplication::instance()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowClass* c = FindClass(class_name);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    HWND__* parent_window = Find(parent);
    if (parent && !parent_window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    winapi::detail::WatchSystemChanges();

    auto* window = new HWND__;
    window->class_name = c->name;
    window->proc = c->info.lpfnWndProc;
    window->style = style;
    // The parent alone decides the kind of window: without one the widget is top-level, whatever
    // the style says.
    auto* widget = new winapi::detail::WindowWidget(window, parent_window ? parent_window->widget.data() : nullptr);
    window->widget = widget;
    widget->setWindowTitle(winapi::ToQString(window_name));
    if (const QIcon icon = IconOf(c->info.hIcon); !icon.isNull())
        widget->setWindowIcon(icon);
    if (c->info.hCursor)
        widget->setCursor(Qt::ArrowCursor);
    // Must come before the first message, because SendMessageW reaches only windows in this set.
    g_windows.insert(window);
    // Covers a widget that Qt deletes by itself, for instance along with its parent. When
    // destroying is set, the code that set it calls Forget, and a second call would free the
    // window twice.
    window->on_destroyed = QObject::connect(widget, &QObject::destroyed, [window] {
        if (!window->destroying)
            Forget(window);
    });

    // Filled before the defaults are worked out, so the procedure sees CW_USEDEFAULT as the caller
    // passed it.
    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = LONG(style);
    create.lpszName = window_name;
    create.lpszClass = class_name;
    create.dwExStyle = ex_style;

    // Zero refuses the window. No WM_DESTROY follows, as the procedure never accepted it.
    if (!SendMessageW(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        window->destroying = true;
        delete widget;
        Forget(window);
        return nullptr;
    }
    // The default in x settles y as well, and the one in width settles height; y and height are
    // not tested themselves.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = 640, height = 480;
    Place(window, QRect(x, y, width, height));
    // Comes after Place, so that the density it notes is that of the screen the window landed on.
    widget->watchScreen();
    if (SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window, and the widget with it.
    if (Find(window) && (style & WS_VISIBLE))
        widget->show();
    return window;
}

// Tells the window, then its children, then the window once more with WM_NCDESTROY, and only then
// frees the handle and the widget. The handle stays valid for the procedure through all of these
// messages.
BOOL WINAPI DestroyWindow(HWND handle)
{
    HWND__* window = Find(handle);
    if (!window || window->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    winapi::trace::Record("DestroyWindow");
    // Set before any message goes out, so a DestroyWindow call from a handler fails instead of
    // starting over.
    window->destroying = true;
    // A QPointer turns null if a handler deletes the widget, which the later steps test.
    QPointer<QWidget> widget = window->widget;
    if (widget)
        widget->hide();
    SendMessageW(handle, WM_DESTROY, 0, 0);
    // Child windows go with their parent.
    std::vector<HWND__*> children;
    // Collected first, because Forget below erases from the set being walked.
    for (HWND__* w : g_windows)
        if (w != window && w->widget && widget && widget->isAncestorOf(w->widget))
            children.push_back(w);
    for (HWND__* child : children)
        if (Find(child) && !child->destroying) {
            child->destroying = true;
            if (child->proc)
                child->proc(child, WM_DESTROY, 0, 0);
            // Only the handle goes here; the child's widget is deleted by Qt with the parent
            // widget.
            Forget(child);
        }
    SendMessageW(handle, WM_NCDESTROY, 0, 0);
    Forget(window);
    if (widget) {
        auto* own = qobject_cast<winapi::detail::WindowWidget*>(widget.data());
        // Inside WindowWidget::event the widget is still on the call stack, and deleting it now
        // would leave that function with a dead object. The deferred deletion is carried out by
        // GetMessageW.
        if (own && own->eventDepth() > 0)
            widget->deleteLater();
        else
            delete widget.data();
    }
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window)
{
    return Find(window) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND handle)
{
    HWND__* window = Find(handle);
    return window && window->widget && window->widget->isVisible();
}

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    // CreateWindowExW takes zero as a refusal, so a procedure that passes this message on needs
    // TRUE to get its window.
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

BOOL WINAPI ShowWindow(HWND handle, int command)
{
    winapi::trace::Record("ShowWindow", std::to_string(command));
    HWND__* window = Find(handle);
    if (!window || !window->widget)
        return FALSE;
    QWidget* widget = window->widget;
    // Read before the change: the result reports the earlier visibility, not success.
    const bool was_visible = widget->isVisible();
    switch (command) {
    // Other commands all take the default branch and show the window in its normal state.
    // WS_VISIBLE follows along, since SetParent reads it.
    case SW_HIDE:
        widget->hide();
        window->style &= ~DWORD(WS_VISIBLE);
        break;
    default:
        if (widget->isWindow()) {
            widget->showNormal();
            // As on Windows, showing a top-level window activates it: the keys
            // typed from then on reach its focused field, window manager or not.
            widget->activateWindow();
        } else {
            widget->show();
        }
        window->style |= WS_VISIBLE;
        break;
    }
    return was_visible ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND, int x, int y, int cx, int cy, UINT flags)
{
    winapi::trace::Record("SetWindowPos", RectArgs(x, y, cx, cy) + " " + winapi::detail::Hex(flags));
    HWND__* window = Find(handle);
    if (!window || !window->widget)
        return FALSE;
    QWidget* widget = window->widget;
    RECT current;
    GetWindowRect(handle, &current);
    if (flags & SWP_NOMOVE)
        x = current.left, y = current.top;
    // The size comes from the physical rectangle, so a move alone does not round it anew.
    if (flags & SWP_NOSIZE)
        cx = current.right - current.left, cy = current.bottom - current.top;
    Q_UNUSED(widget);
    Place(window, QRect(x, y, cx, cy));
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    winapi::trace::Record("MoveWindow", RectArgs(x, y, width, height));
    HWND__* window = Find(handle);
    if (!window || !window->widget)
        return FALSE;
    QWidget* widget = window->widget;
    Place(window, QRect(x, y, width, height));
    if (repaint)
        widget->update();
    return TRUE;
}

// The stand-in's windows have no frame: the client area is the whole window.
BOOL WINAPI GetClientRect(HWND handle, LPRECT rect)
{
    HWND__* window = Find(handle);
    if (!window || !window->widget || !rect)
        return FALSE;
    // While the geometry is still what Place set, the remembered pixels are exact; after a change
    // from Qt's side the size is scaled afresh.
    const QSize size = window->widget->geometry() == window->logical
                           ? window->physical.size()
                           : window->widget->size() * winapi::detail::ScaleOfWidget(window->widget);
    *rect = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}

// Gives screen coordinates in physical pixels. A top-level window still where Place put it returns
// the remembered rectangle; one moved since is converted back from Qt's geometry.
BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect)
{
    HWND__* window = Find(handle);
    if (!window || !window->widget || !rect)
        return FALSE;
    QWidget* widget = window->widget;
    QRect physical;
    if (widget->isWindow() && widget->geometry() == window->logical) {
        physical = window->physical;
    } else if (widget->isWindow()) {
        physical = winapi::detail::ToPhysical(widget->geometry(), winapi::detail::ScreenOfWidget(widget));
    } else {
        const QRect top = winapi::detail::ToPhysical(widget->window()->geometry(),
                                                     winapi::detail::ScreenOfWidget(widget));
        const qreal scale = winapi::detail::ScaleOfWidget(widget);
        // A child is located from its top-level window: at scale 1.5 an offset of (10, 20) adds
        // (15, 30) pixels to that window's corner.
        const QPoint offset = widget->mapTo(widget->window(), QPoint(0, 0));
        physical = QRect(top.topLeft() + offset * scale, widget->size() * scale);
    }
    *rect = RECT{physical.left(), physical.top(), physical.left() + physical.width(),
                 physical.top() + physical.height()};
    return TRUE;
}

HWND WINAPI SetFocus(HWND handle)
{
    winapi::trace::Record("SetFocus");
    // Taken before the focus moves. It is null when the focused widget has no handle of its own,
    // even if it sits inside a window that has one.
    HWND previous = winapi::HandleOf(QApplication::focusWidget());
    HWND__* window = Find(handle);
    if (!window || !window->widget) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // On Windows the window receives the keyboard and hands the keys to its
    // own focused part; here that part is a widget inside it, which keeps the
    // focus (the field that shows the caret goes on receiving what is typed).
    QWidget* widget = window->widget;
    QWidget* inner = widget->focusWidget();
    // A hidden or disabled field cannot take the keys, so the window itself gets the focus then.
    if (inner && inner != widget && widget->isAncestorOf(inner) && inner->isVisible() && inner->isEnabled())
        inner->setFocus(Qt::OtherFocusReason);
    else
        widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND WINAPI GetFocus()
{
    return winapi::HandleOf(QApplication::focusWidget());
}

HWND WINAPI SetParent(HWND child_handle, HWND parent_handle)
{
    winapi::trace::Record("SetParent");
    HWND__* child = Find(child_handle);
    HWND__* parent = Find(parent_handle);
    if (!child || !child->widget || (parent_handle && (!parent || !parent->widget))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    QWidget* widget = child->widget;
    HWND previous = widget->parentWidget() ? winapi::HandleOf(widget->parentWidget()) : nullptr;
    // Qt hides a widget when its parent changes, so whether to show it again must be settled
    // beforehand. isHidden rather than isVisible is asked, because a child of a hidden parent is
    // not visible yet may not be hidden itself.
    const bool shown = (child->style & WS_VISIBLE) || !widget->isHidden();
    // A null parent turns the child into a top-level window.
    widget->setParent(parent ? parent->widget.data() : nullptr);
    if (shown)
        widget->show();
    return previous;
}

HWND WINAPI GetParent(HWND handle)
{
    HWND__* window = Find(handle);
    if (!window || !window->widget || !window->widget->parentWidget())
        return nullptr;
    return winapi::HandleOf(window->widget->parentWidget());
}

// Only the GWLP_USERDATA slot exists here. The result 0 can be a failure or the earlier value, as
// a success leaves the last error as it was.
LONG_PTR WINAPI SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    HWND__* window = Find(handle);
    if (!window || index != GWLP_USERDATA) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG_PTR previous = window->user_data;
    window->user_data = value;
    return previous;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND handle, int index)
{
    HWND__* window = Find(handle);
    if (!window || index != GWLP_USERDATA) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return window->user_data;
}

// The queue holds posted messages; Qt's events are turned into sent messages
// while GetMessageW waits, as Windows delivers sent messages inside GetMessage.
BOOL WINAPI GetMessageW(LPMSG msg, HWND, UINT, UINT)
{
    // -1 is neither TRUE nor FALSE, so a loop that tests only for nonzero goes on; callers must
    // check for it.
    if (!msg || !QCoreApplication::instance())
        return -1;
    while (g_queue.empty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // processEvents leaves deferred deletions alone, so without this line the widgets
        // DestroyWindow hands to deleteLater would stay.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    *msg = g_queue.front();
    g_queue.pop_front();
    // WM_QUIT is still copied to msg, so the caller can read the exit code from wParam.
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg)
{
    // A window may be destroyed while its messages wait in the queue; they are dropped here. So
    // are messages posted without a window.
    if (!msg || !Find(msg->hwnd))
        return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Queues the message and returns at once. A null handle is accepted, but DispatchMessageW delivers
// such a message to no one.
BOOL WINAPI PostMessageW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (handle && !Find(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    g_queue.push_back(MSG{handle, message, wparam, lparam, 0, POINT{0, 0}});
    WakeUp();
    return TRUE;
}

// Calls the procedure directly and waits for its result. The handler may destroy the window, so
// window must not be touched after the call.
LRESULT WINAPI SendMessageW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND__* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // AdoptChildWidget sets no procedure, so adopted widgets get the default treatment.
    if (!window->proc)
        return DefWindowProcW(handle, message, wparam, lparam);
    return window->proc(handle, message, wparam, lparam);
}

// Goes to the end of the queue, so messages posted earlier are still handed out before the loop
// ends.
void WINAPI PostQuitMessage(int exit_code)
{
    winapi::trace::Record("PostQuitMessage", std::to_string(exit_code));
    g_queue.push_back(MSG{nullptr, WM_QUIT, WPARAM(exit_code), 0, 0, POINT{0, 0}});
    WakeUp();
}

namespace winapi {

QWidget* WidgetOf(HWND handle)
{
    HWND__* window = Find(handle);
    return window ? window->widget.data() : nullptr;
}

// Matches the widget itself and not its ancestors, by a walk through all windows.
HWND HandleOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (HWND__* w : g_windows)
        if (w->widget == widget)
            return w;
    return nullptr;
}

// Gives a handle to a widget made elsewhere. Asking again returns the same handle, so a widget has
// at most one.
HWND AdoptChildWidget(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (HWND existing = HandleOf(widget))
        return existing;
    auto* window = new HWND__;
    window->widget = widget;
    window->adopted = true;
    window->style = WS_CHILD | WS_VISIBLE;
    g_windows.insert(window);
    // The handle ends with the widget, whoever deletes it. DestroyWindow calls Forget first, which
    // cuts this connection.
    window->on_destroyed = QObject::connect(widget, &QObject::destroyed, [window] { Forget(window); });
    return window;
}

// Empty both for an unknown handle and for an attribute with no stored value.
std::optional<DWORD> WindowAttribute(HWND handle, DWORD attribute)
{
    HWND__* window = Find(handle);
    if (!window)
        return std::nullopt;
    auto it = window->attributes.find(attribute);
    if (it == window->attributes.end())
        return std::nullopt;
    return it->second;
}

} // namespace winapi
