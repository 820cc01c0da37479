#pragma once
// Linux stand-in for the C runtime's descriptor calls and the checked reopen.
// "CONOUT$" names the console that AllocConsole opened.
#include <cstdio>

typedef int errno_t;

int _dup2(int from, int to);
int _fileno(FILE* stream);
errno_t freopen_s(FILE** result, const char* path, const char* mode, FILE* stream);
