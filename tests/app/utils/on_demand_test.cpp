// The web view, video, PDF and charts code and their Qt modules are loaded by
// the first page that needs them, not at start-up; a module that cannot be
// loaded gives its page the page's failure text, and the program runs on.
#include "app_fixture.h"
#include "http_test_server.h"
#include "wait_for.h"

#include "screens/login_screen.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "screens/pdf/pdf_viewer_screen2.h"
#include "screens/studymang/statistics_page.h"
#include "screens/studymang/study_pie.h"
#include "screens/tutorials/lesson_screen.h"

#include <nimbel/modules.h>
#include <nimbel/services.h>
#include <video_player/video_player_service.h>
#include <web_view/web_view_service.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <functional>

namespace {

// Whether this process has a file of that name mapped.
bool mapped(const QString& fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    return all.contains(QByteArray("/").append(fileName.toUtf8()));
}

// The heavy parts: our module and the Qt library it brings in.
struct Heavy {
    const char* what;
    QString module;
    QString qtLibrary;
};
const Heavy kWebView{"web view", QStringLiteral("libvelnor_web_engine.so"), QStringLiteral("libQt6WebEngineCore.so")};
const Heavy kVideo{"video", QStringLiteral("libvelnor_video.so"), QStringLiteral("libQt6Multimedia.so")};
const Heavy kPdf{"PDF", QStringLiteral("libvelnor_pdf.so"), QStringLiteral("libQt6Pdf.so")};
const Heavy kCharts{"charts", QStringLiteral("libvelnor_charts.so"), QStringLiteral("libQt6Charts.so")};

bool loaded(const Heavy& h)
{
    return mapped(h.module) && mapped(h.qtLibrary);
}

QByteArray onePagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Notes"));
    }
    return buffer.data();
}

std::shared_ptr<Task> studied(qint64 seconds)
{
    auto t = std::make_shared<Task>();
    t->title = QStringLiteral("الدوال");
    t->material = QStringLiteral("رياضيات");
    t->studyType = QStringLiteral("درس");
    t->date = MicroDateTime(QDateTime::currentDateTime());
    t->accumulatedStudyTime = seconds;
    return t;
}

class OnDemand : public testing_support::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(WebViewService::kServiceName), &webView);
        QFile file(project.path(QStringLiteral("notes.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(onePagePdf());
        file.close();
        pdfLink = QUrl::fromLocalFile(file.fileName()).toString();
    }
    void TearDown() override
    {
        nimbel::Modules::setDirectory(QString());
        AppFixture::TearDown();
    }

    WebViewService webView;
    HttpTestServer server{[](const HttpTestServer::Request&) {
        return HttpTestServer::Reply{200, "<html><body>Lesson</body></html>"};
    }};
    QString pdfLink;
};

TEST_F(OnDemand, TheLoginPageLoadsNoneAndEachPageLoadsItsOwn)
{
    nav->push(new LoginScreen(QStringLiteral("ar")));
    settle();
    for (const Heavy& h : {kWebView, kVideo, kPdf, kCharts}) {
        EXPECT_FALSE(mapped(h.module)) << h.what;
        EXPECT_FALSE(mapped(h.qtLibrary)) << h.what;
    }
    // A local project listens without the cloud back end's Listen stream:
    // none of gRPC, protobuf or their support libraries is loaded.
    for (const char* stream : {"libvelnor_listen_stream.so", "libvelnor_firestore_proto.so", "libgrpc++.so",
                               "libgrpc.so", "libgpr.so", "libprotobuf.so", "libabsl_"}) {
        EXPECT_FALSE(mapped(QString::fromLatin1(stream))) << stream;
    }
    // Nothing has made a GL context: no GL driver is loaded.
    EXPECT_FALSE(mapped(QStringLiteral("libGLX_mesa.so.0"))) << "a GL context was made at start-up";

    // Each page loads its own part and no other's.
    const struct {
        const Heavy& heavy;
        std::function<bool()> open;   // opens the page and tells when it is done
    } pages[] = {
        {kPdf, [&] {
             auto* pdf = new PDFViewerScreen2(pdfLink);
             nav->push(pdf);
             return WaitFor([pdf] { return !pdf->isLoading(); }) && !pdf->localPathShown().isEmpty();
         }},
        {kCharts, [&] {
             auto* statistics = new StatisticsPage({studied(600)});
             nav->push(statistics);
             return WaitFor([statistics] { return statistics->materialChart()->isChartShown(); })
                 && !statistics->materialChart()->sliceLabels().isEmpty();
         }},
        {kVideo, [&] { return VideoPlayer::create(nav) != nullptr; }},
        {kWebView, [&] {
             auto* lesson = new LessonScreen(Lesson{QStringLiteral("الدرس 1"), server.url("/player")});
             nav->push(lesson);
             return WaitFor([lesson] { return !lesson->isLoading(); }, 60000) && lesson->isReady();
         }},
    };
    QStringList opened;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.heavy.what);
        EXPECT_FALSE(loaded(page.heavy)) << "loaded before its page";
        EXPECT_TRUE(page.open());
        EXPECT_TRUE(loaded(page.heavy));
        opened.append(page.heavy.module);
        for (const Heavy& h : {kWebView, kVideo, kPdf, kCharts}) {
            if (!opened.contains(h.module)) {
                EXPECT_FALSE(mapped(h.qtLibrary)) << h.what << " came with it";
            }
        }
    }
}

