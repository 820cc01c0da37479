/*
 * Starts the program: sets up console and COM, creates the window that hosts the engine, and pumps
 * messages until the window's end posts a quit message.
 */
#include <windows.h>

#include <objbase.h>

#include <cstdlib>

#include "nimbel_project.h"
#include "nimbel_window.h"
#include "utils.h"

namespace {

// The data folder beside the program, wherever the program is started from.
std::wstring DataFolder()
{
    const std::wstring folder = ProgramFolder();
    // Without a program folder, the path is relative to the current directory.
    return folder.empty() ? std::wstring(L"data") : folder + L"\\data";
}

} // namespace

int APIENTRY wWinMain(_In_ HINSTANCE instance, _In_opt_ HINSTANCE prev_instance, _In_ wchar_t* command_line,
                      _In_ int show_command)
{
    // Uses the parent's console if there is one; otherwise opens one only under a debugger.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        AttachDebugConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    NimbelProject project(DataFolder());
    project.set_arguments(CommandLineArgumentsUtf8());

    NimbelWindow window(project);
    const Win32Window::Point origin{10, 10};
    const Win32Window::Size size{1280, 720};
    if (!window.Create(L"velnor", origin, size))
        return EXIT_FAILURE;
    window.SetQuitWhenClosed(true);

    ::MSG msg;
    // GetMessageW returns 0 for WM_QUIT, which ends the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }

    ::CoUninitialize();
    return EXIT_SUCCESS;
}
