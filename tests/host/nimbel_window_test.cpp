// The window that hosts the engine, with the real engine, the real plug-ins and
// the test application (PROGRAM_DIR/data/app.so).
#include <windows.h>

#include <nimbel/services.h>
#include <winapi/bridge.h>
#include <winapi/trace.h>

#include <QDirIterator>
#include <QFontDatabase>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "nimbel_window.h"
#include "wait_for.h"
#include "test_paths.h"

namespace {

// Points the project at the data folder beside the test program, where the test application lies,
// so that a window made from it runs the real engine. The arguments are taken by value and moved
// on; with none given the application receives an empty list.
NimbelProject TestProject(std::vector<std::string> arguments = {})
{
    NimbelProject project(winapi::ToWide(velnor::test::besideProgram(PROGRAM_DIR "/data")));
    project.set_arguments(std::move(arguments));
    return project;
}

// Finds the engine's view by its object name among the descendants of the top-level widget. The
// result is null without a widget or without a view in it; the tests use the result unchecked, so
// they ask only after waiting for the window to be visible.
QWidget* ViewOf(const Win32Window& window)
{
    QWidget* top = winapi::WidgetOf(window.GetHandle());
    return top ? top->findChild<QWidget*>(QStringLiteral("nimbel_view")) : nullptr;
}

bool Visible(const Win32Window& window)
{
    return IsWindowVisible(window.GetHandle());
}

// Dispatches messages until GetMessageW returns 0 for the quit message, whose wParam is the code
// given to PostQuitMessage. It blocks until then, so the caller must have set off a close
// beforehand.
int RunLoopUntilQuit()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

// Compared whole with the trace, so a missing, doubled or swapped plug-in fails the test. The last
// entry also marks the end of registration.
const std::vector<std::string> kRegistrationOrder = {
    "CloudFirestorePlugin", "FileSelectorPlugin",     "CloudAuthPlugin",   "CloudCorePlugin",
    "CloudStoragePlugin",   "SecureStoragePlugin",    "VideoSurfacePlugin", "PermissionsPlugin",
    "ScreenBrightnessPlugin", "DisplayInfoPlugin",    "UrlLauncherPlugin", "VideoPlayerPlugin",
    "WebViewPlugin",        "WindowManagerPlugin",
};

} // namespace

TEST(NimbelWindow, ShowsItselfOnlyAfterTheFirstFrameAndOnlyOnce)
{
    // The recorder stands before the window so that the calls made during creation are in its
    // record.
    winapi::trace::Recorder trace;
    NimbelWindow window(TestProject());
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {1280, 720}));
    EXPECT_FALSE(Visible(window));
    EXPECT_EQ(trace.Count("ShowWindow"), 0);

    ASSERT_TRUE(WaitFor([&] { return Visible(window); }));
    // Later frames get 200 ms to arrive; showing the window again on one of them would raise the
    // count to 2.
    ProcessEventsFor(200);
    EXPECT_EQ(trace.Count("ShowWindow"), 1);
    // With the next comparison this fixes the chain: application start, first frame, then the
    // window is shown.
    EXPECT_LT(trace.IndexOf("NimbelFrameDrawn"), trace.IndexOf("ShowWindow"));
    EXPECT_LT(trace.IndexOf("NimbelAppStart"), trace.IndexOf("NimbelFrameDrawn"));
}

TEST(NimbelWindow, RegistersThePluginsInOrderBeforeEmbeddingTheViewAndBeforeTheApplicationStarts)
{
    winapi::trace::Recorder trace;
    NimbelWindow window(TestProject());
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {1280, 720}));
    ASSERT_TRUE(WaitFor([&] { return Visible(window); }));

    // The argument text of each registrar call is the plug-in's name, so the calls in sequence
    // give the registration order.
    std::vector<std::string> registered;
    for (const auto& call : trace.Calls("NimbelDesktopEngineGetPluginRegistrar"))
        registered.push_back(call.args);
    EXPECT_EQ(registered, kRegistrationOrder);
    // The second argument picks the call for the last plug-in. As the order was checked just
    // above, the other registrations come before it, and one comparison with SetParent covers them
    // all.
    const int last = trace.IndexOf("NimbelDesktopEngineGetPluginRegistrar", kRegistrationOrder.back());
    EXPECT_LT(last, trace.IndexOf("SetParent"));
    EXPECT_LT(trace.IndexOf("SetParent"), trace.IndexOf("NimbelAppStart"));

    // The facilities with a native side; push messages, analytics, ads,
    // notifications and background work have no plug-in.
    const QStringList services = {"cloud_auth", "cloud_core", "cloud_firestore", "cloud_storage",
                                  "display_info", "file_selector", "permissions", "screen_brightness",
                                  "secure_storage", "url_launcher", "video_player", "video_surface",
                                  "web_view", "window_manager"};
    // The registry holds the names now, while the view's property holds what the application saw
    // when it started. Both must match: a service registered after the start would be missing from
    // the property alone.
    EXPECT_EQ(nimbel::ServiceRegistry::instance().names(), services);
    EXPECT_EQ(ViewOf(window)->property("services").toStringList(), services);
}

