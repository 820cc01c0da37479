/*
 * Helpers for the program's start: a debug console, the arguments as UTF-8 and the program's
 * folder.
 */
#include "utils.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <nimbel/nimbel_windows.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

void AttachDebugConsole()
{
    // Fails if the process already has a console; the streams then stay as they are.
    if (!::AllocConsole())
        return;
    FILE* unused;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    NimbelDesktopResyncOutputStreams();
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr)
        return {};
    // The argument array and its strings share one block, so they are copied before the single
    // LocalFree.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::string WideToUtf8(const wchar_t* text)
{
    if (text == nullptr)
        return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator: 0 is a failure, 1 an empty text. For "né" it is 4, leaving 3
    // bytes of text.
    if (size <= 1)
        return {};
    std::string utf8(static_cast<size_t>(size - 1), '\0');
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                                static_cast<int>(std::wcslen(text)), utf8.data(), size - 1,
                                                nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A truncated path gives a length equal to the buffer size, so the buffer doubles from 260
        // to 520 and so on until the path fits.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}
