#pragma once
// One line per event, appended to the file that STUB_TRACE names (the stub
// engine and the stub plug-ins of the Windows check write to the same file).
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

inline void StubTrace(const char* format, ...)
{
    const char* path = std::getenv("STUB_TRACE");
    if (!path || !*path)
        return;
    FILE* file = std::fopen(path, "a");
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}
