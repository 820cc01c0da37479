/*
 * Wraps a native top-level window in a C++ object and routes its messages to virtual methods.
 * Create makes the window hidden and passes the object along; StaticWindowProc stores that pointer
 * in the window and uses it to send later messages to HandleMessage. Destruction can start from
 * the object or from the window, and both ways meet in Destroy. A count of live objects decides
 * when the shared window class is unregistered.
 */
#include "win32_window.h"

#include <windows.h>

#include <dwmapi.h>

#include <nimbel/nimbel_windows.h>

#include "windows/resource.h"

namespace {

constexpr const wchar_t kWindowClassName[] = L"NIMBEL_RUNNER_WIN32_WINDOW";
constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// The desktop window manager's attribute for a dark (immersive) title bar.
constexpr DWORD kUseImmersiveDarkMode = 20;
// 96 DPI is Windows' 100% scale.
constexpr double kReferenceDpi = 96.0;

// Counts Win32Window objects, whether or not they have a native window.
int g_active_window_count = 0;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

int Scale(int source, double scale_factor)
{
    // The cast drops the fraction: 10 at a factor of 1.25 gives 12.
    return static_cast<int>(source * scale_factor);
}

// Scales the title bar and borders with the monitor on systems that offer it.
void EnableNonClientDpiScalingIfAvailable(HWND window)
{
    // Looked up at run time, so the program still starts on systems whose User32 lacks the
    // function.
    HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (!user32)
        return;
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    ::FreeLibrary(user32);
}

} // namespace

// Registers the window class at first need and unregisters it when the last
// window object goes. Created once and never freed.
class WindowClassRegistry {
public:
    static WindowClassRegistry* GetInstance()
    {
        if (!instance_)
            instance_ = new WindowClassRegistry();
        return instance_;
    }

    const wchar_t* GetWindowClass()
    {
        if (!class_registered_) {
            WNDCLASSW window_class{};
            window_class.style = CS_HREDRAW | CS_VREDRAW;
            window_class.lpfnWndProc = Win32Window::StaticWindowProc;
            window_class.cbClsExtra = 0;
            window_class.cbWndExtra = 0;
            window_class.hInstance = ::GetModuleHandleW(nullptr);
            window_class.hIcon = ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            // Without a brush the system does not erase the background; the embedded child covers
            // the client area.
            window_class.hbrBackground = nullptr;
            window_class.lpszMenuName = nullptr;
            window_class.lpszClassName = kWindowClassName;
            ::RegisterClassW(&window_class);
            class_registered_ = true;
        }
        return kWindowClassName;
    }

    void UnregisterWindowClass()
    {
        ::UnregisterClassW(kWindowClassName, nullptr);
        // Lets a window created later register the class again.
        class_registered_ = false;
    }

private:
    WindowClassRegistry() = default;

    static WindowClassRegistry* instance_;
    bool class_registered_ = false;
};

WindowClassRegistry* WindowClassRegistry::instance_ = nullptr;

Win32Window::Win32Window()
{
    ++g_active_window_count;
}

Win32Window::~Win32Window()
{
    // Lowered before Destroy, which unregisters the class only when it sees a count of zero.
    --g_active_window_count;
    Destroy();
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size)
{
    // Lets the same object be created again: an earlier window goes first.
    Destroy();

    const wchar_t* window_class = WindowClassRegistry::GetInstance()->GetWindowClass();

    const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    // The nearest monitor is taken, so an origin outside every screen still yields a DPI.
    HMONITOR monitor = ::MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = NimbelDesktopGetDpiForMonitor(monitor);
    // At 144 DPI the factor is 1.5, so a size of 1280 x 720 becomes 1920 x 1080 and an origin of
    // 10, 10 becomes 15, 15.
    const double scale_factor = dpi / kReferenceDpi;

    HWND window = ::CreateWindowExW(0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
                                    Scale(size.width, scale_factor), Scale(size.height, scale_factor), nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window)
        return false;

    ApplySystemTheme(window);
    // Called after CreateWindowExW has returned, not from within a message, so an override can
    // already use window_handle_ and ClientArea().
    return OnCreate();
}

bool Win32Window::Show()
{
    // ShowWindow reports whether the window was visible before, so the first successful Show
    // returns false.
    return ::ShowWindow(window_handle_, SW_SHOWNORMAL);
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // WM_NCCREATE carries the pointer given to CreateWindowExW. Messages that arrive before it
    // find no stored object and get the default handling.
    if (message == WM_NCCREATE) {
        auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
        EnableNonClientDpiScalingIfAvailable(window);
        auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
        that->window_handle_ = window;
    } else if (Win32Window* that = GetThisFromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // The window is already being destroyed, so the handle is cleared to keep Destroy from
        // calling DestroyWindow on it again.
        window_handle_ = nullptr;
        Destroy();
        if (quit_when_closed_)
            ::PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // Windows suggests a rectangle suited to the new DPI. If applying it changes the size,
        // WM_SIZE follows and refits the child.
        const auto* suggested = reinterpret_cast<RECT*>(lparam);
        const LONG width = suggested->right - suggested->left;
        const LONG height = suggested->bottom - suggested->top;
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        const RECT rect = ClientArea();
        // Null until EmbedChildWindow is called, as during the window's creation.
        if (child_content_ != nullptr)
            ::MoveWindow(child_content_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         TRUE);
        return 0;
    }

    case WM_ACTIVATE:
        // Keyboard input belongs to the content, not to the frame around it.
        if (child_content_ != nullptr)
            ::SetFocus(child_content_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window_handle_);
        return 0;
    }

    return ::DefWindowProcW(window_handle_, message, wparam, lparam);
}

void Win32Window::Destroy()
{
    // Runs while the native window still exists, unless WM_DESTROY led here. DestroyWindow sends
    // WM_DESTROY at once, which enters Destroy a second time, so an override of OnDestroy must
    // tolerate repeated calls.
    OnDestroy();

    if (window_handle_) {
        ::DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (g_active_window_count == 0)
        WindowClassRegistry::GetInstance()->UnregisterWindowClass();
}

Win32Window* Win32Window::GetThisFromHandle(HWND window) noexcept
{
    // Null until WM_NCCREATE has stored the object.
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::EmbedChildWindow(HWND content)
{
    child_content_ = content;
    ::SetParent(content, window_handle_);
    // WM_SIZE fits the child only on later changes, so the first fit is made here.
    const RECT frame = ClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(child_content_);
}

RECT Win32Window::ClientArea()
{
    // Client coordinates start at 0, 0, so right and bottom equal the width and height.
    RECT frame{};
    ::GetClientRect(window_handle_, &frame);
    return frame;
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed)
{
    quit_when_closed_ = quit_when_closed;
}

bool Win32Window::OnCreate()
{
    return true;
}

void Win32Window::OnDestroy() {}

void Win32Window::ApplySystemTheme(HWND window)
{
    DWORD light_mode = 0;
    DWORD light_mode_size = sizeof(light_mode);
    const LSTATUS result = ::RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD,
                                          nullptr, &light_mode, &light_mode_size);
    // If the setting cannot be read, the title bar stays as it is.
    if (result == ERROR_SUCCESS) {
        // A stored 0 means that apps use the dark theme.
        const BOOL enable_dark_mode = light_mode == 0;
        ::DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enable_dark_mode, sizeof(enable_dark_mode));
    }
}
