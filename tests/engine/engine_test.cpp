// The engine's C interface, driven as the host drives it, with the test
// application library.
#include <nimbel/nimbel_windows.h>
#include <nimbel/registrar.h>
#include <nimbel/services.h>

#include <winapi/bridge.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "wait_for.h"
#include "test_paths.h"

namespace {

std::wstring Wide(const QString& text)
{
    return winapi::ToWide(text);
}

const std::wstring kTestApp = Wide(velnor::test::besideProgram(NIMBEL_TEST_APP));

// Fills the properties struct as a host would and returns the new engine, or null if creation
// fails. The asset and ICU paths are relative and use backslashes, as on Windows.
NimbelDesktopEngineRef CreateEngine(const std::wstring& library, const char* entry = nullptr,
                                    const std::vector<std::string>& arguments = {})
{
    // Holds pointers into the caller's strings, not copies. These pointers and the local path
    // strings below are valid only for the duration of the create call.
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    const std::wstring assets = L"data\\nimbel_assets";
    const std::wstring icu = L"data\\icudtl.dat";
    NimbelDesktopEngineProperties properties{};
    properties.assets_path = assets.c_str();
    properties.icu_data_path = icu.c_str();
    properties.app_library_path = library.c_str();
    properties.entry_point = entry;
    properties.entry_point_argc = int(argv.size());
    // With no arguments the engine gets a null pointer together with a count of 0.
    properties.entry_point_argv = argv.empty() ? nullptr : argv.data();
    return NimbelDesktopEngineCreate(&properties);
}

// Lets a unique_ptr destroy the controller through the C interface, also when a failed assertion
// leaves a test early.
struct ControllerDeleter {
    void operator()(NimbelDesktopViewControllerState* c) const { NimbelDesktopViewControllerDestroy(c); }
};
using Controller = std::unique_ptr<NimbelDesktopViewControllerState, ControllerDeleter>;

// Creates an engine for the test application and a view controller of 800 by 600 on top of it.
// From then on the tests destroy only the controller, never the engine separately. The result is
// empty if the engine could not be created, so callers assert on it first.
Controller CreateController(const char* entry = nullptr, const std::vector<std::string>& arguments = {})
{
    NimbelDesktopEngineRef engine = CreateEngine(kTestApp, entry, arguments);
    if (!engine)
        return nullptr;
    return Controller(NimbelDesktopViewControllerCreate(800, 600, engine));
}

// Goes from controller to view to window handle to the Qt widget behind it. The widget is not the
// caller's to delete: it goes away with the controller.
QWidget* ViewOf(const Controller& controller)
{
    return winapi::WidgetOf(NimbelDesktopViewGetHWND(NimbelDesktopViewControllerGetView(controller.get())));
}

// Reading a dynamic property that was never set gives an invalid variant, so this turns true once
// "entry" has been set on the view. A null view counts as not started.
bool Started(QWidget* view)
{
    return view && view->property("entry").isValid();
}

} // namespace

TEST(EngineCreate, FailsWithoutTheLibraryOrItsEntryPoint)
{
    struct Case {
        std::wstring library;
        const char* entry;
    };
    // No path, a path to a missing file, and a library that exists but lacks the requested entry
    // point: the last case shows that the symbol is looked up during creation and not at the first
    // run.
    const Case cases[] = {
        {L"", nullptr},
        {L"/nonexistent/folder/app.so", nullptr},
        {kTestApp, "no_such_entry"},
    };
    for (const Case& c : cases) {
        NimbelDesktopEngineRef engine = CreateEngine(c.library, c.entry);
        EXPECT_EQ(engine, nullptr) << winapi::ToQString(c.library.c_str()).toStdString() << " "
                                   << (c.entry ? c.entry : "(default)");
        // A failed expectation does not stop the loop, so an engine that was created after all is
        // released here.
        if (engine)
            NimbelDesktopEngineDestroy(engine);
    }
    EXPECT_EQ(NimbelDesktopViewControllerCreate(10, 10, nullptr), nullptr);
}

