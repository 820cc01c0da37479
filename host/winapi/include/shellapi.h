#pragma once
// Linux stand-in: splitting a command line as Windows does.
#include <windows.h>

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* count);
