// The whole program, started as a process: exit codes, the window's placement
// at 96 and 144 dpi, the theme value, the arguments and the order of start-up,
// read from the trace of the Windows API stand-in.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "test_paths.h"

namespace {

// One run of the program and what it must leave behind. Entries of "present" are compared as whole
// trace lines, arguments included, while "absent" holds bare call names that match whatever their
// arguments are. For "errors" an empty string demands silence, which differs from nullptr.
struct Scenario {
    const char* name;
    const char* program;            // folder of the program, relative to the test program's
    QStringList arguments;
    const char* screens;            // offscreen configuration (relative to the test program's),
                                    // nullptr: one standard screen
    const char* theme;              // the "AppsUseLightTheme" line, nullptr: no such value
    int exit_code;
    const char* errors;             // exact standard error, nullptr: not checked
    std::vector<std::string> present;   // trace lines, in this order
    std::vector<std::string> absent;    // trace names that must not appear
};

// The defaults stand for a run that gave no result: -1 remains when the folder could not be made
// or the program did not start or finish in time. No scenario expects a negative code, so such a
// run fails its check.
struct ProgramRun {
    int exit_code = -1;
    std::string errors;
    std::vector<std::string> trace;
};

// Runs the program in a temporary folder of its own, with a registry file and a trace file there,
// and waits for it to end. The folder goes away on return, so the trace is read into the result
// first.
ProgramRun Start(const Scenario& s)
{
    QTemporaryDir dir;
    ProgramRun run;
    if (!dir.isValid())
        return run;
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    const QString registry = dir.filePath(QStringLiteral("registry.reg"));
    QFile reg(registry);
    if (reg.open(QIODevice::WriteOnly)) {
        // The key is written in every case and the value only when the scenario has one, so a null
        // theme means a key without the value.
        reg.write("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n");
        if (s.theme)
            reg.write(s.theme);
        reg.close();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform needs no display; the configuration file, where given, describes its
    // screens and their density.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               s.screens ? QStringLiteral("offscreen:configfile=%1").arg(velnor::test::besideProgram(s.screens))
                         : QStringLiteral("offscreen"));
    // Keeps the runtime files of this run apart from those of the user's session and of other
    // runs.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("WINAPI_TRACE_FILE"), trace);
    env.insert(QStringLiteral("WINAPI_REGISTRY_FILE"), registry);
    // Makes the test application close the window once it is visible. Otherwise the program would
    // run on until the timeout below.
    env.insert(QStringLiteral("NIMBEL_TEST_APP_CLOSE_WHEN_SHOWN"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    // The arguments go as a list without a shell in between, so blanks and empty arguments arrive
    // as they are.
    process.start(velnor::test::besideProgram(s.program) + QStringLiteral("/velnor"), s.arguments);
    // After a timeout the process is killed, and the second wait lets it end before the QProcess
    // object and the folder go.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // exitCode() has a meaning only after a normal exit; a crash becomes -2, which tells it from
    // the -1 of a run that did not finish.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.errors = process.readAllStandardError().toStdString();
    // Without a trace file the list stays empty, and the first expected line is then reported
    // missing. The split leaves an empty piece after the last line break, which is dropped.
    QFile file(trace);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                run.trace.push_back(line.toStdString());
    return run;
}

// A line matches when it is the name alone or the name followed by a blank. The blank keeps a
// longer name that merely starts the same from matching: "ShowWindow" finds "ShowWindow 1" but not
// "ShowWindowX 1". Searching from position 0 with rfind tests the start of the line only.
bool HasName(const std::vector<std::string>& trace, const std::string& name)
{
    for (const std::string& line : trace)
        if (line == name || line.rfind(name + " ", 0) == 0)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

} // namespace

TEST(Program, Scenarios)
{
    const char* dense = SOURCE_DIR "/dense_screen.json";
    const std::string standard_window = "CreateWindowExW NIMBEL_RUNNER_WIN32_WINDOW \"velnor\" 0xcf0000 10 10 1280 720";
    // At 144 dpi the factor is 144 / 96 = 1.5, so 10, 1280 and 720 become 15, 1920 and 1080. A
    // theme value of 0 must set the title bar attribute to 1 (dark), and 1 must set it to 0. The
    // trace gives the arguments as a count and then in hexadecimal UTF-8, with "-" for an empty
    // one: 612062 is "a b". In the failing case the window itself is still created, but the
    // program leaves with 1 before any plug-in is registered.
    const Scenario scenarios[] = {
        {"closing exits with 0", PROGRAM_DIR, {}, nullptr, nullptr, 0, "",
         {"CoInitializeEx 2", standard_window, "NimbelDesktopEngineCreate 0", "NimbelFrameDrawn", "ShowWindow 1",
          "NimbelDesktopViewControllerDestroy", "PostQuitMessage 0", "CoUninitialize"},
         {"DwmSetWindowAttribute", "AllocConsole"}},
        {"144 dpi", PROGRAM_DIR, {}, dense, nullptr, 0, nullptr,
         {"MonitorFromPoint 10 10 2",
          "CreateWindowExW NIMBEL_RUNNER_WIN32_WINDOW \"velnor\" 0xcf0000 15 15 1920 1080",
          "NimbelDesktopViewControllerCreate 1920 1080", "ShowWindow 1"},
         {}},
        {"dark theme", PROGRAM_DIR, {}, nullptr, "\"AppsUseLightTheme\"=dword:00000000\n", 0, nullptr,
         {standard_window, "DwmSetWindowAttribute 20 1", "ShowWindow 1"}, {}},
        {"light theme", PROGRAM_DIR, {}, nullptr, "\"AppsUseLightTheme\"=dword:00000001\n", 0, nullptr,
         {standard_window, "DwmSetWindowAttribute 20 0", "ShowWindow 1"}, {}},
        {"arguments in UTF-8", PROGRAM_DIR, {QStringLiteral("h\u00e9llo"), QString(), QStringLiteral("a b")}, nullptr,
         nullptr, 0, nullptr, {"NimbelDesktopEngineCreate 3 68c3a96c6c6f - 612062"}, {}},
        {"failing view controller", FAILING_PROGRAM_DIR, {}, nullptr, nullptr, 1,
         "Failed to create view controller.\n", {standard_window, "NimbelDesktopEngineCreate 0"},
         {"ShowWindow", "NimbelDesktopEngineGetPluginRegistrar", "CoUninitialize", "PostQuitMessage"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const ProgramRun run = Start(s);
        EXPECT_EQ(run.exit_code, s.exit_code);
        if (s.errors) {
            EXPECT_EQ(run.errors, s.errors);
        }
        // Each search starts behind the previous match, so the expected lines must appear in this
        // order, though others may lie between them. A match at index 7 makes the next search
        // begin at 8.
        size_t from = 0;
        for (const std::string& expected : s.present) {
            size_t i = from;
            while (i < run.trace.size() && run.trace[i] != expected)
                ++i;
            EXPECT_LT(i, run.trace.size()) << "missing or out of order: " << expected << "\n" << Joined(run.trace);
            // After a miss the position stays, so the remaining lines are still looked for and one
            // gap does not make them all fail.
            if (i < run.trace.size())
                from = i + 1;
        }
        for (const std::string& name : s.absent)
            EXPECT_FALSE(HasName(run.trace, name)) << name;
    }
}
