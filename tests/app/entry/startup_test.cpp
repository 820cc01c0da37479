// The program's start: the order of the steps and their failure lines, the
// page shown when the cloud project cannot be initialised, the first frame and
// the stored theme choice.
#include "main.h"
#include "my_app.h"
#include "startup_support.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "cloud/plugin_services.h"
#include "common/log.h"
#include "providers/theme_provider.h"
#include "providers/user_provider.h"
#include "responsive/responsive_layout.h"
#include "screens/login_screen.h"
#include "screens/startup_failure_page.h"
#include "toolkit/image_loader.h"
#include "toolkit/navigator.h"
#include "toolkit/preferences.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"
#include "utils/session.h"
#include "widgets/app_logo.h"
#include "toolkit/progress_indicator.h"

#include <nimbel/services.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using startup_testing::linesInOrder;
using testing_support::TempProject;
using testing_support::waitUntil;

namespace {

QByteArray userDocument(const QString& uid)
{
    return QStringLiteral(R"({"documents": {"users/%1": {
        "credit": 0, "teacher": false, "username": "Amina", "uid": "%1", "email": "amina@example.com",
        "photoUrl": "", "bio": "", "followers": [], "following": [], "type": "طالب بكالوريا",
        "studentspeciality": "", "materialTeacher": "", "country": "DZ", "year": 12, "verified": false,
        "hasAds": true, "subscriptionType": "free", "createdRooms": [], "joinedRooms": [],
        "subscriptionType2": "free", "wilaya": "16- الجزائر", "phone": ""}}})")
        .arg(uid)
        .toUtf8();
}

// One start of the program: a fresh local project named by a settings file,
// the cloud plug-in's service in the registry, private preferences and a shown
// root view for app::main to fill.
class Start {
public:
    Start()
    {
        cloud::resetDefaultApp();
        session().clear();
        toolkit::Preferences::useFile(scratch.filePath(QStringLiteral("preferences.json")));
        writeSettings(QStringLiteral("[backend]\nkind=local\n[local]\nproject=%1\n").arg(project.dir()));
        nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(cloud::kCoreServiceName), core.get());
        root->resize(1280, 720);
        root->show();
    }
    ~Start()
    {
        root.reset();
        waitUntil([] { return false; }, 50);
        qunsetenv("VELNOR_SETTINGS");
        session().clear();
        cloud::resetDefaultApp();
    }

    void writeSettings(const QString& text)
    {
        const QString path = scratch.filePath(QStringLiteral("velnor.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
        qputenv("VELNOR_SETTINGS", path.toUtf8());
    }

    // Creates an account, signed in for the next start, with or without its users document.
    void signUpBeforeStart(bool withDocument)
    {
        auto auth = project.openAuth();
        const auto cred = cloud::blockingWait(auth->createUserWithEmailAndPassword("amina@example.com", "secret1"));
        if (withDocument)
            project.load(userDocument(cred.user.uid));
    }

    void run() { cloud::blockingWait(app::main(root.get())); }

    toolkit::Navigator* nav() const { return root->findChild<toolkit::Navigator*>(); }

    template <typename T>
    T* top() const
    {
        return nav() ? qobject_cast<T*>(nav()->top()) : nullptr;
    }

    TempProject project;
    QTemporaryDir scratch;
    std::unique_ptr<cloud::CoreService> core = std::make_unique<cloud::CoreService>();
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
};

} // namespace

