// The web view on the web engine: a player page from a loopback server shows
// in the lesson page; refused and unreachable addresses fail with their codes.
#include "courses_support.h"

#include "http_test_server.h"
#include "web_view_fakes.h"

#include "screens/tutorials/lesson_screen.h"
#include "widgets/video_web_view.h"
#include "cloud/app.h"
#include "cloud/core/uuid.h"
#include "cloud/video/local_video_library.h"

#include <nimbel/services.h>
#include <web_view/web_view_service.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>

using namespace coursetest;

#ifdef __SANITIZE_ADDRESS__
// The web engine, as it tears a page down, deletes one of its own objects
// through a pointer to a smaller type (in its own code, no frame of ours).
// AddressSanitizer cannot suppress that finding by place, so its check is off
// in this program only; every other check stays on.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

class WebView : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(WebViewService::kServiceName), &service);
    }
    WebViewService service;
    HttpTestServer server{[](const HttpTestServer::Request& r) {
        if (r.path == "/player")
            return HttpTestServer::Reply{200, "<html><body><video autoplay></video>Player</body></html>"};
        return HttpTestServer::Reply{404, "missing"};
    }};
};

TEST_F(WebView, APlayerPageShowsInTheLessonPage)
{
    if (!service.isAvailable())
        GTEST_SKIP() << "built without the web engine";
    auto* page = new LessonScreen(Lesson{QStringLiteral("الدرس 1"), server.url("/player")});
    QSignalSpy ready(page, &LessonScreen::webViewReady);
    nav->push(page);
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1 || !page->isLoading(); }, 60000));
    EXPECT_TRUE(page->isReady());
    EXPECT_FALSE(page->loadingText()->isVisible());
}

TEST_F(WebView, RefusedAndUnreachableAddressesFailWithTheirCodes)
{
    if (!service.isAvailable())
        GTEST_SKIP() << "built without the web engine";
    const struct {
        QString address;
        const char* code;
    } cases[] = {
        {QStringLiteral("javascript:alert(1)"), "refused-address"},
        {QStringLiteral("file:///etc/passwd"), "refused-address"},
        {QStringLiteral("http://127.0.0.1:1/player"), "load-failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(testing_support::webViewLoadErrorCode(c.address), QString::fromLatin1(c.code));
    }
}

// A local project's player address shows as the page playing the stored file.
TEST_F(WebView, ALocalPlayerAddressShowsItsPlayerPage)
{
    if (!service.isAvailable())
        GTEST_SKIP() << "built without the web engine";
    const auto library = std::dynamic_pointer_cast<cloud::video::LocalVideoLibrary>(
        cloud::video::openVideoLibrary(cloud::settings()));
    ASSERT_NE(library, nullptr);
    const QString id = cloud::uuidV4();
    QDir().mkpath(library->videosDir());
    QFile video(library->videoFile(id));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write("frames");
    video.close();
    auto* page = new LessonScreen(Lesson{QStringLiteral("الدرس 2"), library->playerAddress(id)});
    QSignalSpy ready(page, &LessonScreen::webViewReady);
    nav->push(page);
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1 || !page->isLoading(); }, 60000));
    EXPECT_TRUE(page->isReady());
}

} // namespace
