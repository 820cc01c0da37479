// The top-level window on the Windows API stand-in. The test screens:
// "standard" (96 dpi) from (0,0) and "dense" (144 dpi) from x = 1920.
#include <windows.h>

#include <winapi/bridge.h>
#include <winapi/trace.h>

#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "wait_for.h"
#include "win32_window.h"

namespace {

// Lets a test decide the outcome of the creation hook and count the calls of the destruction hook.
// create_result must be set before Create, which fails when OnCreate returns false.
class ProbeWindow : public Win32Window {
public:
    bool create_result = true;
    int destroys = 0;

protected:
    bool OnCreate() override { return create_result; }
    void OnDestroy() override { ++destroys; }
};

// GetWindowRect answers in physical pixels with right and bottom just outside the window, so the
// differences are the width and height: 10 to 1290 is 1280 wide.
QRect WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The query succeeds only while the class is registered; what it writes to "info" is not used.
bool ClassRegistered()
{
    WNDCLASSW info;
    return GetClassInfoW(nullptr, L"NIMBEL_RUNNER_WIN32_WINDOW", &info);
}

// Dispatches every queued message, and those they post in turn; returns the
// exit code of a quit message among them, or -1.
int DrainQueue()
{
    int quit = -1;
    // A pass that dispatched something may have caused new messages, so another follows. The loop
    // ends after a pass that met nothing but its own marker.
    for (bool dispatched = true; dispatched;) {
        dispatched = false;
        // The marker ends the pass: without it GetMessageW would block on an empty queue.
        PostMessageW(nullptr, WM_USER, 0, 0);
        MSG msg;
        for (;;) {
            // Zero means the quit message. Its code is kept and reading goes on, since the marker
            // of this pass is still to come.
            if (!GetMessageW(&msg, nullptr, 0, 0)) {
                quit = int(msg.wParam);
                continue;
            }
            // Only a WM_USER without a window is the marker; one addressed to a window is
            // dispatched like the rest.
            if (msg.message == WM_USER && !msg.hwnd)
                break;
            DispatchMessageW(&msg);
            dispatched = true;
        }
    }
    return quit;
}

// Gives each test a registry file path of its own in a temporary folder. The file does not exist
// until WriteTheme makes it, so a test that writes no theme runs without the value.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        registry_ = dir_.filePath(QStringLiteral("registry.reg"));
        winapi::SetRegistryFile(registry_);
    }
    void TearDown() override
    {
        // Lets go of the file before the folder is deleted, then empties the queue so that a
        // leftover message, a quit message above all, does not reach the next test.
        winapi::SetRegistryFile(QString());
        DrainQueue();
    }

    // Replaces the whole file, so no value of an earlier call survives. An empty line leaves the
    // key without any value.
    void WriteTheme(const char* value_line)
    {
        QFile f(registry_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n");
        f.write(value_line);
        f.write("\n");
    }

    // Reads the attribute that the window sets for its title bar: 1 is dark, 0 is light, and no
    // value means that it was not set.
    std::optional<DWORD> DarkMode(const Win32Window& window)
    {
        return winapi::WindowAttribute(window.GetHandle(), 20);
    }

    QTemporaryDir dir_;
    QString registry_;
};

} // namespace

TEST_F(Win32WindowTest, ScalesOriginAndSizeByTheDensityOfTheMonitorAtTheOrigin)
{
    struct Case {
        Win32Window::Point origin;
        Win32Window::Size size;
        QRect physical;
        QRect logical;
    };
    // The unscaled origin picks the monitor, and its density scales origin and size. For (2000,
    // 10) that is the dense screen: 2000 x 1.5 = 3000 and 10 x 1.5 = 15. Back in logical pixels,
    // counted from the screen's edge at 1920, x is 1920 + (3000 - 1920) / 1.5 = 2640. The
    // truncated 499 still reads as 333, since 499 / 1.5 is 332.67 and gets rounded.
    const Case cases[] = {
        {{10, 10}, {1280, 720}, QRect(10, 10, 1280, 720), QRect(10, 10, 1280, 720)},
        {{2000, 10}, {1280, 720}, QRect(3000, 15, 1920, 1080), QRect(2640, 10, 1280, 720)},
        // Products are truncated toward zero: 333 x 1.5 = 499.5 -> 499.
        {{2000, 100}, {333, 201}, QRect(3000, 150, 499, 301), QRect(2640, 100, 333, 201)},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so exactly one creation call is expected in it.
        winapi::trace::Recorder trace;
        ProbeWindow window;
        ASSERT_TRUE(window.Create(L"velnor", c.origin, c.size));
        const auto created = trace.Calls("CreateWindowExW");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].args, "NIMBEL_RUNNER_WIN32_WINDOW \"velnor\" 0xcf0000 "
                                       + std::to_string(c.physical.x()) + " " + std::to_string(c.physical.y())
                                       + " " + std::to_string(c.physical.width()) + " "
                                       + std::to_string(c.physical.height()));
        // The same window is checked in both systems: physical pixels through the Windows calls,
        // logical ones through its Qt widget.
        EXPECT_EQ(WindowRect(window.GetHandle()), c.physical);
        EXPECT_EQ(winapi::WidgetOf(window.GetHandle())->geometry(), c.logical);
        EXPECT_EQ(winapi::WidgetOf(window.GetHandle())->windowTitle(), QStringLiteral("velnor"));
    }
}

