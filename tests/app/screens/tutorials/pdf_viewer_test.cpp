// The PDF viewers against a loopback server: one copy per address, shared
// between openings; what fails (error status, content that is no PDF, a file
// over the size cap, an address of another scheme) shows "Failed to load PDF"
// and keeps nothing; a damaged copy is fetched again.
#include "courses_support.h"

#include "http_test_server.h"

#include "screens/pdf/pdf_viewer_screen.h"
#include "screens/pdf/pdf_viewer_screen2.h"
#include "screens/tutorials/files_screen.h"
#include "toolkit/file_cache.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRegularExpression>

using namespace coursetest;

namespace {

// Builds a one-page PDF in memory, which a loopback server hands out beside several bad replies.
// Two viewers load from it: PDFViewerScreen2 keeps its copies in the FileCache it is given,
// PDFViewerScreen under its own localPath(). The tests read the request counter to tell a reused
// copy from a new download, and overwrite copies on disk to force one. The last test uses the
// cache alone, for its byte bound and its key rules.
QByteArray onePagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter first and then the writer, which completes the
        // document. Reading the buffer before that would give an unfinished PDF.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Lesson"));
    }
    return buffer.data();
}

class PdfViewers : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        cloud::Settings settings;
        // The cap is low so that a small reply can pass it: /big.pdf is over 200000 bytes, and the
        // one-page PDF has to stay under it.
        settings.raw = {{QStringLiteral("pdf/maxBytes"), QStringLiteral("200000")}};
        app = project.makeDefaultApp(settings);
        pdf = onePagePdf();
        // The handler reads pdf when a request comes in and counts the request before choosing a
        // reply, so failed downloads count too.
        server.setHandler([this](const HttpTestServer::Request& r) {
            ++requests;
            if (r.path == "/a.pdf" || r.path == "/b.pdf")
                return HttpTestServer::Reply{200, pdf};
            // The status is 200, so only the content can give this reply away.
            if (r.path == "/text")
                return HttpTestServer::Reply{200, "<html>not a pdf</html>"};
            // Begins like a PDF, so a look at the first bytes would not refuse it; with 9 + 300000
            // bytes it is over the cap.
            if (r.path == "/big.pdf")
                return HttpTestServer::Reply{200, "%PDF-1.4\n" + QByteArray(300000, 'x')};
            return HttpTestServer::Reply{404, "missing"};
        });
    }
    PDFViewerScreen2* open2(const QString& link)
    {
        auto* viewer = new PDFViewerScreen2(link, &cache);
        nav->push(viewer);
        // Loading ends on success and on failure alike; callers tell them apart by
        // localPathShown(), which is empty after a failure.
        EXPECT_TRUE(WaitFor([viewer] { return !viewer->isLoading(); }));
        return viewer;
    }
    QByteArray pdf;
    HttpTestServer server;
    int requests = 0;
    // Lies in the fixture's scratch folder, which the base class builds before this member. The
    // bound of 10 MiB is far above what these tests store, so no copy is dropped for space.
    toolkit::FileCache cache{scratch.filePath("cache"), 10 * 1024 * 1024};
};