TEST(EngineCreate, AnEmptyEntryNameSelectsTheDefaultEntryPoint)
{
    struct Case {
        const char* entry;
        const char* expected;
    };
    // A null name and an empty one both select the default. The controller is destroyed at the end
    // of each pass, so the engines do not overlap.
    for (const Case& c : {Case{nullptr, "default"}, Case{"", "default"}, Case{"alternate_main", "alternate"}}) {
        Controller controller = CreateController(c.entry);
        ASSERT_TRUE(controller);
        QWidget* view = ViewOf(controller);
        ASSERT_TRUE(WaitFor([&] { return Started(view); }));
        EXPECT_EQ(view->property("entry").toString(), QString::fromLatin1(c.expected));
    }
}

TEST(EngineCreate, RelativePathsAreTakenFromTheProgramFolderNotTheCurrentOne)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The current folder belongs to the whole process, so it is remembered here to be put back for
    // the other tests.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // Builds the path as seen from the program folder and with backslashes. Taken from the
    // temporary folder it would lead nowhere, so creation succeeds only if the engine uses the
    // right base.
    const QString relative = QDir(QCoreApplication::applicationDirPath())
                                 .relativeFilePath(velnor::test::besideProgram(NIMBEL_TEST_APP))
                                 .replace(QLatin1Char('/'), QLatin1Char('\\'));
    NimbelDesktopEngineRef engine = CreateEngine(Wide(relative));
    // Restored before the assertion below, which would otherwise leave the function with the
    // process still in the temporary folder.
    QDir::setCurrent(previous);
    ASSERT_NE(engine, nullptr) << relative.toStdString();
    Controller controller(NimbelDesktopViewControllerCreate(100, 100, engine));
    QWidget* view = ViewOf(controller);
    ASSERT_TRUE(WaitFor([&] { return Started(view); }));
    // The assets path set in CreateEngine, data\nimbel_assets, must arrive absolute and with
    // forward slashes.
    EXPECT_EQ(view->property("assets").toString(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/data/nimbel_assets"));
}

TEST(Engine, ArgumentsReachTheApplicationAsTexts)
{
    // Covers the null argument array, UTF-8 text beyond ASCII, and an empty last argument that
    // must not be dropped.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"plain", "h\xc3\xa9llo w\xc3\xb6rld", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", ""},
    };
    for (const auto& arguments : cases) {
        Controller controller = CreateController(nullptr, arguments);
        ASSERT_TRUE(controller);
        QWidget* view = ViewOf(controller);
        ASSERT_TRUE(WaitFor([&] { return Started(view); }));
        QStringList expected;
        for (const std::string& a : arguments)
            expected.append(QString::fromStdString(a));
        EXPECT_EQ(view->property("arguments").toStringList(), expected);
    }
}

TEST(Engine, TheApplicationStartsFromTheEventLoopAfterTheViewIsCreated)
{
    Controller controller = CreateController();
    ASSERT_TRUE(controller);
    QWidget* view = ViewOf(controller);
    ASSERT_NE(view, nullptr);
    // The host registers its plug-ins between creating the view and returning to
    // the loop: the application must not have started yet.
    EXPECT_FALSE(Started(view));
    EXPECT_TRUE(WaitFor([&] { return Started(view); }));
}

