#include "main.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "cloud/plugin_services.h"
#include "common/log.h"
#include "common/spawn.h"
#include "my_app.h"
#include "providers/theme_provider.h"
#include "providers/user_provider.h"
#include "screens/startup_failure_page.h"
#include "toolkit/fonts.h"
#include "toolkit/image_loader.h"
#include "toolkit/navigator.h"
#include "toolkit/file_dialogs.h"
#include "utils/app_themes.h"
#include "resources/session_data.h"
#include "utils/global_variables.h"
#include "utils/plugin_image_picker.h"
#include "utils/utils.h"
#include "toolkit/progress_indicator.h"

#include <nimbel/services.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <coroutine>


namespace {

// The mobile-ads client has no plug-in on the desktop (nothing publishes such
// a service), so every call into it fails.
QCoro::Task<> initializeMobileAds()
{
    throw cloud::Error(QStringLiteral("ads/unavailable"), QStringLiteral("Mobile ads are not available on this platform."));
    co_return;
}

// Step 1: the navigator that fills the engine's view, showing a progress
// indicator so that the first frame is drawn while start-up waits.
toolkit::Navigator* prepareRootView(QWidget* root)
{
    if (auto* existing = root->findChild<toolkit::Navigator*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* layout = qobject_cast<QVBoxLayout*>(root->layout());
    if (!layout) {
        delete root->layout();
        layout = new QVBoxLayout(root);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    auto* nav = new toolkit::Navigator(root);
    layout->addWidget(nav);
    nav->show();
    auto* waiting = toolkit::makeCentredProgressIndicator();
    waiting->setObjectName(QStringLiteral("startupProgress"));
    toolkit::usePageBackground(waiting);
    nav->push(waiting);
    return nav;
}

// Resumes on the event loop's next turn, after the work already posted to it
// (the engine's first frame among it).
struct NextLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QMetaObject::invokeMethod(qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

// Step 3: the default cloud app, created by the cloud plug-in from the settings file.
QCoro::Task<> initializeCloudProject()
{
    QPointer<cloud::CoreService> core =
        nimbel::ServiceRegistry::instance().find<cloud::CoreService>(QString::fromLatin1(cloud::kCoreServiceName));
    if (!core)
        throw cloud::Error(QStringLiteral("core/no-plugin"),
                           QStringLiteral("The cloud project's plug-in (cloud_core) is not registered."));
    cloud::Settings settings = cloud::Settings::load();
    co_await core->initializeApp(std::move(settings));
}

// Pictures of the local project (its file store) may be shown from file URLs.
void allowProjectPictures()
{
    const cloud::Settings settings = cloud::settings();
    if (settings.backend != QLatin1String("local") || settings.projectDir.isEmpty())
        return;
    const QString folder = QDir(settings.projectDir).absolutePath();
    toolkit::ImageLoader& loader = toolkit::ImageLoader::instance();
    if (!loader.allowedRoots().contains(folder))
        loader.addAllowedRoot(folder);
}

// The largest picture the program fetches: the setting "pictures/maxDownloadBytes"
// when it is a positive number, else the loader's own bound.
void limitPictureDownloads()
{
    bool ok = false;
    const qint64 bytes = cloud::settings().value(QStringLiteral("pictures/maxDownloadBytes")).trimmed().toLongLong(&ok);
    if (ok && bytes > 0)
        toolkit::ImageLoader::instance().setMaxDownloadBytes(bytes);
}

} // namespace

const QString& phoneLanguage()
{
    static const QString language = getPhoneLanguage();
    return language;
}

void FcmService::firebaseInit()
{
    QObject::connect(&PushClient::instance(), &PushClient::onMessage, [](const RemoteMessage& message) {
        const RemoteNotification notification = message.notification.value_or(RemoteNotification{});
        velnor::logLine(notification.title);
        velnor::logLine(notification.body);
    });
}

namespace app {

QCoro::Task<> _firebaseMessagingBackgroundHandler(RemoteMessage message)
{
    velnor::logLine(QStringLiteral("Handling a background message ") + message.messageId);
    co_return;
}

QCoro::Task<> main(QWidget* rootWidget)
{
    const QPointer<QWidget> root(rootWidget);

    // 1. The engine binding: the log file, the first frame's dark theme, the
    //    pickers of the plug-ins, something to draw while the next steps wait,
    //    and the fonts.
    velnor::openLogFile(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs"));
    toolkit::ThemeManager::instance().setTheme(AppThemes::darkTheme());
    installPluginImagePicker();
    installPluginFilePicker();
    toolkit::watchFileDialogs(&pageLanguage);
    const QPointer<toolkit::Navigator> nav = prepareRootView(root);
    //    The engine draws its first frame (the progress indicator, no text)
    //    and shows the window while the fonts and the next steps load.
    co_await NextLoopTurn{};
    if (!root || !nav)
        co_return;
    toolkit::loadFonts();

    // 2. The device language.
    velnor::logLine(QStringLiteral("Phone language: ") + phoneLanguage());

    // 3. The cloud project. Nothing after this step can run without it, so a
    //    failure ends start-up on a page that says what went wrong.
    std::optional<QString> failure;
    try {
        co_await initializeCloudProject();
    } catch (const std::exception&) {
        failure = velnor::currentExceptionText();
    }
    if (!root || !nav)
        co_return;
    if (failure) {
        velnor::logLine(QStringLiteral("Error initialising the cloud project: ") + *failure);
        nav->pushReplacement(new StartupFailurePage(*failure));
        co_return;
    }
    allowProjectPictures();
    limitPictureDownloads();

    // 4. Mobile ads, not awaited: the failure surfaces as an unhandled error.
    velnor::spawn(initializeMobileAds());

    // 5. Push messaging: the first call that fails skips the others.
    try {
        PushClient& push = PushClient::instance();
        co_await push.getInitialMessage();
        push.onBackgroundMessage(&_firebaseMessagingBackgroundHandler);
        FcmService().firebaseInit();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("error initiliase notifications ") + velnor::currentExceptionText());
    }

    // 6-10. The signed-in user's values, then the promoted courses and the
    // advertising (each logs its own failures).
    co_await fetchUserDATA();
    co_await prepareAccountSession();
    if (!root || !nav)
        co_return;

    // 11. The root view under its two notifiers.
    auto* themeProvider = new ThemeProvider(root);
    followThemeProvider(themeProvider);
    new UserProvider(root);
    nav->pushReplacement(new MyApp);
}

} // namespace app