TEST_F(PdfViewers, LocalNamesAreTheDigestOfTheAddress)
{
    const QString a = PDFViewerScreen::generateFileName("https://x.example/a.pdf");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}\\.pdf$").match(a).hasMatch());
    EXPECT_EQ(a, PDFViewerScreen::generateFileName("https://x.example/a.pdf"));
    EXPECT_NE(a, PDFViewerScreen::generateFileName("https://x.example/b.pdf"));
    // Pins one exact name. The pattern above would also accept another digest of the same length.
    EXPECT_EQ(PDFViewerScreen::generateFileName("abc"), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d.pdf"));
    // The copies are in a folder of this user only.
    const QFileInfo folder(QFileInfo(PDFViewerScreen::localPath("abc")).path());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // The mask keeps the read bits of group and others; the result is empty only when neither is
    // set.
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST_F(PdfViewers, FailuresShowTheTextAndKeepNothing)
{
    const struct {
        const char* name;
        QString link;
        bool asks; // whether the server is asked at all
    } cases[] = {
        {"error status", server.url("/missing.pdf"), true},
        {"not a pdf", server.url("/text"), true},
        {"over the cap", server.url("/big.pdf"), true},
        {"other scheme", QStringLiteral("ftp://127.0.0.1/a.pdf"), false},
        {"file outside the project", QUrl::fromLocalFile(scratch.filePath("x.pdf")).toString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that the count and the log line below belong to this link alone.
        requests = 0;
        log.clear();
        PDFViewerScreen2* viewer = open2(c.link);
        EXPECT_TRUE(viewer->localPathShown().isEmpty());
        const QLabel* text = viewer->findChild<QLabel*>("failureText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("Failed to load PDF"));
        // Compares two booleans: an address with a refused scheme must leave the count at 0, the
        // others must reach the server.
        EXPECT_EQ(requests > 0, c.asks);
        EXPECT_TRUE(log.contains("Error: "));
        EXPECT_FALSE(cache.getFile(PDFViewerScreen::generateFileName(c.link)));

        // The same link in the other viewer, which has its own place for copies. Its requests come
        // after the count was checked.
        auto* page = new PDFViewerScreen(c.link);
        nav->push(page);
        ASSERT_TRUE(WaitFor([page] { return !page->isLoading(); }));
        EXPECT_TRUE(page->localPathShown().isEmpty());
        EXPECT_FALSE(QFile::exists(PDFViewerScreen::localPath(c.link)));
        // Two pops, for the page and the viewer under it, so that each case starts from the same
        // stack.
        nav->pop();
        nav->pop();
        settle();
    }
}

TEST_F(PdfViewers, ACopyIsFetchedOnceKeptOnClosingAndFetchedAgainWhenDamaged)
{
    const QString link = server.url("/a.pdf");
    PDFViewerScreen2* first = open2(link);
    ASSERT_FALSE(first->localPathShown().isEmpty());
    EXPECT_EQ(first->document()->pageCount(), 1);
    EXPECT_EQ(requests, 1);
    nav->pop(); // closing keeps the copy
    settle();
    PDFViewerScreen2* second = open2(link);
    EXPECT_EQ(second->localPathShown(), cache.getFile(PDFViewerScreen::generateFileName(link)));
    // Still 1: the second opening was served from the cache.
    EXPECT_EQ(requests, 1);
    nav->pop();
    settle();

    // A broken copy (half a file) is fetched again.
    QFile broken(*cache.getFile(PDFViewerScreen::generateFileName(link)));
    // The file keeps its name and loses half its bytes, so the cache still finds it and only a
    // check of the content can tell.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(pdf.left(pdf.size() / 2));
    broken.close();
    PDFViewerScreen2* third = open2(link);
    EXPECT_FALSE(third->localPathShown().isEmpty());
    EXPECT_EQ(requests, 2);
    nav->pop();
    settle();

    // The full page shares one copy per address, and mends a damaged one too.
    const QString other = server.url("/b.pdf");
    // localPath() depends on the address alone and not on the fixture's cache, so a copy left
    // there would spoil the count below.
    QFile::remove(PDFViewerScreen::localPath(other));
    for (int round = 0; round < 2; ++round) {
        auto* page = new PDFViewerScreen(other);
        nav->push(page);
        ASSERT_TRUE(WaitFor([page] { return !page->isLoading(); }));
        EXPECT_EQ(page->localPathShown(), PDFViewerScreen::localPath(other));
        nav->pop();
        settle();
    }
    // Two requests came from the tests above and one from these two rounds: the second round used
    // the first one's copy.
    EXPECT_EQ(requests, 3);
    QFile damaged(PDFViewerScreen::localPath(other));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Has a PDF's first bytes but nothing usable after them.
    damaged.write("%PDF-1.4 half");
    damaged.close();
    auto* page = new PDFViewerScreen(other);
    nav->push(page);
    ASSERT_TRUE(WaitFor([page] { return !page->isLoading(); }));
    EXPECT_FALSE(page->localPathShown().isEmpty());
    EXPECT_EQ(requests, 4);
    QFile::remove(PDFViewerScreen::localPath(other));
}

TEST_F(PdfViewers, TheFilePageHasOneAppBar)
{
    // The missing link makes the viewer fail, and the page must still show its title.
    // findChildren() also searches nested widgets, so a second bar inside the viewer would be
    // counted.
    auto* page = new FilesScreen(TutorialFile{QStringLiteral("ملخص"), server.url("/missing.pdf")});
    nav->push(page);
    ASSERT_TRUE(WaitFor([page] { return !page->viewer()->isLoading(); }));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("ملخص"));
    EXPECT_EQ(page->findChildren<toolkit::AppBar*>().size(), 1);
}

TEST(FileCache, BoundedByteSizeAndUsableKeysOnly)
{
    QTemporaryDir dir;
    toolkit::FileCache cache(dir.filePath("c"), 100);
    cache.putFile("a.pdf", QByteArray(60, 'a'));
    QFile a(dir.filePath("c/a.pdf"));
    // "a" is older than "b": it goes first when the bound is passed.
    QFile::setPermissions(a.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    a.open(QIODevice::ReadWrite);
    // Two writes in quick succession could carry the same time, so "a" is set back by a minute.
    // setFileTime() needs the file open, hence the permissions and the open() above.
    a.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
    a.close();
    // 60 + 60 = 120 bytes pass the bound of 100, so "a" goes and 60 remain.
    cache.putFile("b.pdf", QByteArray(60, 'b'));
    EXPECT_FALSE(cache.getFile("a.pdf"));
    EXPECT_TRUE(cache.getFile("b.pdf"));
    EXPECT_LE(cache.totalBytes(), 100);
    // A way out of the folder, a subfolder, an empty key, a leading dot and a space are each
    // refused with an exception, not turned into another name.
    for (const char* key : {"../x", "a/b", "", ".hidden", "x y"})
        EXPECT_THROW(cache.putFile(key, "x"), std::runtime_error) << key;
    cache.removeFile("b.pdf");
    EXPECT_FALSE(cache.getFile("b.pdf"));
}

} // namespace