TEST(Startup, RunsItsStepsInOrderAndReachesTheRootViewWhateverTheUserState)
{
    const QString adsFailure =
        QStringLiteral("Unhandled error: [ads/unavailable] Mobile ads are not available on this platform.");
    const QString pushFailure = QStringLiteral(
        "error initiliase notifications [messaging/unavailable] Push messaging is not available on this platform.");
    const QString noUser = QStringLiteral("[auth/no-current-user] No user is currently signed in.");
    // Square, banner and side-bar campaigns for every province, a video one for another.
    const QByteArray campaigns = R"({"documents": {
        "advertising/sq": {"active": true, "verified": true, "Budget": 10, "wilaya": "ALL",
            "Placement": [{"Name of placement": "square", "ImageURL": ""}]},
        "advertising/wb": {"active": true, "verified": true, "Budget": 10, "wilaya": "ALL",
            "Placement": [{"Name of placement": "webbanner", "ImageURL": ""}]},
        "advertising/sb": {"active": true, "verified": true, "Budget": 10, "wilaya": "ALL",
            "Placement": [{"Name of placement": "sidebar", "ImageURL": ""}]},
        "advertising/vi": {"active": true, "verified": true, "Budget": 10, "wilaya": "5- باتنة",
            "Placement": [{"Name of placement": "video", "ImageURL": "http://127.0.0.1:1/v.mp4"}]}}})";
    const struct {
        const char* name;
        bool signedIn;
        bool withDocument;
        QStringList lines;
        QString absent;
        MyApp::Home home;
    } cases[] = {
        {"nobody signed in",
         false,
         false,
         {"Phone language: ", pushFailure, "No user is currently signed in.", "No user is signed in", "[]",
          "Advertising not started: nobody is signed in."},
         "Priority tutorials count",
         MyApp::Home::SignedOut},
        {"signed in, users document missing",
         true,
         false,
         {"Phone language: ", pushFailure, "User document does not exist.", "Priority tutorials count: 0",
          "Privilege tutorials count: 0", "[]", "[]", "[]", "Preloaded ads count: 3"},
         "No user",
         MyApp::Home::SignedIn},
        {"signed in with a users document",
         true,
         true,
         {"Phone language: ", pushFailure, "Priority tutorials count: 0", "Privilege tutorials count: 0",
          "Preloaded ads count: 3"},
         "User document does not exist.",
         MyApp::Home::SignedIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        if (c.signedIn)
            start.signUpBeforeStart(c.withDocument);
        start.project.load(campaigns);
        velnor::LogCapture log;

        QCoro::Task<> running = app::main(start.root.get());
        // Something is drawn at once: the engine shows the window after the first frame.
        ASSERT_NE(start.nav(), nullptr);
        ASSERT_NE(start.nav()->top(), nullptr);
        EXPECT_NE(start.nav()->top()->findChild<toolkit::CircularProgressIndicator*>(), nullptr);
        cloud::blockingWait(std::move(running));

        EXPECT_EQ(log.lines().value(0), QStringLiteral("Phone language: ") + phoneLanguage());
        EXPECT_TRUE(linesInOrder(log.lines(), c.lines));
        EXPECT_TRUE(log.lines().contains(adsFailure)) << "the ads client's failure is reported, start-up goes on";
        EXPECT_FALSE(log.contains(c.absent));
        EXPECT_FALSE(log.contains(QStringLiteral("Error fetching user data")));
        // A missing sign-in is said once, not as a failure of every advertising step.
        EXPECT_FALSE(log.contains(noUser));

        auto* myApp = start.top<MyApp>();
        ASSERT_NE(myApp, nullptr) << "the root view is the only route";
        EXPECT_EQ(start.nav()->depth(), 1);
        ASSERT_TRUE(waitUntil([&] { return myApp->homeKind() != MyApp::Home::Waiting; }));
        EXPECT_EQ(myApp->homeKind(), c.home);
        if (c.home == MyApp::Home::SignedOut) {
            auto* login = qobject_cast<LoginScreen*>(myApp->home());
            ASSERT_NE(login, nullptr);
            EXPECT_EQ(login->language(), phoneLanguage());
        } else {
            EXPECT_NE(qobject_cast<ResponsiveLayout*>(myApp->home()), nullptr);
        }
        EXPECT_EQ(session().username(), c.withDocument ? QStringLiteral("Amina") : QString());
        EXPECT_NE(start.root->findChild<ThemeProvider*>(), nullptr);
        EXPECT_NE(UserProvider::current(), nullptr);
        EXPECT_TRUE(toolkit::ImageLoader::instance().allowedRoots().contains(QDir(start.project.dir()).absolutePath()))
            << "pictures of the local project can be shown";
    }
}

