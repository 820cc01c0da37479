// Monitors, modules, resources, the desktop window manager, COM, the console and
// the C runtime calls of the stand-in.
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <windows.h>

#include "state.h"
#include "winapi/bridge.h"
#include "winapi/trace.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

// A handle can outlive its screen; the QPointer turns null when the screen goes away, and ScreenOf
// then returns nullptr.
struct HMONITOR__ {
    QPointer<QScreen> screen;
};

struct HINSTANCE__ {
    const char* name;
};

namespace {

HINSTANCE__ g_program{"program"};
HINSTANCE__ g_user32{"user32.dll"};
// Handles are addresses of map elements. std::map keeps those stable as entries are added, which a
// vector would not.
std::map<int, HICON__> g_icons;
HICON__ g_arrow{0};
std::map<QScreen*, HMONITOR__> g_monitors;
int g_com_depth = 0;

// Guards both console strings below.
std::mutex g_console_mutex;
std::string g_console_device = "/dev/tty";
std::string g_console;   // what "CONOUT$" opens; empty without a console

// Has no declaration in a header; callers reach it through LoadLibraryA and GetProcAddress.
BOOL WINAPI EnableNonClientDpiScaling(HWND)
{
    winapi::trace::Record("EnableNonClientDpiScaling");
    return TRUE;
}

} // namespace

