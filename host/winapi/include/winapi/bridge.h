#pragma once
// How the Linux stand-in for the Windows API meets Qt. The engine uses it to
// hand its view out as a child window and to read a monitor's screen; tests
// use it to look at windows the way a user would see them.
#include <windows.h>

#include <QString>
#include <optional>
#include <string>

class QScreen;
class QWidget;

namespace winapi {

// Windows' reference density: 96 dots per inch is a scale of 1.
inline constexpr int kReferenceDpi = 96;

// The widget behind a window handle (nullptr for an unknown or destroyed window).
QWidget* WidgetOf(HWND window);

// The handle of a widget created outside CreateWindowExW (the engine's view).
// The widget becomes a visible child window; the handle lives as long as the widget.
HWND AdoptChildWidget(QWidget* widget);

// The handle of a window's widget, or nullptr when the widget has none.
HWND HandleOf(const QWidget* widget);

// The screen behind a monitor handle (nullptr for an unknown monitor).
QScreen* ScreenOf(HMONITOR monitor);
HMONITOR MonitorOf(QScreen* screen);

// A screen's density as Windows reports it for a per-monitor aware program:
// 96 times the screen's scale (144 at 150 %).
int DpiOf(const QScreen* screen);

// The value last set with DwmSetWindowAttribute, if any.
std::optional<DWORD> WindowAttribute(HWND window, DWORD attribute);

// Text conversion between wide strings (UTF-16 code units) and Qt.
QString ToQString(const wchar_t* text, qsizetype length = -1);
std::wstring ToWide(const QString& text);

// The process command line that GetCommandLineW returns. The Linux main sets it
// from argv; tests set it directly (it may hold any UTF-16 code units).
void SetCommandLine(const std::wstring& command_line);
std::wstring CommandLineFromArguments(int argc, char** argv);

// Where "CONOUT$" leads once AllocConsole has opened a console (the terminal, /dev/tty,
// unless a test names a file). An empty path makes AllocConsole fail.
void SetConsoleDevice(const std::string& path);

// The file the registry is read from (".reg" text). The environment variable
// WINAPI_REGISTRY_FILE sets it at start; a missing file is an empty registry.
void SetRegistryFile(const QString& path);

} // namespace winapi