// Follows one callback through its life: not called from within the redraw request, called from
// the event loop once there is content, and not called again for a later redraw.
TEST(Engine, FirstFrameCallbackRunsOnceAfterTheApplicationDrewWhileHidden)
{
    Controller controller = CreateController();
    ASSERT_TRUE(controller);
    QWidget* view = ViewOf(controller);
    // Values are copied at the moment of the callback, because by the time the test looks at them
    // the loop may have moved on.
    struct State {
        int calls = 0;
        bool had_content = false;
        bool posted_work_done = false;
        QWidget* view = nullptr;
    } state;
    state.view = view;
    // The C interface takes a plain function pointer, so the lambda captures nothing and gets its
    // state through the data pointer.
    NimbelDesktopEngineSetNextFrameCallback(
        NimbelDesktopViewControllerGetEngine(controller.get()),
        [](void* data) {
            auto* s = static_cast<State*>(data);
            ++s->calls;
            s->had_content = s->view->findChild<QWidget*>(QStringLiteral("content")) != nullptr;
            s->posted_work_done = s->view->property("posted_work").toBool();
        },
        &state);
    NimbelDesktopViewControllerForceRedraw(controller.get());
    // No events have been processed since the request, so a call by now would mean the callback
    // ran inside ForceRedraw.
    EXPECT_EQ(state.calls, 0);
    ASSERT_TRUE(WaitFor([&] { return state.calls > 0; }));
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(state.had_content);
    // What the entry point left for the loop runs after the frame, so the
    // window is up before the application goes on.
    EXPECT_FALSE(state.posted_work_done);
    EXPECT_TRUE(WaitFor([&] { return view->property("posted_work").toBool(); }));

    // A second redraw with the loop running gives a callback that was not cleared the chance to
    // run again; the count must stay at 1.
    NimbelDesktopViewControllerForceRedraw(controller.get());
    ProcessEventsFor(100);
    EXPECT_EQ(state.calls, 1);
}

TEST(Engine, FrameCallbackOfAVisibleViewFollowsItsPaint)
{
    Controller controller = CreateController();
    ASSERT_TRUE(controller);
    QWidget* view = ViewOf(controller);
    QWidget window;
    window.resize(400, 300);
    // Puts the view into a real window, as a host does, so that it can become visible and receive
    // paint events.
    view->setParent(&window);
    view->show();
    window.show();
    // Waits until the application has started and the view is visible, so that the callback set
    // below belongs to a later frame than the first ones.
    ASSERT_TRUE(WaitFor([&] { return Started(view) && view->isVisible(); }));
    int calls = 0;
    NimbelDesktopEngineSetNextFrameCallback(
        NimbelDesktopViewControllerGetEngine(controller.get()), [](void* data) { ++*static_cast<int*>(data); },
        &calls);
    NimbelDesktopViewControllerForceRedraw(controller.get());
    EXPECT_TRUE(WaitFor([&] { return calls == 1; }));
    // window is declared after controller and is therefore destroyed first. As its child, the view
    // would be deleted along with it, before the controller gets to destroy it.
    view->setParent(nullptr);
}

// An exception from the entry point must not reach the host or stop the frames: the callback still
// has to arrive.
TEST(Engine, AFailingEntryPointLeavesTheEngineDrawing)
{
    Controller controller = CreateController("throwing_main");
    ASSERT_TRUE(controller);
    int calls = 0;
    NimbelDesktopEngineSetNextFrameCallback(
        NimbelDesktopViewControllerGetEngine(controller.get()), [](void* data) { ++*static_cast<int*>(data); },
        &calls);
    NimbelDesktopViewControllerForceRedraw(controller.get());
    EXPECT_TRUE(WaitFor([&] { return calls == 1; }));
    // Confirms that the throwing entry point really ran; otherwise the test would also pass with
    // the default one.
    EXPECT_EQ(ViewOf(controller)->property("entry").toString(), QStringLiteral("throwing"));
}

TEST(Engine, FontReloadReachesTheApplicationWidgets)
{
    Controller controller = CreateController();
    ASSERT_TRUE(controller);
    QWidget* view = ViewOf(controller);
    ASSERT_TRUE(WaitFor([&] { return Started(view); }));
    // Two calls in a row must give two notices. The count is read without running the event loop,
    // so they have to be delivered directly and not be merged or queued.
    NimbelDesktopEngineReloadSystemFonts(NimbelDesktopViewControllerGetEngine(controller.get()));
    NimbelDesktopEngineReloadSystemFonts(NimbelDesktopViewControllerGetEngine(controller.get()));
    EXPECT_EQ(view->property("font_changes").toInt(), 2);
}