TEST_F(Win32WindowTest, StartsHiddenAndShowReportsTheFormerVisibility)
{
    ProbeWindow window;
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {640, 480}));
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
    // Show returns whether the window was visible before the call, not whether it succeeded: false
    // the first time, true the second.
    EXPECT_FALSE(window.Show());
    EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
    EXPECT_TRUE(window.Show());
}

TEST_F(Win32WindowTest, AFailingCreationHookFailsCreate)
{
    ProbeWindow window;
    window.create_result = false;
    EXPECT_FALSE(window.Create(L"velnor", {10, 10}, {640, 480}));
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
}

TEST_F(Win32WindowTest, TitleBarFollowsTheThemeValue)
{
    struct Case {
        const char* name;
        const char* value_line;   // nullptr: no registry file at all
        std::optional<DWORD> dark;
    };
    // Only a number under the exact name counts: 0 is dark and any other number light. The text
    // "0", another name or no file leaves the attribute unset, which is not the same as light.
    const Case cases[] = {
        {"dark", "\"AppsUseLightTheme\"=dword:00000000", 1},
        {"light", "\"AppsUseLightTheme\"=dword:00000001", 0},
        {"any other value is light", "\"AppsUseLightTheme\"=dword:00000002", 0},
        {"value missing", "\"SystemUsesLightTheme\"=dword:00000000", std::nullopt},
        {"value of another type", "\"AppsUseLightTheme\"=\"0\"", std::nullopt},
        {"no registry", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // Removes the file of the previous row, so the row without a registry really has none.
        QFile::remove(registry_);
        if (c.value_line)
            WriteTheme(c.value_line);
        // Created after the file is written, because this test looks at the theme read during
        // creation.
        ProbeWindow window;
        ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {640, 480}));
        EXPECT_EQ(DarkMode(window), c.dark) << c.name;
    }
}

TEST_F(Win32WindowTest, TitleBarFollowsAChangeOfTheThemeWhileRunning)
{
    WriteTheme("\"AppsUseLightTheme\"=dword:00000000");
    ProbeWindow window;
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {640, 480}));
    ASSERT_EQ(DarkMode(window), 1u);

    WriteTheme("\"AppsUseLightTheme\"=dword:00000001");
    // No message is sent here: the window has to notice the changed file by itself, which takes
    // turns of the event loop, so the test waits.
    EXPECT_TRUE(WaitFor([&] { return DarkMode(window) == 0u; }));

    WriteTheme("\"AppsUseLightTheme\"=dword:00000000");
    EXPECT_TRUE(WaitFor([&] { return DarkMode(window) == 1u; }));

    // A value that goes missing changes nothing.
    WriteTheme("");
    // Sent directly, the message makes the window look at the theme before the call returns. That
    // nothing changed can then be checked at once.
    SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(DarkMode(window), 1u);
}

TEST_F(Win32WindowTest, EmbeddedChildFillsTheClientAreaThroughResizes)
{
    struct Case {
        Win32Window::Point origin;
        QSize resize_to;   // logical pixels
    };
    // Odd sizes on the dense screen give fractions of physical pixels, 801 x 1.5 = 1201.5, and the
    // child must still match the client area exactly after rounding.
    for (const Case& c : {Case{{10, 10}, QSize(800, 600)}, Case{{10, 10}, QSize(321, 123)},
                          Case{{2000, 10}, QSize(801, 599)}, Case{{2000, 10}, QSize(1500, 977)}}) {
        ProbeWindow window;
        ASSERT_TRUE(window.Create(L"velnor", c.origin, {1280, 720}));
        auto* child = new QWidget;
        // Embedding makes the top-level widget the child's parent, and a Qt parent deletes its
        // children, so the test does not delete the child.
        window.EmbedChildWindow(winapi::AdoptChildWidget(child));
        QWidget* top = winapi::WidgetOf(window.GetHandle());
        EXPECT_EQ(child->parentWidget(), top);
        EXPECT_EQ(child->geometry(), top->rect());
        window.Show();
        top->resize(c.resize_to);
        EXPECT_TRUE(WaitFor([&] { return child->geometry() == top->rect(); }))
            << c.resize_to.width() << "x" << c.resize_to.height() << " child " << child->width() << "x"
            << child->height();
        EXPECT_TRUE(child->isVisible());
    }
}

