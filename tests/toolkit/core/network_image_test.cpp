/*
 * Tests how pictures get from an address to the screen: which addresses are allowed, how the disk
 * cache evicts, how ImageLoader fetches and stores, and how NetworkImage shows the result. The
 * loader tests share a fixture with a local HTTP server whose answers can be held back, which lets
 * a test change the address, delete the widget or end the network while a request is under way.
 * Request counts then show whether a picture came from the network or from a cache.
 */
#include "http_test_server.h"

#include "cloud/core/settings.h"
#include "common/network.h"
#include "toolkit/clock.h"
#include "toolkit/image_cache.h"
#include "toolkit/image_loader.h"
#include "toolkit/network_image.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using toolkit::ImageDiskCache;
using toolkit::ImageLoader;
using toolkit::NetworkImage;

namespace {

// PNG is lossless, so a test can compare a loaded pixel with the fill colour exactly.
QByteArray png(QColor colour, QSize size = QSize(8, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A failed ASSERT here leaves only this helper; the calling test carries on with the file absent.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs a load to its end: the picture, or the failure's text.
std::pair<QImage, QString> loadNow(ImageLoader& loader, const QString& address)
{
    // The lambda captures nothing and takes its arguments by value, so the coroutine frame holds
    // all it needs and does not depend on the lambda object.
    auto run = [](ImageLoader* l, QString a) -> QCoro::Task<std::pair<QImage, QString>> {
        try {
            QImage image = co_await l->load(a);
            co_return std::pair(image, QString());
        } catch (const toolkit::ImageLoadError& e) {
            co_return std::pair(QImage(), QString::fromUtf8(e.what()));
        }
    };
    // waitFor runs an event loop until the task ends, so network replies can arrive during the
    // call.
    return QCoro::waitFor(run(&loader, address));
}

} // namespace

TEST(ImageAddress, OnlyWebAddressesAndFilesInsideTheAllowedFoldersLoad)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("project");
    writeFile(root + "/storage/a.png", png(Qt::red));
    writeFile(dir.filePath("outside/secret.png"), png(Qt::red));
    // This folder's path begins with the same characters as the allowed root, so a plain prefix
    // comparison would wrongly accept it.
    writeFile(dir.filePath("project-evil/b.png"), png(Qt::red));
    // Both links have paths inside the root but targets outside it. One links a file and the other
    // a folder, so the check must resolve links at any level of the path.
    ASSERT_TRUE(QFile::link(dir.filePath("outside/secret.png"), root + "/storage/link.png"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), root + "/storage/linkdir"));
    const QString fileUrl = QUrl::fromLocalFile(root).toString();