TEST_F(OnDemand, AModuleThatCannotBeLoadedGivesThePageItsFailureText)
{
    // A module stays loaded for the life of the process: this case needs a
    // process in which no earlier case loaded one (ctest runs each alone).
    for (const Heavy& h : {kWebView, kVideo, kPdf, kCharts}) {
        if (mapped(h.module))
            GTEST_SKIP() << h.what << " was loaded by an earlier case in this process";
    }
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    nimbel::Modules::setDirectory(empty.path());

    // A kept copy of a PDF stays for the next time: it is not taken for a
    // damaged file because the viewer could not be loaded.
    const QString kept = PDFViewerScreen::localPath(pdfLink);
    {
        QFile copy(kept);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(onePagePdf());
    }
    auto* pdf = new PDFViewerScreen(pdfLink);
    nav->push(pdf);
    ASSERT_TRUE(WaitFor([pdf] { return !pdf->isLoading(); }));
    auto* failure = pdf->findChild<QLabel*>(QStringLiteral("failureText"));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), QStringLiteral("Failed to load PDF"));
    EXPECT_TRUE(QFile::exists(kept));

    auto* statistics = new StatisticsPage({studied(600)});
    nav->push(statistics);
    StudyPieChart* chart = statistics->materialChart();
    ASSERT_TRUE(WaitFor([chart] { return chart->hasFailed(); }));
    auto* chartFailure = chart->findChild<QLabel*>(QStringLiteral("failureText"));
    ASSERT_NE(chartFailure, nullptr);
    EXPECT_EQ(chartFailure->text(), StudyPieChart::failureText());

    QString error;
    EXPECT_EQ(VideoPlayer::create(nav, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    auto* lesson = new LessonScreen(Lesson{QStringLiteral("الدرس 1"), server.url("/player")});
    nav->push(lesson);
    ASSERT_TRUE(WaitFor([lesson] { return !lesson->isLoading(); }));
    EXPECT_FALSE(lesson->isReady());

    // The program runs on, and a later page loads the module once it is there.
    nimbel::Modules::setDirectory(QString());
    auto* again = new PDFViewerScreen(pdfLink);
    nav->push(again);
    ASSERT_TRUE(WaitFor([again] { return !again->isLoading(); }));
    EXPECT_EQ(again->localPathShown(), kept);
    EXPECT_NE(again->view(), nullptr);
}

} // namespace
