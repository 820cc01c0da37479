#pragma once
// Internal state of the Windows API stand-in: window classes, windows and the
// posted-message queue. Everything runs on the thread of the Qt application.
#include <windows.h>

#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <map>
#include <string>

struct HWND__ {
    QPointer<QWidget> widget;
    std::wstring class_name;
    WNDPROC proc = nullptr;
    LONG_PTR user_data = 0;
    DWORD style = 0;
    bool adopted = false;      // a widget made elsewhere (the engine's view)
    bool destroying = false;
    std::map<DWORD, DWORD> attributes;
    QMetaObject::Connection on_destroyed;
    // The physical rectangle last asked for and the logical one it became: Qt
    // places widgets on whole logical pixels, so at a fractional scale the way
    // back is kept rather than recomputed while the widget stays where it was put.
    QRect physical;
    QRect logical;
};

struct HICON__ {
    int resource_id = 0;   // 0 for a cursor
};

namespace winapi::detail {

HWND__* Find(HWND window);               // nullptr unless the window is alive
void ForEachTopLevel(void (*send)(HWND)); // every live window without a parent

// Physical pixels (Windows coordinates) and Qt's device-independent pixels.
QScreen* ScreenAtPhysical(const QPoint& point, DWORD flags);
QRect PhysicalGeometry(const QScreen* screen);
QRect ToDip(const QRect& physical, const QScreen* screen);
QRect ToPhysical(const QRect& dip, const QScreen* screen);
QScreen* ScreenOfWidget(const QWidget* widget);
qreal ScaleOfWidget(const QWidget* widget);

// Hooks the application-wide notifications (fonts, theme, registry file) once.
void WatchSystemChanges();

std::string Narrow(const wchar_t* text);   // UTF-8 of a wide string, for traces
std::string Hex(uint64_t value);

} // namespace winapi::detail