    // For the dotted address, project/storage/../../outside climbs two levels and lands beside the
    // project. The allowed folder's own file passes, while a missing file and the folder itself
    // are refused.
    const struct {
        QString address;
        bool allowed;
    } cases[] = {
        {"https://cdn.example.com/posts/1.jpg", true},
        {"http://example.com/a.png?x=1", true},
        {"HTTPS://example.com/a.png", true},
        {"https:///no-host.png", false},
        {"ftp://example.com/a.png", false},
        {"data:image/png;base64,AAAA", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"relative/a.png", false},
        {"/absolute/path/without/scheme.png", false},
        {fileUrl + "/storage/a.png", true},
        {fileUrl + "/storage/missing.png", false},
        {fileUrl + "/storage", false},
        {fileUrl + "/storage/../../outside/secret.png", false},
        {fileUrl + "/storage/link.png", false},
        {fileUrl + "/storage/linkdir/secret.png", false},
        {QUrl::fromLocalFile(dir.filePath("project-evil/b.png")).toString(), false},
        {QUrl::fromLocalFile(dir.filePath("outside/secret.png")).toString(), false},
        {"file://otherhost" + root + "/storage/a.png", false},
        // Pictures shipped inside the program, and nothing else of its resources.
        {"qrc:/velnor/pictures/default_avatar.png", true},
        {"qrc:/velnor/pictures/missing.png", false},
        {"qrc:/velnor/pictures/../../fonts/rubik/rubik-latin-400-normal.woff", false},
        {"qrc:/fonts/rubik/rubik-latin-400-normal.woff", false},
        {"qrc://host/velnor/pictures/default_avatar.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(toolkit::isAllowedImageAddress(QUrl(c.address), {root}), c.allowed);
    }
    // The same address was accepted above with the root listed, so only the empty list can cause
    // this refusal.
    EXPECT_FALSE(toolkit::isAllowedImageAddress(QUrl(fileUrl + "/storage/a.png"), {}))
        << "no folder is allowed by default";
}

TEST(ImageDiskCache, StaysWithinItsBoundDroppingTheLeastRecentlyUsed)
{
    QTemporaryDir dir;
    toolkit::FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    toolkit::ScopedClock useClock(&clock);
    ImageDiskCache cache(dir.filePath("images"), 1000);
    // Three entries take 900 of the 1000 bytes; a fourth would make 1200, so one has to go.
    const QByteArray kb300(300, 'x');

    for (const char* key : {"a", "b", "c"}) {
        ASSERT_TRUE(cache.put(key, kb300));
        // The step gives each entry its own time of use; with equal times the eviction order would
        // not be determined.
        clock.advanceMs(1000);
    }
    ASSERT_TRUE(cache.get("a").has_value());   // "a" is now the most recent
    clock.advanceMs(1000);
    // Counting from the start, b was last used at 1 s, c at 2 s and a at 3 s. Adding d at 4 s
    // therefore drops b and leaves 900 bytes.
    ASSERT_TRUE(cache.put("d", kb300));

    EXPECT_TRUE(cache.get("a").has_value());
    EXPECT_FALSE(cache.get("b").has_value()) << "the least recently used entry goes first";
    EXPECT_TRUE(cache.get("c").has_value());
    EXPECT_EQ(cache.get("d"), kb300);
    EXPECT_LE(cache.totalBytes(), 1000);

    EXPECT_FALSE(cache.put("huge", QByteArray(1001, 'x'))) << "an entry larger than the bound is not kept";
    EXPECT_TRUE(cache.get("d").has_value()) << "and does not push others out";

    // A cache opened again on the same folder counts what is there and keeps the order.
    clock.advanceMs(1000);
    // The checks above read a, c and d at the same clock time. Reading c one second later and d
    // two seconds later leaves a as the oldest again.
    cache.get("c");
    clock.advanceMs(1000);
    cache.get("d");
    ImageDiskCache reopened(dir.filePath("images"), 1000);
    EXPECT_EQ(reopened.totalBytes(), 900);
    // Lowering the bound evicts at once: 900 - 300 = 600, so dropping a alone is enough.
    reopened.setMaxBytes(600);
    EXPECT_LE(reopened.totalBytes(), 600);
    EXPECT_TRUE(reopened.get("d").has_value());
    EXPECT_FALSE(reopened.get("a").has_value()) << "the oldest of a, c, d";
    // Counts the real files, which shows that eviction deletes from the folder and that the cache
    // keeps no extra file there.
    EXPECT_EQ(QDir(dir.filePath("images")).entryList(QDir::Files).size(), 2);
}

// Members are built in this order and destroyed in reverse: loader needs dir for its cache path,
// and it goes away before the server and the folder do.
struct ImageLoaderFixture : ::testing::Test {
    QTemporaryDir dir;
    HttpTestServer server;
    ImageLoader loader{dir.filePath("cache"), 10'000'000, 10'000'000};

    // Keeps a proxy set on the machine from standing between the tests and the local server.
    void SetUp() override { velnor::networkManager()->setProxy(QNetworkProxy::NoProxy); }
};

TEST_F(ImageLoaderFixture, WebPicturesAreCachedOnDiskAndFailuresAreReported)
{
    server.set("/red.png", {200, png(Qt::red)});
    server.set("/text", {200, "hello"});
    server.set("/forbidden.png", {403, "no"});

    const QString red = server.url("/red.png");
    auto [image, error] = loadNow(loader, red);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(server.requests("/red.png"), 1);

    // Later loads come from memory, then from the disk cache, without the network.
    loadNow(loader, red);
    // With memory emptied and the server closed, only the disk cache can supply the next load.
    loader.clearMemoryCache();
    server.close();
    auto [again, againError] = loadNow(loader, red);
    EXPECT_EQ(again.pixelColor(0, 0), QColor(Qt::red)) << againError.toStdString();
    EXPECT_EQ(server.requests("/red.png"), 1);

    // The first server is closed by now, so the failures need one that answers. They cover a good
    // status with a body that is no picture, an error status, and a path that was never set.
    HttpTestServer other;
    other.set("/text", {200, "hello"});
    other.set("/forbidden.png", {403, "no"});
    for (const QString& path : {QString("/text"), QString("/forbidden.png"), QString("/missing.png")}) {
        SCOPED_TRACE(path.toStdString());
        auto [failed, text] = loadNow(loader, other.url(path));
        EXPECT_TRUE(failed.isNull());
        EXPECT_FALSE(text.isEmpty());
    }
    EXPECT_FALSE(loader.diskCache().get(other.url("/text")).has_value()) << "bytes that are no picture are not cached";
}

TEST_F(ImageLoaderFixture, FilesLoadOnlyFromAllowedFolders)
{
    const QString root = dir.filePath("project");
    writeFile(root + "/storage/blue.png", png(Qt::blue));
    // Holds the same picture as the allowed file, so only its location can make the load fail.
    writeFile(dir.filePath("elsewhere/blue.png"), png(Qt::blue));
    loader.setAllowedRoots({root});

    auto [image, error] = loadNow(loader, QUrl::fromLocalFile(root + "/storage/blue.png").toString());
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue)) << error.toStdString();
    auto [refused, text] = loadNow(loader, QUrl::fromLocalFile(dir.filePath("elsewhere/blue.png")).toString());
    EXPECT_TRUE(refused.isNull());
    EXPECT_TRUE(text.contains("cannot be loaded")) << text.toStdString();
}