TEST(Startup, ShowsTheFailureWhenTheCloudProjectCannotBeInitialised)
{
    const struct {
        const char* name;
        bool withPlugin;
        std::optional<QString> settings;   // the settings file's text; nullopt: the file named does not exist
        QString failureStart;
    } cases[] = {
        {"no cloud plug-in", false, QString(), "[core/no-plugin]"},
        {"settings file missing", true, std::nullopt, "[core/invalid-settings]"},
        {"cloud back end without its keys", true, QStringLiteral("[backend]\nkind=cloud\n"), "[core/invalid-settings]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        if (!c.withPlugin)
            start.core.reset();
        if (c.settings)
            start.writeSettings(*c.settings);
        else
            qputenv("VELNOR_SETTINGS", start.scratch.filePath(QStringLiteral("nothing-here.ini")).toUtf8());
        velnor::LogCapture log;

        start.run();

        auto* page = start.top<StartupFailurePage>();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_TRUE(page->text().startsWith(c.failureStart)) << page->text().toStdString();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Error initialising the cloud project: ") + page->text()));
        EXPECT_FALSE(log.contains(QStringLiteral("error initiliase notifications"))) << "no later step ran";
        EXPECT_FALSE(cloud::hasDefaultApp());
        EXPECT_EQ(start.nav()->depth(), 1);
    }
}

TEST(Startup, FirstFrameIsDarkThenTheStoredThemeChoiceApplies)
{
    const struct {
        const char* name;
        std::optional<bool> isDarkMode;
        bool dark;
    } cases[] = {
        {"nothing stored", std::nullopt, true},
        {"light stored", false, false},
        {"dark stored", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        toolkit::ThemeManager::instance().setTheme(AppThemes::lightTheme());
        if (c.isDarkMode)
            toolkit::Preferences::instance().setBool(QStringLiteral("isDarkMode"), *c.isDarkMode);

        start.run();
        EXPECT_TRUE(toolkit::theme().dark) << "the first frame is drawn dark";

        auto* myApp = start.top<MyApp>();
        ASSERT_NE(myApp, nullptr);
        ASSERT_TRUE(waitUntil([&] { return myApp->homeKind() == MyApp::Home::SignedOut; }));
        waitUntil([&] { return toolkit::theme().dark != true; }, c.dark ? 200 : 5000);
        EXPECT_EQ(toolkit::theme().dark, c.dark);
        EXPECT_EQ(toolkit::theme().background, (c.dark ? AppThemes::darkTheme() : AppThemes::lightTheme()).background);
        auto* logo = myApp->home()->findChild<AppLogo*>();
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->picture(), c.dark ? AppLogo::darkPicture() : AppLogo::lightPicture());
    }
}

TEST(Startup, PushMessagesAreAbsentOnTheDesktop)
{
    velnor::LogCapture log;
    RemoteMessage message{QStringLiteral("0:1718000000%abc"), RemoteNotification{"like", "liked your post"}, {}};
    cloud::blockingWait(app::_firebaseMessagingBackgroundHandler(message));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Handling a background message 0:1718000000%abc")});
    EXPECT_THROW(cloud::blockingWait(PushClient::instance().getInitialMessage()), cloud::Error);
    EXPECT_THROW(cloud::blockingWait(PushClient::instance().getToken()), cloud::Error);
    EXPECT_EQ(cloud::blockingWait(PushClient::instance().requestPermission(true, true, true, false, false, false, false)),
              PushClient::AuthorizationStatus::Authorized);
}

// The program's lines also go to a log file in the user's data folder (a
// program without a console loses standard output): the failure's own line is
// there, the credentials that reach a line are not, and only the newest few
// files stay.
TEST(Startup, TheLogFileHoldsTheFailuresAndNoSecret)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
    {
        Start start;
        start.writeSettings(QStringLiteral("[backend]\nkind=cloud\n"));
        start.run();
        velnor::logLine(QStringLiteral("refresh failed: Authorization: Bearer ya29.a0AfB_byC-longaccesstoken_123"));
        velnor::logLine(QStringLiteral(R"(answer {"idToken":"eyJhbGciOiJSUzI1NiJ9.eyJ1aWQiOiJhIn0.c2lnbmF0dXJl","refresh_token":"AMf-vBx9"})"));
        velnor::logLine(QStringLiteral("GET /v1/accounts:lookup?key=AIzaSyDemoKey123&alt=json"));
        velnor::logLine(QStringLiteral("sign in with password=hunter22 failed"));
    }
    EXPECT_EQ(velnor::logFilePath(), folder + QStringLiteral("/velnor.log"));
    velnor::closeLogFile();
    QFile file(folder + QStringLiteral("/velnor.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Error initialising the cloud project: [core/invalid-settings]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Authorization: Bearer <hidden>")));
    for (const char* secret : {"ya29.a0AfB_byC", "eyJhbGci", "AMf-vBx9", "AIzaSyDemoKey123", "hunter22"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    EXPECT_EQ(QFile::permissions(file.fileName()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // Ordinary lines pass unchanged, also those naming a password or a token.
    for (const char* plain : {"[auth/wrong-password] The password is invalid or the user does not have a password.",
                              "Error fetching user country: 'token' is missing", "keys: apiKey, projectId",
                              "Error updating password: [auth/wrong-password] The password is invalid."})
        EXPECT_EQ(velnor::redactSecrets(QString::fromUtf8(plain)), QString::fromUtf8(plain));

    // Each start begins a new file; the older ones move aside, the newest three kept.
    for (int run = 0; run < 4; ++run) {
        ASSERT_TRUE(velnor::openLogFile(folder, 3));
        velnor::logLine(QStringLiteral("run %1").arg(run));
    }
    velnor::closeLogFile();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"velnor.1.log", "velnor.2.log", "velnor.log"}));
    QFile newest(folder + QStringLiteral("/velnor.log"));
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(newest.readAll().endsWith("run 3\n"));
    qputenv("HOME", previousHome);
}
