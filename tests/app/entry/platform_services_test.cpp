// The app reaches the host's plug-ins when they are registered: links, the
// picture picker; and the study tools read their values from the settings.
#include "file_dialog_choice.h"
#include "app_fixture.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "common/log.h"
#include "screens/tools/tools_settings.h"
#include "utils/plugin_image_picker.h"
#include "utils/url_launcher.h"
#include "utils/utils.h"

#include <file_selector/file_selector_service.h>
#include <nimbel/services.h>
#include <url_launcher/url_launcher_service.h>

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using testing_support::TempProject;

namespace {

// Publishes a service for the lifetime of the guard.
template <typename Service>
class Published {
public:
    Published() { nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(Service::kServiceName), &service); }
    ~Published() { nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(Service::kServiceName), nullptr); }
    Service service;
};

} // namespace

TEST(PlatformServices, LinksGoThroughTheUrlLauncherPluginWhenItIsRegistered)
{
    const struct {
        const char* address;
        bool withoutPlugin;
        bool withPlugin;
    } cases[] = {
        {"https://example.com/folder", true, true},
        {"HTTP://Example.com", true, true},
        {"tel:+213550000000", true, true},
        {"mailto:contact@example.com", true, true},
        {"ftp://example.com/file", false, false},     // web, telephone and mail links only, with or without the plug-in
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"https:///no-host", false, false},
        {"tel:", false, false},
        {"relative/path", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url(QString::fromLatin1(c.address));
        EXPECT_EQ(url_launcher::canLaunch(url), c.withoutPlugin);
        Published<UrlLauncherService> plugin;
        EXPECT_EQ(url_launcher::canLaunch(url), c.withPlugin);
        if (!c.withPlugin) {
            EXPECT_FALSE(url_launcher::launch(url)) << "refused links are not opened";
        }
    }
    for (const auto& c : cases) {
        if (!c.withoutPlugin) {
            SCOPED_TRACE(c.address);
            EXPECT_FALSE(url_launcher::launch(QUrl(QString::fromLatin1(c.address))))
                << "refused links are not opened without the plug-in either";
        }
    }
}

TEST(PlatformServices, PicturesArePickedThroughTheFileSelectorPlugin)
{
    EXPECT_FALSE(installPluginImagePicker()) << "the toolkit's dialog stays without the plug-in";

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    const QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Published<FileSelectorService> plugin;
    ASSERT_TRUE(installPluginImagePicker());
    const struct {
        const char* name;
        bool choose;
    } cases[] = {{"a picture chosen", true}, {"cancelled", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int dialogs = 0;
        const bool choose = c.choose;
        const auto connection = QObject::connect(&plugin.service, &FileSelectorService::dialogOpened,
                                                 [&dialogs, picture, choose](QFileDialog* dialog) {
                                                     ++dialogs;
                                                     QTimer::singleShot(0, dialog, [dialog, picture, choose] {
                                                         if (!choose) {
                                                             dialog->reject();
                                                             return;
                                                         }
                                                         testing_support::acceptChoice(dialog, picture);
                                                     });
                                                 });
        velnor::LogCapture log;
        const std::optional<QByteArray> picked = cloud::blockingWait(pickImage());
        QObject::disconnect(connection);
        EXPECT_EQ(dialogs, 1);
        if (c.choose) {
            EXPECT_EQ(picked, bytes) << "the file's bytes as they are";
        } else {
            EXPECT_FALSE(picked.has_value());
            EXPECT_EQ(log.lines(), QStringList{QStringLiteral("No Image Selected")});
        }
    }
    toolkit::setImagePicker(nullptr);
}

TEST(PlatformServices, StudyToolsReadTheirValuesFromTheSettings)
{
    const QDateTime defaultStart(QDate(2025, 6, 9), QTime(8, 0), Qt::LocalTime);
    const struct {
        const char* name;
        QHash<QString, QString> keys;
        QString folder;
        QDateTime start;
        int year;
    } cases[] = {
        {"nothing set", {}, QString(), defaultStart, 2025},
        {"all set",
         {{"tools/studyResourceFolder", "https://example.com/shared/bac"},
          {"tools/examStart", "2026-06-14T08:30"},
          {"tools/examYear", "2026"}},
         "https://example.com/shared/bac",
         QDateTime(QDate(2026, 6, 14), QTime(8, 30), Qt::LocalTime),
         2026},
        {"year follows the start", {{"tools/examStart", "2027-06-01T09:00:00"}}, QString(),
         QDateTime(QDate(2027, 6, 1), QTime(9, 0), Qt::LocalTime), 2027},
        {"start with an offset", {{"tools/examStart", "2026-06-14T07:30:00Z"}}, QString(),
         QDateTime(QDate(2026, 6, 14), QTime(7, 30), Qt::UTC).toLocalTime(), 2026},
        {"unreadable values keep the defaults", {{"tools/examStart", "soon"}, {"tools/examYear", "next year"}},
         QString(), defaultStart, 2025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject project;
        cloud::Settings settings;
        settings.raw = c.keys;
        project.makeDefaultApp(settings);
        EXPECT_EQ(studytools::studyResourceFolderAddress(), c.folder);
        EXPECT_EQ(studytools::examStartMoment(), c.start);
        EXPECT_EQ(studytools::examStartMoment().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(studytools::examYear(), c.year);
    }
}