TEST_F(ImageLoaderFixture, TheShippedAvatarLoadsWithoutNetworkOrFolders)
{
    // The default of both avatar settings: an unset setting still shows a face.
    for (const QString& address : {cloud::Settings().defaultAvatarUrl, cloud::Settings().links.defaultPostAvatarUrl}) {
        // No root is allowed and the server has no answer set, so the picture has to come from
        // inside the program.
        auto [image, error] = loadNow(loader, address);
        ASSERT_FALSE(image.isNull()) << address.toStdString() << ": " << error.toStdString();
        EXPECT_GE(image.width(), 96);
        EXPECT_EQ(image.width(), image.height());
    }
}

TEST_F(ImageLoaderFixture, WidgetShowsTheLatestAddressOnly)
{
    const QString root = dir.filePath("project");
    writeFile(root + "/green.png", png(Qt::green, QSize(40, 20)));
    loader.setAllowedRoots({root});
    server.set("/red.png", {200, png(Qt::red)});
    // Keeps the red picture's answer back, so the widget is still loading when the second address
    // replaces the first.
    server.setHolding(true);

    NetworkImage widget;
    widget.setLoader(&loader);
    widget.resize(40, 40);
    widget.setAddress(server.url("/red.png"));
    EXPECT_EQ(widget.state(), NetworkImage::State::Loading);
    // Created after the first address is set and before the second, so it catches a signal sent
    // from inside the second setAddress.
    QSignalSpy loaded(&widget, &NetworkImage::loaded);
    widget.setAddress(QUrl::fromLocalFile(root + "/green.png").toString());
    // A file read that is done before the widget awaits it is taken at once,
    // inside setAddress, so the signal may already be in the spy.
    ASSERT_TRUE(!loaded.isEmpty() || loaded.wait(5000)) << int(widget.state()) << widget.error().toStdString();
    server.setHolding(false);   // the first address answers late
    // Leaves time for the late red answer to arrive; the checks below then show that it neither
    // replaced the green picture nor sent a second signal.
    QTest::qWait(200);
    EXPECT_EQ(widget.state(), NetworkImage::State::Loaded);
    EXPECT_EQ(widget.image().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(loaded.size(), 1);

    // Cover fills the square box; the circle leaves the corners unpainted.
    widget.setCircle(true);
    // To cover the 40x40 box, the 40x20 picture is doubled to 80x40 and its sides are cut. The
    // circle has its centre at (20, 20) and radius 20: (20, 2) lies 18 away and is painted, (1, 1)
    // lies about 27 away and is not.
    QImage shot = widget.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(20, 2), QColor(Qt::green));
    EXPECT_NE(shot.pixelColor(1, 1), QColor(Qt::green));
    widget.setCircle(false);
    widget.setFit(NetworkImage::Fit::Contain);
    // Contain keeps the picture at 40x20, so a band stays free above it. Row 2 falls in that band
    // and row 20 in the picture.
    shot = widget.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::green));
    EXPECT_NE(shot.pixelColor(20, 2), QColor(Qt::green)) << "contain letterboxes a wide picture";

    QSignalSpy failed(&widget, &NetworkImage::failed);
    // Lies outside the only allowed root, so the widget must give up the picture it shows and
    // report a failure.
    widget.setAddress("file:///etc/passwd");
    ASSERT_TRUE(!failed.isEmpty() || failed.wait(5000));
    EXPECT_EQ(widget.state(), NetworkImage::State::Failed);
}

