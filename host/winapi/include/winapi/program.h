#pragma once
// The Linux start of a Windows program: builds the Windows-style command line
// from argv, creates the Qt application the stand-in runs on, calls wWinMain and
// returns its exit code.
#include <windows.h>

namespace winapi {

using WinMainFunction = int(APIENTRY*)(HINSTANCE, HINSTANCE, LPWSTR, int);

int RunProgram(int argc, char** argv, WinMainFunction win_main);

} // namespace winapi