TEST_F(Win32WindowTest, ActivationGivesTheChildTheFocus)
{
    ProbeWindow window;
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {640, 480}));
    QWidget* top = winapi::WidgetOf(window.GetHandle());
    auto* child = new QWidget;
    child->setFocusPolicy(Qt::StrongFocus);
    window.EmbedChildWindow(winapi::AdoptChildWidget(child));
    // A sibling takes the focus first. The later check then proves that the activation moved it,
    // and not that the child had it from the start.
    auto* other = new QWidget(top);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setFocus();
    ASSERT_EQ(top->focusWidget(), other);

    SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(top->focusWidget(), child);

    // A field inside the child that had the focus keeps it through every
    // activation (a file dialog closing, the window shown): the keys go on
    // reaching the field that shows the caret.
    window.Show();
    // Here the focus is already inside the child. Putting it on the child itself at each
    // activation would take it from the field, and typed keys would be lost.
    auto* field = new QLineEdit(child);
    field->show();
    field->setFocus();
    ASSERT_EQ(top->focusWidget(), field);
    // Deactivation comes first, then activation, as when a dialog opens over the window and closes
    // again.
    for (const WPARAM state : {WPARAM(WA_INACTIVE), WPARAM(WA_ACTIVE)}) {
        SendMessageW(window.GetHandle(), WM_ACTIVATE, state, 0);
        EXPECT_EQ(top->focusWidget(), field);
    }
}

TEST_F(Win32WindowTest, ADensityChangeMovesTheWindowToTheSuggestedRectangle)
{
    ProbeWindow window;
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {1280, 720}));
    // Physical pixels: the size is 1280 x 720 times 1.5, and x = 3000 lies on the dense screen.
    RECT suggested{3000, 150, 3000 + 1920, 150 + 1080};
    // The low and high words of wParam both carry the new density. lParam points at a local
    // rectangle, which is sound because SendMessageW returns only after the message was handled.
    SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(WindowRect(window.GetHandle()), QRect(3000, 150, 1920, 1080));
    EXPECT_EQ(winapi::ScreenOf(MonitorFromWindow(window.GetHandle(), MONITOR_DEFAULTTONULL))->name(),
              QStringLiteral("dense"));
}

TEST_F(Win32WindowTest, MovingToAMonitorOfAnotherDensityAsksForTheSuggestedRectangle)
{
    ProbeWindow window;
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {640, 480}));
    window.Show();
    // Started after Show, so the first SetWindowPos in the record comes from the move below.
    winapi::trace::Recorder trace;
    QWidget* top = winapi::WidgetOf(window.GetHandle());
    top->move(2400, 40);
    ASSERT_TRUE(WaitFor([&] { return trace.Count("SetWindowPos") > 0; }));
    // The suggested rectangle keeps the window's place and logical size at 144 dpi
    // (the dense screen starts at x = 1920 in both coordinate systems).
    const QRect at = top->geometry();
    const std::string expected = std::to_string(1920 + (at.x() - 1920) * 3 / 2) + " "
                                 + std::to_string(at.y() * 3 / 2) + " 960 720 0x14";
    EXPECT_EQ(trace.Calls("SetWindowPos")[0].args, expected);
    // The logical size stays the same while the physical size grows by half.
    EXPECT_EQ(top->size(), QSize(640, 480));
    EXPECT_EQ(WindowRect(window.GetHandle()).size(), QSize(960, 720));
}

TEST_F(Win32WindowTest, ClosingPostsTheQuitMessageOnlyWhenAsked)
{
    for (bool quit : {true, false}) {
        ProbeWindow window;
        ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {640, 480}));
        window.SetQuitWhenClosed(quit);
        window.Show();
        // The hook may have run before the close, so only the increase counts: closing must add
        // exactly one call.
        const int destroys_before = window.destroys;
        winapi::WidgetOf(window.GetHandle())->close();   // the close button
        // DrainQueue gives 0 for the posted exit code and -1 when no quit message came. It also
        // delivers the messages of the close before the handle is checked.
        EXPECT_EQ(DrainQueue(), quit ? 0 : -1) << quit;
        EXPECT_EQ(window.GetHandle(), nullptr);
        EXPECT_EQ(window.destroys, destroys_before + 1);
    }
}

TEST_F(Win32WindowTest, TheClassIsUnregisteredWhenTheLastWindowObjectGoes)
{
    // Both windows share one window class, whose registration depends on the living objects and
    // not on the open windows.
    auto first = std::make_unique<ProbeWindow>();
    auto second = std::make_unique<ProbeWindow>();
    ASSERT_TRUE(first->Create(L"velnor", {10, 10}, {640, 480}));
    ASSERT_TRUE(second->Create(L"velnor", {10, 10}, {640, 480}));
    EXPECT_TRUE(ClassRegistered());

    // A closed window leaves the class registered while its object lives.
    DestroyWindow(first->GetHandle());
    EXPECT_TRUE(ClassRegistered());
    first.reset();
    EXPECT_TRUE(ClassRegistered());
    second.reset();
    EXPECT_FALSE(ClassRegistered());

    // Counts from here on, so the single RegisterClassW shows that a window made after the class
    // was dropped registers it again.
    winapi::trace::Recorder trace;
    ProbeWindow again;
    ASSERT_TRUE(again.Create(L"velnor", {10, 10}, {640, 480}));
    EXPECT_EQ(trace.Count("RegisterClassW"), 1);
    EXPECT_TRUE(ClassRegistered());
}