TEST_F(ImageLoaderFixture, APictureWhoseWidgetIsGoneIsNeitherDecodedNorCached)
{
    server.set("/red.png", {200, png(Qt::red)});
    server.setHolding(true);
    // On the heap, because the test has to destroy it in the middle of the load.
    auto* widget = new NetworkImage;
    widget->setLoader(&loader);
    const QString red = server.url("/red.png");
    widget->setAddress(red);
    // The request must have reached the server before the widget goes; otherwise the test would
    // only cover a load that had not started.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests("/red.png"), 1, 5000);
    delete widget;   // its row scrolled far away while the picture was on its way
    server.setHolding(false);
    // Gives an answer that was still wanted time to arrive and be stored, so the empty caches
    // below mean something.
    QTest::qWait(200);
    EXPECT_FALSE(loader.cached(red).has_value());
    EXPECT_FALSE(loader.diskCache().get(red).has_value());

    // Asked for again, it loads as usual.
    auto [image, error] = loadNow(loader, red);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red)) << error.toStdString();
    // The second request confirms that nothing was kept from the abandoned load.
    EXPECT_EQ(server.requests("/red.png"), 2);
}

TEST_F(ImageLoaderFixture, APictureLargerThanTheCapFailsAndIsNotKept)
{
    // The cap counts the encoded PNG bytes, not the pixels, so the cases take their limits from
    // this array's size.
    const QByteArray picture = png(Qt::blue, QSize(64, 64));
    server.set("/blue.png", {200, picture});
    const QString address = server.url("/blue.png");
    const struct {
        const char* name;
        qint64 cap;
        bool loads;
    } cases[] = {
        {"one byte over the cap", picture.size() - 1, false},
        {"exactly the cap", picture.size(), true},
    };
    // The failing case has to run first: once the picture has loaded, it lies in the disk cache,
    // and the check that nothing was kept would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loader.setMaxDownloadBytes(c.cap);
        loader.clearMemoryCache();
        auto [image, error] = loadNow(loader, address);
        EXPECT_EQ(image.isNull(), !c.loads) << error.toStdString();
        EXPECT_EQ(loader.diskCache().get(address).has_value(), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(error.startsWith("[http/too-large]")) << error.toStdString();
        }
    }
}

// A load whose request the server holds ends at once, cancelled, when what
// carries its request goes away: the loader, or the program's network (at the
// program's end). Nothing is left waiting for an answer that cannot come.
TEST_F(ImageLoaderFixture, ALoadEndsAtOnceWhenItsLoaderOrTheNetworkGoesAway)
{
    server.set("/held.png", {200, png(Qt::red)});
    server.setHolding(true);
    // Each end function gets the owning pointer. The first destroys the loader; the second leaves
    // it alive and closes the network under it.
    const struct {
        const char* name;
        void (*end)(std::unique_ptr<ImageLoader>&);
    } cases[] = {
        {"loader", [](std::unique_ptr<ImageLoader>& loader) { loader.reset(); }},
        {"network", [](std::unique_ptr<ImageLoader>&) { velnor::closeNetwork(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velnor::networkManager()->setProxy(QNetworkProxy::NoProxy);
        auto owner = std::make_unique<ImageLoader>(dir.filePath(c.name), 10'000'000, 10'000'000);
        // Stays empty while the load is suspended; the coroutine fills it through a pointer when
        // the load succeeds, is cancelled or fails. It is declared before the task, so it outlives
        // it.
        std::optional<QString> ended;
        auto run = [](ImageLoader* l, QString address, std::optional<QString>* out) -> QCoro::Task<> {
            try {
                co_await l->load(address);
                *out = QStringLiteral("loaded");
            } catch (const toolkit::ImageLoadCancelled&) {
                *out = QStringLiteral("cancelled");
            } catch (const toolkit::ImageLoadError& e) {
                *out = QString::fromUtf8(e.what());
            }
        };
        // Both rounds ask the same server for the same path, so the count carries over: the first
        // round waits for 1, the second for 2.
        const int before = server.requests("/held.png");
        QCoro::Task<> loading = run(owner.get(), server.url("/held.png"), &ended);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests("/held.png"), before + 1, 5000);
        c.end(owner);
        // No event loop runs between the end function and this check, so the load must finish
        // inside that call. A cancellation that was merely queued would fail here.
        ASSERT_TRUE(ended.has_value()) << "the load still waits";
        EXPECT_EQ(*ended, "cancelled");
    }
}
