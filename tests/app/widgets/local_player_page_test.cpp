// A local project's player addresses: the page that plays the stored video,
// the addresses that get no page, and the lesson page showing it through a
// web view service that records what it is given.
#include "app_fixture.h"
#include "wait_for.h"
#include "web_view_fakes.h"

#include "cloud/app.h"
#include "cloud/core/uuid.h"
#include "cloud/video/local_video_library.h"
#include "screens/tutorials/lesson_screen.h"
#include "widgets/local_player_page.h"
#include "widgets/video_web_view.h"

#include <nimbel/services.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A stored video of the library; returns its id.
QString storeVideo(const cloud::video::LocalVideoLibrary& library)
{
    // No test here plays the file, so a line of text will do; it only has to exist under the id
    // for the library to find it.
    const QString id = cloud::uuidV4();
    // QFile creates a missing file but not its folder, so the folder comes first.
    QDir().mkpath(library.videosDir());
    QFile file(library.videoFile(id));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a video");
    return id;
}

// The attributes of the page's one <video> tag: the bare ones, and src.
struct VideoTag {
    QSet<QString> flags;
    QString src;
};

// The pattern needs src to be the tag's first attribute and takes what follows, up to '>', as the
// flags. A '>' inside the quoted src does not end the match.
VideoTag videoTag(const QString& html)
{
    VideoTag tag;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<video src=\"([^\"]*)\"([^>]*)>")).match(html);
    // This check lets the function go on, as it has a value to return. Without a match both
    // captures are empty, so the caller's comparisons fail too.
    EXPECT_TRUE(m.hasMatch()) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<video")), 1);
    // A file URL leaves '&' as it is and the HTML writes it as "&amp;", so src is turned back
    // before it is read as a URL.
    tag.src = m.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Kept as a set, so the order of the flags in the tag does not matter.
    for (const QString& word : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        tag.flags.insert(word);
    return tag;
}

// The page adds these two whatever the address says, so an expected set is the address's flags
// plus these.
QSet<QString> withControls(QSet<QString> flags)
{
    return flags + QSet<QString>{QStringLiteral("controls"), QStringLiteral("playsinline")};
}

} // namespace