namespace winapi::detail {

std::string Narrow(const wchar_t* text)
{
    return ToQString(text).toStdString();
}

std::string Hex(uint64_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

QRect PhysicalGeometry(const QScreen* screen)
{
    if (!screen)
        return {};
    const QRect g = screen->geometry();
    // Only the size is scaled; the origin is used as it stands. A 1280 by 720 screen at (1920, 0)
    // with scale 1.5 covers 1920 by 1080 physical pixels from that same corner.
    return QRect(g.topLeft(), g.size() * screen->devicePixelRatio());
}

// Scales the offset from the screen's corner, not the absolute position, to match
// PhysicalGeometry. Rounding loses detail: at scale 1.5 a width of 1000 becomes 667, which
// ToPhysical turns into 1001. HWND__ therefore keeps both rectangles.
QRect ToDip(const QRect& physical, const QScreen* screen)
{
    if (!screen)
        return physical;
    const qreal scale = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPoint offset = physical.topLeft() - origin;
    return QRect(origin + QPoint(qRound(offset.x() / scale), qRound(offset.y() / scale)),
                 QSize(qRound(physical.width() / scale), qRound(physical.height() / scale)));
}

QRect ToPhysical(const QRect& dip, const QScreen* screen)
{
    if (!screen)
        return dip;
    const qreal scale = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    return QRect(origin + (dip.topLeft() - origin) * scale, dip.size() * scale);
}

// A screen that contains the point wins whatever the flags say; they matter only for a point
// outside every screen. Ties in distance go to the screen listed first, and without screens the
// nearest is nullptr.
QScreen* ScreenAtPhysical(const QPoint& point, DWORD flags)
{
    QScreen* nearest = nullptr;
    qint64 best = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect r = PhysicalGeometry(screen);
        if (r.contains(point))
            return screen;
        // The distance along an axis is 0 inside the screen's span. For x = 2000 and a screen
        // spanning 0 to 1919 it is 81, or 6561 squared. 64 bits keep the squares of large
        // coordinates from overflowing.
        const qint64 dx = point.x() < r.left() ? r.left() - point.x() : qMax(0, point.x() - r.right());
        const qint64 dy = point.y() < r.top() ? r.top() - point.y() : qMax(0, point.y() - r.bottom());
        const qint64 d = dx * dx + dy * dy;
        if (best < 0 || d < best)
            best = d, nearest = screen;
    }
    if (flags == MONITOR_DEFAULTTONEAREST)
        return nearest;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return QGuiApplication::primaryScreen();
    return nullptr;
}

// A window belongs to the screen under its centre, as Windows places a window on
// the monitor it overlaps most; Qt updates a widget's own screen only once shown.
QScreen* ScreenOfWidget(const QWidget* widget)
{
    if (!widget)
        return QGuiApplication::primaryScreen();
    // A child window takes the screen of its top-level window, because its own geometry is
    // relative to its parent.
    const QWidget* top = widget->window();
    if (QScreen* screen = QGuiApplication::screenAt(top->geometry().center()))
        return screen;
    // Reached when the centre lies on no screen, for instance when the window was moved out of
    // view.
    if (QScreen* screen = top->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

qreal ScaleOfWidget(const QWidget* widget)
{
    const QScreen* screen = ScreenOfWidget(widget);
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace winapi::detail

namespace winapi {

// Compares addresses and does not dereference the handle it was given, so an unknown one yields
// nullptr.
QScreen* ScreenOf(HMONITOR monitor)
{
    if (!monitor)
        return nullptr;
    for (auto& [screen, m] : g_monitors)
        if (&m == monitor)
            return m.screen.data();
    return nullptr;
}

HMONITOR MonitorOf(QScreen* screen)
{
    if (!screen)
        return nullptr;
    // Creates the entry on first use and returns the same handle for that screen afterwards.
    // Setting the pointer each time also revives an entry whose address is reused by a newer
    // screen.
    HMONITOR__& m = g_monitors[screen];
    m.screen = screen;
    return &m;
}

int DpiOf(const QScreen* screen)
{
    if (!screen)
        return kReferenceDpi;
    // Qt's logical density leaves the scale out, hence the product: 96 at scale 1.25 gives 120.
    return qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
}

void SetConsoleDevice(const std::string& path)
{
    std::lock_guard lock(g_console_mutex);
    // Takes effect at the next AllocConsole; a console already open keeps its path in g_console.
    g_console_device = path;
}

} // namespace winapi

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags)
{
    winapi::trace::Record("MonitorFromPoint", std::to_string(point.x) + " " + std::to_string(point.y) + " "
                                                  + std::to_string(flags));
    if (!QGuiApplication::instance())
        return nullptr;
    return winapi::MonitorOf(winapi::detail::ScreenAtPhysical(QPoint(point.x, point.y), flags));
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags)
{
    QWidget* widget = winapi::WidgetOf(window);
    // The flags count only for an unknown window; a live one always goes by ScreenOfWidget.
    if (!widget)
        return flags == MONITOR_DEFAULTTONULL ? nullptr
                                              : winapi::MonitorOf(QGuiApplication::primaryScreen());
    return winapi::MonitorOf(winapi::detail::ScreenOfWidget(widget));
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name)
{
    // Only the program itself, asked for with null, has a handle here; every named module gives
    // nullptr.
    return module_name ? nullptr : &g_program;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size)
{
    if ((module && module != &g_program) || !file_name || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char path[4096];
    // readlink adds no terminator, so the conversion below relies on the returned length n.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const std::wstring wide = winapi::ToWide(QString::fromUtf8(path, qsizetype(n)));
    // Equality is already too long, because the terminator needs a place: a size of 260 holds 259
    // units. The cut text is still terminated, and returning size itself tells the caller that it
    // was cut.
    if (wide.size() >= size) {
        std::copy(wide.begin(), wide.begin() + (size - 1), file_name);
        file_name[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(wide.begin(), wide.end(), file_name);
    file_name[wide.size()] = 0;
    return DWORD(wide.size());
}

// Icons come from the program's Qt resources: icon N is ":/winapi/icons/N.ico".
HICON WINAPI LoadIconW(HINSTANCE, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const int id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    winapi::trace::Record("LoadIconW", std::to_string(id));
    // Checked first so that a missing icon yields null and leaves no entry in g_icons.
    if (!QFile::exists(QStringLiteral(":/winapi/icons/%1.ico").arg(id))) {
        SetLastError(1813);   // resource type not found
        return nullptr;
    }
    HICON__& icon = g_icons[id];
    icon.resource_id = id;
    return &icon;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // Compares the pointer value, since IDC_ARROW is a number and not text. The system cursor is
    // asked for with a null instance.
    if (instance || name != IDC_ARROW)
        return nullptr;
    return &g_arrow;
}

HMODULE WINAPI LoadLibraryA(LPCSTR file_name)
{
    winapi::trace::Record("LoadLibraryA", file_name ? file_name : "");
    if (file_name && QString::fromUtf8(file_name).compare(QStringLiteral("User32.dll"), Qt::CaseInsensitive) == 0)
        return &g_user32;
    SetLastError(126);   // module not found
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name)
{
    if (module == &g_user32 && proc_name && std::strcmp(proc_name, "EnableNonClientDpiScaling") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&EnableNonClientDpiScaling));
    SetLastError(127);   // procedure not found
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    winapi::trace::Record("FreeLibrary", module ? module->name : "");
    // Nothing is unloaded: the modules are static objects, so their handles stay valid afterwards.
    return module ? TRUE : FALSE;
}

HRESULT WINAPI DwmSetWindowAttribute(HWND handle, DWORD attribute, LPCVOID value, DWORD size)
{
    HWND__* window = winapi::detail::Find(handle);
    // Only four-byte values are accepted, which covers both DWORD and BOOL attributes.
    if (!window || !value || size != sizeof(DWORD))
        return E_INVALIDARG;
    DWORD v;
    std::memcpy(&v, value, sizeof v);
    window->attributes[attribute] = v;
    winapi::trace::Record("DwmSetWindowAttribute", std::to_string(attribute) + " " + std::to_string(v));
    return S_OK;
}

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD co_init)
{
    winapi::trace::Record("CoInitializeEx", std::to_string(co_init));
    // The first entry returns S_OK and nested ones S_FALSE. Both are successes, and each needs its
    // own CoUninitialize to bring the depth back to 0.
    return g_com_depth++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize()
{
    winapi::trace::Record("CoUninitialize");
    if (g_com_depth > 0)
        --g_com_depth;
}

// A process started from a terminal has its parent's console.
BOOL WINAPI AttachConsole(DWORD process_id)
{
    std::lock_guard lock(g_console_mutex);
    const bool has_terminal = isatty(0) || isatty(1) || isatty(2);
    // Fails when a console is already open. One standard descriptor on a terminal is enough, so a
    // program with redirected output can still attach.
    const BOOL ok = process_id == ATTACH_PARENT_PROCESS && g_console.empty() && has_terminal;
    winapi::trace::Record("AttachConsole", ok ? "1" : "0");
    if (ok)
        g_console = "/dev/tty";
    else
        SetLastError(ERROR_ACCESS_DENIED);
    return ok;
}

BOOL WINAPI AllocConsole()
{
    std::lock_guard lock(g_console_mutex);
    BOOL ok = FALSE;
    if (g_console.empty() && !g_console_device.empty()) {
        // Opened only to prove that the device can be written, then closed again; freopen_s later
        // opens it by the path kept in g_console.
        const int fd = open(g_console_device.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            g_console = g_console_device;
            ok = TRUE;
        }
    }
    winapi::trace::Record("AllocConsole", ok ? "1" : "0");
    if (!ok)
        SetLastError(ERROR_ACCESS_DENIED);
    return ok;
}

BOOL WINAPI FreeConsole()
{
    std::lock_guard lock(g_console_mutex);
    // Forgets the path only, so a new console can be attached or allocated. Streams already
    // reopened on the old one stay open.
    g_console.clear();
    return TRUE;
}

BOOL WINAPI IsDebuggerPresent()
{
    // Linux reports the tracing process in the TracerPid line, with 0 for none; the label is 10
    // characters long, hence mid(10).
    QFile status(QStringLiteral("/proc/self/status"));
    BOOL present = FALSE;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("TracerPid:"))
                present = line.mid(10).trimmed().toInt() != 0;
    }
    winapi::trace::Record("IsDebuggerPresent", present ? "1" : "0");
    return present;
}

int _dup2(int from, int to)
{
    // The Windows call returns 0 on success, whereas dup2 returns the new descriptor.
    return dup2(from, to) < 0 ? -1 : 0;
}

int _fileno(FILE* stream)
{
    return fileno(stream);
}

errno_t freopen_s(FILE** result, const char* path, const char* mode, FILE* stream)
{
    std::string target = path ? path : "";
    std::string open_mode = mode ? mode : "";
    if (target == "CONOUT$") {
        std::lock_guard lock(g_console_mutex);
        target = g_console;
        // A console only ever grows: both streams write at its end.
        if (!open_mode.empty() && open_mode[0] == 'w')
            open_mode[0] = 'a';
    }
    winapi::trace::Record("freopen_s", path ? path : "");
    // Without a console the target is empty and freopen is skipped, because it would close the
    // stream even when it fails.
    FILE* reopened = target.empty() ? nullptr : std::freopen(target.c_str(), open_mode.c_str(), stream);
    if (result)
        *result = reopened;
    // EINVAL stands in when errno is 0, so a failure can never be reported as success.
    return reopened ? 0 : (errno ? errno : EINVAL);
}