TEST(NimbelWindow, ArgumentsOfTheProjectReachTheApplication)
{
    // The bytes c3 a9 are UTF-8 for the accented letter expected below. The empty second argument
    // shows that empty ones are passed on and not dropped.
    NimbelWindow window(TestProject({"h\xc3\xa9llo", ""}));
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {1280, 720}));
    ASSERT_TRUE(WaitFor([&] { return Visible(window); }));
    EXPECT_EQ(ViewOf(window)->property("arguments").toStringList(), QStringList({QStringLiteral("h\u00e9llo"), QString()}));
}

TEST(NimbelWindow, TheViewFillsTheClientAreaAndKeepsFillingItWhenResized)
{
    NimbelWindow window(TestProject());
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {1280, 720}));
    ASSERT_TRUE(WaitFor([&] { return Visible(window); }));
    QWidget* top = winapi::WidgetOf(window.GetHandle());
    QWidget* view = ViewOf(window);
    EXPECT_EQ(view->geometry(), top->rect());
    top->resize(700, 500);
    // The view follows the resize through the event loop, so its geometry is waited for.
    EXPECT_TRUE(WaitFor([&] { return view->geometry() == QRect(0, 0, 700, 500); }));
}

TEST(NimbelWindow, AFontChangeReachesTheEngine)
{
    NimbelWindow window(TestProject());
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {1280, 720}));
    ASSERT_TRUE(WaitFor([&] { return Visible(window); }));
    QWidget* view = ViewOf(window);
    // Started after the window is up, so reloads during start-up do not count.
    winapi::trace::Recorder trace;

    // SendMessageW returns only after the window has handled the message, so both counts can be
    // checked at once without waiting.
    SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(trace.Count("NimbelDesktopEngineReloadSystemFonts"), 1);
    EXPECT_EQ(view->property("font_changes").toInt(), 1);

    // A font installed while the program runs.
    QString font;
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        font = it.next();
    ASSERT_FALSE(font.isEmpty()) << "no font file to install";
    const int id = QFontDatabase::addApplicationFont(font);
    ASSERT_GE(id, 0);
    // The count stood at 1 after the message above; reaching 2 means the new font was noticed
    // without a message from the test. More than one notice for a single font is accepted.
    EXPECT_TRUE(WaitFor([&] { return view->property("font_changes").toInt() >= 2; }));
    QFontDatabase::removeApplicationFont(id);
}

TEST(NimbelWindow, ClosingDestroysTheEngineBeforeTheLoopEndsWithCodeZero)
{
    winapi::trace::Recorder trace;
    NimbelWindow window(TestProject());
    ASSERT_TRUE(window.Create(L"velnor", {10, 10}, {1280, 720}));
    window.SetQuitWhenClosed(true);
    ASSERT_TRUE(WaitFor([&] { return Visible(window); }));
    // A QPointer turns null when its widget is deleted, which lets the test see the view's end; a
    // plain pointer would dangle after the close.
    QPointer<QWidget> view = ViewOf(window);

    winapi::WidgetOf(window.GetHandle())->close();
    EXPECT_EQ(RunLoopUntilQuit(), 0);
    EXPECT_TRUE(view.isNull());
    // The "0" selects the quit call by its argument, the exit code.
    EXPECT_LT(trace.IndexOf("NimbelDesktopViewControllerDestroy"), trace.IndexOf("PostQuitMessage", "0"));
    EXPECT_TRUE(nimbel::ServiceRegistry::instance().names().isEmpty());
}

TEST(NimbelWindow, AViewControllerThatCannotBeCreatedFailsCreationAndNeverShows)
{
    // The temporary folder has no "data" inside, so the engine finds nothing to load and no view
    // controller comes about.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    winapi::trace::Recorder trace;
    NimbelWindow window(NimbelProject(winapi::ToWide(empty.path() + QStringLiteral("/data"))));
    testing::internal::CaptureStderr();
    const bool created = window.Create(L"velnor", {10, 10}, {1280, 720});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(created);
    EXPECT_EQ(errors, "Failed to create view controller.\n");
    // Gives a late frame or callback the time to show the window, if one were still pending.
    ProcessEventsFor(200);
    EXPECT_EQ(trace.Count("ShowWindow"), 0);
    EXPECT_FALSE(Visible(window));
}
