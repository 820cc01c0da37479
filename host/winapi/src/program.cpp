/*
 * Captures the full command line before QApplication can strip Qt's own options from argv, runs
 * win_main, then flushes deferred deletions while the application still exists.
 */
#include "winapi/program.h"

#include "winapi/bridge.h"

#include <QApplication>

namespace winapi {

int RunProgram(int argc, char** argv, WinMainFunction win_main)
{
    SetCommandLine(CommandLineFromArguments(argc, argv));
    int qt_argc = argc;
    QApplication application(qt_argc, argv);
    const int code = win_main(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

} // namespace winapi