TEST(Engine, RegistrarsAreOnePerPluginName)
{
    Controller controller = CreateController();
    ASSERT_TRUE(controller);
    NimbelDesktopEngineRef engine = NimbelDesktopViewControllerGetEngine(controller.get());
    NimbelDesktopPluginRegistrarRef a = NimbelDesktopEngineGetPluginRegistrar(engine, "APlugin");
    NimbelDesktopPluginRegistrarRef b = NimbelDesktopEngineGetPluginRegistrar(engine, "BPlugin");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    // Asking again under the same name returns the same registrar, so repeated lookups do not
    // create a second one.
    EXPECT_EQ(a, NimbelDesktopEngineGetPluginRegistrar(engine, "APlugin"));
    // The C++ wrapper made from the C handle must lead back to the same plug-in name and to the
    // view of this controller.
    nimbel::PluginRegistrar* registrar = nimbel::PluginRegistrar::fromRef(a);
    EXPECT_EQ(registrar->pluginName(), QStringLiteral("APlugin"));
    EXPECT_EQ(registrar->view(), ViewOf(controller));
}

TEST(Engine, DestroyingTheControllerEndsTheApplicationAndItsServices)
{
    Controller controller = CreateController();
    ASSERT_TRUE(controller);
    // A QPointer becomes null when its object is destroyed, so these can be checked after the
    // reset, where raw pointers would dangle.
    QPointer<QWidget> view = ViewOf(controller);
    ASSERT_TRUE(WaitFor([&] { return Started(view); }));
    QPointer<QWidget> content = view->findChild<QWidget*>(QStringLiteral("content"));
    NimbelDesktopEngineRef engine = NimbelDesktopViewControllerGetEngine(controller.get());
    // Has no parent and is not deleted by the test: publishing it through the registrar ties its
    // life to the engine.
    QPointer<QObject> service = new QObject;
    nimbel::PluginRegistrar::fromRef(NimbelDesktopEngineGetPluginRegistrar(engine, "TestPlugin"))
        ->publish(QStringLiteral("engine_test_service"), service);
    // Shows that the service was registered at all, so that not finding it later means something.
    ASSERT_EQ(nimbel::ServiceRegistry::instance().find(QStringLiteral("engine_test_service")), service);

    // Everything must be gone when this returns. No events are processed before the checks, so
    // deletion left to the event loop would fail them.
    controller.reset();
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(service.isNull());
    EXPECT_EQ(nimbel::ServiceRegistry::instance().find(QStringLiteral("engine_test_service")), nullptr);
}

TEST(EngineDpi, ReportsTheDensityOfEachMonitor)
{
    // The test screens: "standard" at 96 dpi from (0,0), "dense" at 144 dpi from x = 1920.
    struct Case {
        POINT point;
        UINT dpi;
    };
    // x = 2000 lies 80 pixels into the dense screen. The point (-500, -500) is on neither screen,
    // and the nearest one is the standard screen at 96 dpi.
    for (const Case& c : {Case{{10, 10}, 96}, Case{{2000, 10}, 144}, Case{{-500, -500}, 96}}) {
        HMONITOR monitor = MonitorFromPoint(c.point, MONITOR_DEFAULTTONEAREST);
        EXPECT_EQ(NimbelDesktopGetDpiForMonitor(monitor), c.dpi) << c.point.x << "," << c.point.y;
    }
    // A null monitor falls back to 96. The suffix makes the literal unsigned like the result, so
    // the comparison does not mix signs.
    EXPECT_EQ(NimbelDesktopGetDpiForMonitor(nullptr), 96u);
}
