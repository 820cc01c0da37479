// GoogleTest entry point shared by every test program: one QApplication on the
// offscreen platform (unless the environment chose another), so widget tests
// and coroutine tests both have a Qt event loop.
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
    const int status = RUN_ALL_TESTS();
    // Objects a test left to deleteLater() go now, while the threads they talk
    // to (e.g. the network's) still run, not half-way through the application's
    // own teardown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return status;
}
