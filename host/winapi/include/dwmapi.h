#pragma once
// Linux stand-in: the desktop window manager's window attributes. The value set
// last for each attribute is kept with the window (winapi::WindowAttribute).
#include <windows.h>

HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size);
