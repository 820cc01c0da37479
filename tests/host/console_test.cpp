// The console that the program opens for itself under a debugger. The stand-in's
// console is a file here; each case runs in a child process, since it reopens
// the standard streams.
#include <windows.h>

#include <winapi/bridge.h>

#include <QFile>
#include <QDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>

#include "utils.h"

namespace {

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AttachDebugConsoleDeathTest, SendsStandardOutputAndErrorToTheNewConsole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from its start: the path must be the same there.
    const QString console = QDir::temp().filePath(QStringLiteral("velnor_console_test.txt"));
    QFile::remove(console);
    EXPECT_EXIT(
        {
            winapi::SetConsoleDevice(console.toStdString());
            AttachDebugConsole();
            std::printf("printf line\n");
            std::cout << "cout line" << std::endl;
            std::fprintf(stderr, "stderr line\n");
            std::cerr << "cerr line" << std::endl;
            std::fflush(nullptr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    const QByteArray text = Contents(console);
    for (const char* line : {"printf line\n", "cout line\n", "stderr line\n", "cerr line\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in:\n" << text.toStdString();
    QFile::remove(console);
}

TEST(AttachDebugConsoleDeathTest, WithoutAConsoleTheStreamsStayAsTheyAre)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            winapi::SetConsoleDevice(std::string());
            AttachDebugConsole();
            std::fprintf(stderr, "still here\n");
            std::fflush(nullptr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "still here");
}