// The page plays the stored file with the address's flags; the file's address
// survives a project folder whose name holds quotes, brackets, '#', '&' and '%'.
TEST(LocalPlayerPage, PlaysTheStoredFileWithTheAddressFlags)
{
    QTemporaryDir root;
    // Put raw into the HTML, the quote would end the attribute; put raw into the URL, '#' would
    // start a fragment and '%' an escape.
    const QString project = root.filePath(QStringLiteral("cours \"bac\" <2026> #1 & 100%"));
    ASSERT_TRUE(QDir().mkpath(project));
    const cloud::video::LocalVideoLibrary library(project, QStringLiteral("7"));
    const QString id = storeVideo(library);
    const QString player = library.playerBase() + QStringLiteral("/embed/7/") + id;

    // A flag is on for the value "true" in any letter case and off for other values.
    // "?autoplay=yes&loop=1" thus leaves just controls and playsinline, the same as an address
    // with no query.
    const struct {
        QString query;
        QSet<QString> flags;
    } cases[] = {
        {QStringLiteral("?") + QString::fromLatin1(cloud::video::kPlayerFlags), {QStringLiteral("autoplay")}},
        {QStringLiteral("?autoplay=false&loop=true&muted=true"), {QStringLiteral("loop"), QStringLiteral("muted")}},
        {QStringLiteral("?autoplay=true&loop=true&muted=true"),
         {QStringLiteral("autoplay"), QStringLiteral("loop"), QStringLiteral("muted")}},
        {QStringLiteral("?muted=TRUE"), {QStringLiteral("muted")}},
        {QStringLiteral("?autoplay=yes&loop=1"), {}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        const QString address = player + c.query;
        SCOPED_TRACE(address.toStdString());
        const std::optional<local_player::Page> page = local_player::pageFor(library, address);
        ASSERT_TRUE(page.has_value());
        const VideoTag tag = videoTag(page->html);
        EXPECT_EQ(tag.flags, withControls(c.flags));
        // Strict parsing makes a badly escaped src an invalid URL with an empty local path, which
        // cannot match. The expected path is canonical because the temporary folder may itself be
        // reached through a link.
        EXPECT_EQ(QUrl(tag.src, QUrl::StrictMode).toLocalFile(), QFileInfo(library.videoFile(id)).canonicalFilePath());
        EXPECT_FALSE(page->html.contains(QStringLiteral("<2026>"))) << "the folder name is escaped";
        // The closing slash matters: without it, relative addresses would resolve next to the
        // videos folder instead of inside it.
        EXPECT_EQ(page->baseUrl.toLocalFile(), QDir(library.videosDir()).canonicalPath() + QLatin1Char('/'));
    }
}

TEST(LocalPlayerPage, AddressesOutsideTheVideosFolderGetNoPage)
{
    QTemporaryDir project;
    const cloud::video::LocalVideoLibrary library(project.path(), QStringLiteral("1"));
    // Storing one video also creates the videos folder, which the link below needs.
    const QString id = storeVideo(library);
    const QString embed = library.playerBase() + QStringLiteral("/embed/");
    // A video id that is a link to a file outside the folder.
    QFile secret(project.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private");
    secret.close();
    const QString linked = cloud::uuidV4();
    // The link has a well-formed id and lies in the videos folder, so its name gives nothing away;
    // it has to be followed to see that it leads out.
    ASSERT_TRUE(QFile::link(secret.fileName(), library.videoFile(linked)));

    const QString refused[] = {
        embed + QStringLiteral("2/") + id,                          // another library
        embed + QStringLiteral("1/../../../../secret.txt"),          // climbing out
        embed + QStringLiteral("1/%2E%2E%2F%2E%2E%2Fsecret.txt"),
        embed + QStringLiteral("1/") + linked,                       // a link leading out
        embed + QStringLiteral("1/") + cloud::uuidV4(),              // no such video
        QUrl::fromLocalFile(secret.fileName()).toString(),
        QStringLiteral("https://iframe.example/embed/1/") + id,
        QStringLiteral("file:///etc/passwd"),
    };
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(local_player::pageFor(library, address).has_value());
    }
    // The counter-check: the same base with a stored id does get a page, so the refusals above
    // come from the addresses themselves.
    EXPECT_TRUE(local_player::pageFor(library, embed + QStringLiteral("1/") + id).has_value());
}

class LessonWithLocalPlayer : public testing_support::AppFixture {
protected:
    // The service is published before a test builds a page, so the page's web view finds the
    // recording one. It is a member, so the tests read back the very object that was published.
    void SetUp() override
    {
        AppFixture::SetUp();
        nimbel::ServiceRegistry::instance().publish(QStringLiteral("web_view"), &service);
        // The cast gives null if the settings open another kind of library; the assertion then
        // fails the set-up and the test body does not run.
        library = std::dynamic_pointer_cast<cloud::video::LocalVideoLibrary>(
            cloud::video::openVideoLibrary(cloud::settings()));
        ASSERT_NE(library, nullptr);
    }
    testing_support::RecordingWebViewService service;
    std::shared_ptr<cloud::video::LocalVideoLibrary> library;
};

// The lesson page with a local player address shows the generated page; the
// lesson's link stays the player address.
TEST_F(LessonWithLocalPlayer, LessonPagePlaysTheStoredVideo)
{
    const QString id = storeVideo(*library);
    const QString address = library->playerAddress(id);
    auto* page = new LessonScreen(Lesson{QStringLiteral("الدرس 1"), address});
    // The spy is connected before the push, so a signal sent during the push is counted as well.
    QSignalSpy ready(page, &LessonScreen::webViewReady);
    nav->push(page);
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }));
    EXPECT_TRUE(page->isReady());
    ASSERT_NE(service.view, nullptr);
    EXPECT_TRUE(service.view->url().isEmpty()) << "the player address itself is not loaded";
    const VideoTag tag = videoTag(service.html);
    EXPECT_EQ(tag.flags, withControls({QStringLiteral("autoplay")}));
    EXPECT_EQ(QUrl(tag.src).toLocalFile(), QFileInfo(library->videoFile(id)).canonicalFilePath());
    auto* view = page->findChild<VideoWebView*>();
    ASSERT_NE(view, nullptr);
    // The view keeps the player address although its content came as HTML, so the address stays
    // usable as the lesson's link.
    EXPECT_EQ(view->address(), address);
}

TEST_F(LessonWithLocalPlayer, WebViewRefusesPlayerAddressesLeadingOut)
{
    const struct {
        QString address;
        const char* code;
    } cases[] = {
        {library->playerBase() + QStringLiteral("/embed/1/../../../../../etc/passwd"), "refused-address"},
        {QStringLiteral("file:///etc/passwd"), "refused-address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(testing_support::webViewLoadErrorCode(c.address), QString::fromLatin1(c.code));
        // The fixture is new for this test, so an empty html means that no case handed a page to
        // the service.
        EXPECT_TRUE(service.html.isEmpty());
    }
}
