// Types with the X test extension (xdotool) where a user types: right after
// the program's window first appears, and right after a file dialog over it
// closes; the field that shows the caret must receive every key. Prints what
// the field holds after each step; exits with 0 when nothing was lost.
// Run by keyboard_focus_test.py on a display of its own, with and without a
// window manager.
#include "win32_window.h"

#include <winapi/bridge.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Types at once, without giving the program's event loop a turn first.
void type(const QString& text)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                 QStringLiteral("15"), text});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    Win32Window window;
    if (!window.Create(L"velnor", {10, 10}, {640, 480}))
        return 2;
    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("field"));
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(field);
    layout->addStretch(1);
    window.EmbedChildWindow(winapi::AdoptChildWidget(content));
    field->setFocus();
    window.Show();
    QWidget* top = winapi::WidgetOf(window.GetHandle());
    // The user sees the window, then types.
    if (!top || !waitUntil([top] { return top->windowHandle() && top->windowHandle()->isExposed(); }, 5000))
        return 2;
    type(QStringLiteral("first"));
    waitUntil([field] { return field->text().size() >= 5; }, 1500);
    std::printf("after the window appeared: %s\n", qPrintable(field->text()));
    const bool first = field->text() == QLatin1String("first");

    // A file dialog over the window; the user closes it and types at once.
    field->setFocus();
    auto* dialog = new QFileDialog(top);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    if (!waitUntil([dialog] { return dialog->isActiveWindow(); }, 5000))
        std::printf("the dialog never became active\n");
    dialog->reject();
    waitUntil([] { return false; }, 100);
    type(QStringLiteral("second"));
    waitUntil([field] { return field->text().size() >= 11; }, 1500);
    std::printf("after the file dialog closed: %s\n", qPrintable(field->text()));
    const bool second = field->text() == QLatin1String("firstsecond");
    return first && second ? 0 : 1;
}
