// GoogleTest entry point shared by every test program: one QApplication on the
// offscreen platform (unless the environment chose another), so widget tests
// and coroutine tests both have a Qt event loop.
#include "common/network.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Requests still pending end now, while the application is whole.
    velnor::closeNetwork();
    return result;
}
