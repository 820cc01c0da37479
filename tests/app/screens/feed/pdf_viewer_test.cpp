/*
 * Checks the PDF viewer from address to shown pages: how a kept copy is named, when the file is
 * fetched, and what is left after a failure. A test sets an answer on the test server, opens the
 * viewer through the fixture and waits for loading to finish, then looks at the document, the file
 * on disk and the number of requests. Kept copies outlive a screen, so the fixture remembers each
 * link it opens and removes the copy in TearDown.
 */
#include "app_fixture.h"
#include "http_test_server.h"
#include "wait_for.h"

#include "common/log.h"
#include "screens/pdf/pdf_viewer_screen.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPdfView>
#include <QRegularExpression>
#include <QSignalSpy>

using testing_support::AppFixture;

namespace {

QByteArray viewerPdfBytes(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    // The writer starts on a first page of its own, so three pages take two newPage calls.
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(100, 100, QStringLiteral("page %1").arg(i + 1));
    }
    // Ending the painter finishes the document; bytes returned before that would lack the end of
    // the PDF.
    painter.end();
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PdfViewerTest : public AppFixture {
protected:
    void TearDown() override
    {
        for (const QString& link : used)
            QFile::remove(PDFViewerScreen::localPath(link));
        AppFixture::TearDown();
    }
    // Opens the viewer on `link` and waits until it has finished loading.
    PDFViewerScreen* open(const QString& link)
    {
        used << link;
        auto* screen = new PDFViewerScreen(link);
        // Connected before the push, so a load that ends during the push is counted. Failed loads
        // emit the signal as well, which lets the failure tests use this helper.
        QSignalSpy done(screen, &PDFViewerScreen::loadingFinished);
        nav->push(screen);
        EXPECT_TRUE(WaitFor([&] { return done.count() == 1; }));
        return screen;
    }
    static bool showsFailure(PDFViewerScreen* screen)
    {
        auto* text = screen->findChild<QLabel*>("failureText");
        return text && text->text() == QStringLiteral("Failed to load PDF");
    }
    HttpTestServer server;
    QStringList used;
};

} // namespace

TEST(PdfViewerNames, OneDigestNamePerAddress)
{
    const QString a = PDFViewerScreen::generateFileName(QStringLiteral("https://files.example/a.pdf"));
    // The name is forty hex digits and the extension, so slashes or great length in an address
    // never reach the file system.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.pdf$")).match(a).hasMatch());
    // Finding the kept copy again depends on one address giving the same name each time.
    EXPECT_EQ(a, PDFViewerScreen::generateFileName(QStringLiteral("https://files.example/a.pdf")));
    EXPECT_NE(a, PDFViewerScreen::generateFileName(QStringLiteral("https://files.example/b.pdf")));
    EXPECT_EQ(PDFViewerScreen::generateFileName(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709.pdf"));
    EXPECT_TRUE(PDFViewerScreen::localPath(QStringLiteral("x")).endsWith(QLatin1Char('/') + PDFViewerScreen::generateFileName("x")));
}

TEST_F(PdfViewerTest, DownloadsOnceAndShowsThePages)
{
    server.set(QStringLiteral("/doc.pdf"), {200, viewerPdfBytes(3)});
    const QString link = server.url(QStringLiteral("/doc.pdf"));
    // A copy left by an earlier run would be shown without a request, and the count at the end
    // would be 0.
    QFile::remove(PDFViewerScreen::localPath(link));
    velnor::LogCapture log;
    PDFViewerScreen* first = open(link);
    EXPECT_EQ(first->appBar()->title(), QStringLiteral("PDF Viewer"));
    ASSERT_NE(first->view(), nullptr);
    EXPECT_EQ(first->document()->pageCount(), 3);
    EXPECT_EQ(first->view()->pageMode(), QPdfView::PageMode::MultiPage);
    EXPECT_EQ(first->view()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    EXPECT_TRUE(log.contains(QStringLiteral("Rendered 3 pages")));
    EXPECT_EQ(first->localPathShown(), PDFViewerScreen::localPath(link));
    nav->pop();
    settle();

    // The kept copy is shown without asking again.
    PDFViewerScreen* second = open(link);
    EXPECT_NE(second->view(), nullptr);
    // Still one request after two openings: the second came from the file.
    EXPECT_EQ(server.requests(QStringLiteral("/doc.pdf")), 1);
}

TEST_F(PdfViewerTest, FailuresLeaveNoCopyBehind)
{
    server.set(QStringLiteral("/missing.pdf"), {404, "not here"});
    server.set(QStringLiteral("/page.html"), {200, "<html>not a pdf</html>"});
    const struct {
        const char* name;
        QString link;
        int requests;
    } cases[] = {
        {"error status", server.url(QStringLiteral("/missing.pdf")), 1},
        {"not a PDF", server.url(QStringLiteral("/page.html")), 1},
        {"scheme not allowed", QStringLiteral("ftp://files.example/a.pdf"), 0},
        {"file outside the project", QStringLiteral("file:///etc/hostname"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velnor::LogCapture log;
        PDFViewerScreen* screen = open(c.link);
        EXPECT_TRUE(showsFailure(screen));
        // A kept error page would be taken for the document on the next opening.
        EXPECT_FALSE(QFile::exists(PDFViewerScreen::localPath(c.link)));
        // The log capture is made anew for each case, so the one error line belongs to this link.
        EXPECT_TRUE(log.lines().filter(QRegularExpression(QStringLiteral("^Error: "))).size() == 1) << log.joined().toStdString();
        nav->pop();
        settle();
    }
    EXPECT_EQ(server.requests(QStringLiteral("/missing.pdf")), 1);
}

TEST_F(PdfViewerTest, ACopyCutShortIsFetchedAgain)
{
    const QByteArray whole = viewerPdfBytes(2);
    server.set(QStringLiteral("/notes.pdf"), {200, whole});
    const QString link = server.url(QStringLiteral("/notes.pdf"));
    // A PDF keeps its cross-reference data at the end, so the first third of the file cannot be
    // read as a whole document.
    writeFile(PDFViewerScreen::localPath(link), whole.left(whole.size() / 3));
    PDFViewerScreen* screen = open(link);
    ASSERT_NE(screen->view(), nullptr);
    EXPECT_EQ(screen->document()->pageCount(), 2);
    // With the short file in place, one request shows that its mere presence was not enough to
    // skip the download.
    EXPECT_EQ(server.requests(QStringLiteral("/notes.pdf")), 1);
    QFile kept(PDFViewerScreen::localPath(link));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The download has replaced the short file in full, not been added to it.
    EXPECT_EQ(kept.readAll(), whole);
}
