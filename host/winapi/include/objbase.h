#pragma once
// Linux stand-in: entering and leaving a COM apartment (recorded, nothing else).
#include <windows.h>

HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD co_init);
void WINAPI CoUninitialize();
