/*
 * Runs the lesson upload code against two video libraries: an HTTP one talking to an in-process
 * test server, and a local one that keeps files in a project directory. An upload first creates a
 * video object, then sends the file into the id that came back, and the lesson's link is the
 * player address built from that id. The address tests cover the reverse step, finding the id in
 * an address. Each upload test builds its own library and LessonVideoUploads, waits for every
 * upload to end, and then inspects the server's recorded requests, the lesson state and the
 * captured log.
 */
#include "cloud/video/http_video_library.h"
#include "cloud/video/local_video_library.h"
#include "resources/lesson_video_uploads.h"

#include "http_test_server.h"

#include "cloud/core/wait.h"
#include "common/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <stdexcept>

using cloud::video::HttpVideoLibrary;
using cloud::video::LocalVideoLibrary;

namespace {

constexpr char kLibraryKey[] = "0a1b2c3d-4e5f-6a7b-8c9d0e1f2a3b-4c5d-6e7f";
const QString kGuid = QStringLiteral("5e3e1c1a-7f0b-4c4e-9a43-0123456789ab");

// Returns the full path, not the bare name. The file is flushed and closed when f goes out of
// scope, so a caller can open it straight away. The path is good only while dir lives, since
// QTemporaryDir removes its contents when destroyed.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return f.fileName();
}

// Turns the outcome into text: the exception's message when the address is refused, an empty
// string when it is accepted. Only std::runtime_error is caught, so an exception of another type
// escapes and fails the test.
QString transformError(const QString& address, const cloud::video::VideoLibrary& library)
{
    try {
        LessonVideoUploads::transformVideoUrl(address, library);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The API base gets a slash appended here, while the tests expect request paths that start with a
// single "/library/", so the library has to join base and path without doubling it. The server
// must outlive the uploads made through the result.
std::shared_ptr<HttpVideoLibrary> libraryOn(const HttpTestServer& server)
{
    return std::make_shared<HttpVideoLibrary>("12345", kLibraryKey, server.base() + "/", "https://player.example.net");
}

} // namespace

TEST(VideoAddresses, PlayerAddressComesFromTheIdAfterVideos)
{
    // The slashes are the other way round from libraryOn: none on the API base, one on the player
    // base. The expected address still has exactly one slash before "embed".
    HttpVideoLibrary library("12345", kLibraryKey, "https://api.example.net", "https://player.example.net/");
    const QString flags = "?autoplay=true&loop=false&muted=false&preload=true&responsive=true";
    struct Case {
        QString address, id; // empty id: no video id in the address
    };
    // The id is the path segment right after "videos" and ends at the next slash or at the query:
    // "AbC-09?x=1" gives "AbC-09" and "abc/def" gives "abc". "%2E%2E" is the encoded form of ".."
    // and gives no id, and a "video" segment does not count as "videos".
    const Case cases[] = {
        {"https://api.example.net/library/12345/videos/" + kGuid, kGuid},
        {"https://api.example.net/library/12345/videos/AbC-09?x=1", "AbC-09"},
        {"https://api.example.net/library/12345/videos/abc/def", "abc"},
        {"https://api.example.net/library/12345/videos/", ""},
        {"https://api.example.net/library/12345/videos/%2E%2E", ""},
        {"https://api.example.net/library/12345/video/abc", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        if (c.id.isEmpty()) {
            EXPECT_EQ(transformError(c.address, library), "Invalid URL format: unable to extract video ID.")
                << c.address.toStdString();
        } else {
            EXPECT_EQ(LessonVideoUploads::transformVideoUrl(c.address, library),
                      "https://player.example.net/embed/12345/" + c.id + flags)
                << c.address.toStdString();
        }
    }
}

TEST(VideoAddresses, OnlyLettersDigitsAndHyphensAreVideoIds)
{
    struct Case {
        QString id;
        bool ok;
    };
    // Ids end up in request paths and player addresses, so anything that could change a path is
    // refused: slashes, dots, "?" and also "%", which would let "a%2F" carry an encoded slash. "é"
    // is a letter but not an ASCII one, and it is refused too.
    const Case cases[] = {
        {kGuid, true},  {"ABC-def-123", true}, {"", false},     {"../x", false},
        {"a/b", false}, {"a b", false},        {"a?b", false},  {"é", false},
        {"a%2F", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cloud::video::VideoLibrary::isVideoId(c.id), c.ok) << c.id.toStdString();
}

TEST(VideoLibraryChoice, TheSettingsPickTheBackEnd)
{
    struct Case {
        const char* name;
        QString backend;
        cloud::VideoLibrarySettings video;
        const char* expected; // "http", "local" or "none"
    };
    // Complete video settings win over the back end's name: the first case says "local" and still
    // gets the HTTP library. Leaving out just the key is enough to fall back, as the second case
    // shows. With a cloud back end and no settings there is no library to fall back to.
    const Case cases[] = {
        {"all four set", "local", {"7", kLibraryKey, "https://api.example.net", "https://player.example.net"}, "http"},
        {"no key, local project", "local", {"7", "", "https://api.example.net", "https://player.example.net"}, "local"},
        {"nothing set, local project", "local", {}, "local"},
        {"nothing set, cloud back end", "cloud", {}, "none"},
    };
    QTemporaryDir project;
    for (const Case& c : cases) {
        cloud::Settings s;
        s.backend = c.backend;
        s.projectDir = project.path();
        s.video = c.video;
        const auto library = cloud::video::openVideoLibrary(s);
        // A dynamic_cast of a null pointer gives null, so a missing library falls through both
        // tests to "none" without a check of its own.
        const char* kind = dynamic_cast<HttpVideoLibrary*>(library.get())    ? "http"
                           : dynamic_cast<LocalVideoLibrary*>(library.get()) ? "local"
                                                                              : "none";
        EXPECT_STREQ(kind, c.expected) << c.name;
    }
}

// Per lesson: a creation, then a streamed upload into that object, with the key
// and the content types, progress to 100 %, and the player address as the link.
TEST(HttpVideoUploads, EachLessonIsCreatedThenStreamedIntoItsOwnObject)
{
    // Shared with the server's handler by reference, so the guid numbers follow the order of
    // creations, not the lesson index: lesson 0 gets vid-1, and lesson 2 gets vid-2 because lesson
    // 1 creates nothing.
    int created = 0;
    HttpTestServer server([&created](const HttpTestServer::Request& r) {
        if (r.method == "POST")
            return HttpTestServer::Reply{200, QStringLiteral("{\"guid\":\"vid-%1\"}").arg(++created).toUtf8()};
        return HttpTestServer::Reply{200, "{\"success\":true}"};
    });
    QTemporaryDir scratch;
    // 3 MiB plus 17 bytes is an odd size, so it cannot be cut into equal chunks of any even
    // length. The body check further down therefore also covers a short last piece.
    const QByteArray big(3 * 1024 * 1024 + 17, 'v');
    const QString intro = writeFile(scratch, "intro.mp4", big);
    const QString lesson2 = writeFile(scratch, "l2.mp4", "small video");

    LessonVideoUploads uploads(libraryOn(server));
    QStringList messages;
    uploads.setMessageSink([&messages](const QString& m) { messages << m; });
    uploads.setLessonCount(3);
    uploads.setVideoFile(0, intro);
    uploads.setVideoFile(2, lesson2); // lesson 1 has no video: skipped

    velnor::LogCapture log;
    // The uploads run strictly one after another, which is what makes the request order below
    // predictable. Lesson 1 reports success as well: having no video is not a failure.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cloud::blockingWait(uploads.uploadLessonFile(i, "Maths 3AS"))) << i;

    // Two lessons with two requests each. This is an ASSERT because the code below indexes up to
    // request 3.
    ASSERT_EQ(server.requests().size(), 4);
    const QString flags = "?autoplay=true&loop=false&muted=false&preload=true&responsive=true";
    for (int n = 0; n < 2; ++n) {
        // Creations sit at the even positions and uploads at the odd ones: for n = 1 the POST is
        // request 2 and the PUT is request 3, which goes to vid-2.
        const auto& post = server.requests()[2 * n];
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.path, "/library/12345/videos");
        EXPECT_EQ(post.header("AccessKey"), kLibraryKey);
        EXPECT_EQ(post.header("accept"), "application/json");
        EXPECT_EQ(post.header("content-type"), "application/json");
        EXPECT_EQ(post.body, "{\"title\":\"Maths 3AS\"}");
        const auto& put = server.requests()[2 * n + 1];
        EXPECT_EQ(put.method, "PUT");
        EXPECT_EQ(put.path, QByteArray("/library/12345/videos/vid-") + QByteArray::number(n + 1));
        EXPECT_EQ(put.header("AccessKey"), kLibraryKey);
        EXPECT_EQ(put.header("content-type"), "application/octet-stream");
    }
    EXPECT_EQ(server.requests()[1].body, big);
    EXPECT_EQ(server.requests()[3].body, "small video");

    EXPECT_EQ(uploads.lesson(0).link, "https://player.example.net/embed/12345/vid-1" + flags);
    EXPECT_EQ(uploads.introVideoLink(), uploads.lesson(0).link);
    EXPECT_EQ(uploads.lesson(1).link, "");
    EXPECT_EQ(uploads.lesson(2).link, "https://player.example.net/embed/12345/vid-2" + flags);
    EXPECT_DOUBLE_EQ(uploads.lesson(0).progress, 100.0);
    EXPECT_DOUBLE_EQ(uploads.lesson(1).progress, 0.0);
    // The skipped lesson counts in the average with its 0: (100 + 0 + 100) / 3, about 66.7.
    EXPECT_DOUBLE_EQ(uploads.overallProgress(), 200.0 / 3.0);
    EXPECT_EQ(messages, QStringList({"Video uploaded successfully", "Video uploaded successfully"}));
    EXPECT_TRUE(log.contains("Uploading Video of index : 0 : 100%"));
    EXPECT_TRUE(log.contains("Uploading Video of index : 2 : 100%"));
    // The key travels in a request header and must not leak into the log, here or in the failing
    // cases of the next test.
    EXPECT_FALSE(log.joined().contains(kLibraryKey));
}

// Every 2xx is a success; a failed creation logs its status and leaves the
// lesson without an upload; an unusable guid is a failed creation.
TEST(HttpVideoUploads, AnswersDecideEachLesson)
{
    struct Case {
        const char* name;
        int createStatus;
        QByteArray createBody;
        int uploadStatus;
        bool ok;
        int requests;
        const char* logged;
    };
    // The status is judged before the body: a 401 with a usable guid still fails. The three bad
    // guid cases log "200" because the creation's HTTP status is what gets printed, even when the
    // body is the reason. A failed creation stops at one request, so no file content is sent.
    const Case cases[] = {
        {"upload 200", 200, "{\"guid\":\"abc-1\"}", 200, true, 2, nullptr},
        {"creation 201, upload 201", 201, "{\"guid\":\"abc-1\"}", 201, true, 2, nullptr},
        {"creation 500", 500, "{}", 200, false, 1, "Failed to create video: 500"},
        {"creation 401", 401, "{\"guid\":\"abc-1\"}", 200, false, 1, "Failed to create video: 401"},
        {"guid with a slash", 200, "{\"guid\":\"../../videos/x\"}", 200, false, 1, "Failed to create video: 200"},
        {"guid missing", 200, "{}", 200, false, 1, "Failed to create video: 200"},
        {"guid not a text", 200, "{\"guid\":12}", 200, false, 1, "Failed to create video: 200"},
        {"upload 500", 200, "{\"guid\":\"abc-1\"}", 500, false, 2, "Error during upload: status 500"},
        {"upload 404", 200, "{\"guid\":\"abc-1\"}", 404, false, 2, "Error during upload: status 404"},
    };
    QTemporaryDir scratch;
    const QString file = writeFile(scratch, "v.mp4", "bytes");
    for (const Case& c : cases) {
        // A fresh server for each case keeps the request count per case. The handler holds c by
        // reference, which is fine because the server is destroyed before the loop moves on.
        HttpTestServer server([&c](const HttpTestServer::Request& r) {
            return r.method == "POST" ? HttpTestServer::Reply{c.createStatus, c.createBody}
                                      : HttpTestServer::Reply{c.uploadStatus, "{}"};
        });
        LessonVideoUploads uploads(libraryOn(server));
        uploads.setLessonCount(2);
        uploads.setVideoFile(0, file);
        velnor::LogCapture log;
        EXPECT_EQ(cloud::blockingWait(uploads.uploadLessonFile(0, "T")), c.ok) << c.name;
        EXPECT_EQ(server.requests().size(), c.requests) << c.name;
        EXPECT_EQ(uploads.lesson(0).link.isEmpty(), !c.ok) << c.name;
        // The intro link is an optional and has no value after a failure, whereas the lesson's own
        // link is then an empty string.
        EXPECT_EQ(uploads.introVideoLink().has_value(), c.ok) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.joined().toStdString();
        }
        EXPECT_FALSE(log.joined().contains(kLibraryKey)) << c.name;
    }
}

TEST(HttpVideoUploads, NoAnswerIsAFailedUpload)
{
    // Both requests would be answered with 200. The failure comes from the file, whose path does
    // not exist, so it shows up in the upload step after a creation that worked.
    HttpTestServer server([](const HttpTestServer::Request& r) {
        return r.method == "POST" ? HttpTestServer::Reply{200, "{\"guid\":\"abc\"}"} : HttpTestServer::Reply{200, "{}"};
    });
    auto library = libraryOn(server);
    LessonVideoUploads uploads(library);
    uploads.setLessonCount(1);
    uploads.setVideoFile(0, "/nonexistent/video.mp4");
    velnor::LogCapture log;
    EXPECT_FALSE(cloud::blockingWait(uploads.uploadLessonFile(0, "T")));
    EXPECT_TRUE(log.contains("Error during upload: ")) << log.joined().toStdString();
    EXPECT_EQ(uploads.lesson(0).link, "");

    // Without a file the teacher is told to choose one, and nothing is sent.
    QStringList messages;
    uploads.setMessageSink([&messages](const QString& m) { messages << m; });
    // Taken at this point because the upload above has already talked to the server; only requests
    // after it would break the check.
    const int before = int(server.requests().size());
    EXPECT_EQ(cloud::blockingWait(uploads.uploadVideoFile("", 0)), "");
    EXPECT_EQ(messages, QStringList{"Please select a video file first."});
    EXPECT_EQ(server.requests().size(), before);
}

TEST(LocalVideoUploads, VideosAreStoredInTheProjectAndFoundFromTheirPlayerAddress)
{
    QTemporaryDir project, scratch;
    auto library = std::make_shared<LocalVideoLibrary>(project.path(), "");
    const QString videoDir = QDir(project.path()).filePath("video");
    // The player base is the file URL of the project's video directory, compared in fully encoded
    // form so that special characters in the temporary path cannot cause a mismatch.
    EXPECT_EQ(library->playerBase(), QUrl::fromLocalFile(videoDir).toString(QUrl::FullyEncoded));
    EXPECT_EQ(library->libraryId(), "1");

    const QByteArray content(700 * 1024, 'x');
    LessonVideoUploads uploads(library);
    uploads.setLessonCount(2);
    uploads.setVideoFile(0, writeFile(scratch, "intro.mp4", content));
    uploads.setVideoFile(1, writeFile(scratch, "empty.mp4", ""));
    ASSERT_TRUE(cloud::blockingWait(uploads.uploadLessonFile(0, "Physique")));
    ASSERT_TRUE(cloud::blockingWait(uploads.uploadLessonFile(1, "Physique")));

    const QString link = uploads.lesson(0).link;
    // The id is generated, so only the start and the end of the link can be checked. The lookup
    // below gets the link with its query flags and has to ignore them.
    EXPECT_TRUE(link.startsWith(library->playerBase() + "/embed/1/")) << link.toStdString();
    EXPECT_TRUE(link.endsWith("?autoplay=true&loop=false&muted=false&preload=true&responsive=true"));
    const QString stored = library->videoFileOfPlayerAddress(link);
    ASSERT_FALSE(stored.isEmpty());
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
    EXPECT_DOUBLE_EQ(uploads.lesson(0).progress, 100.0);
    // An empty file sends no chunk: its progress stays 0, yet it is stored.
    EXPECT_DOUBLE_EQ(uploads.lesson(1).progress, 0.0);
    EXPECT_TRUE(QFileInfo(library->videoFileOfPlayerAddress(uploads.lesson(1).link)).isFile());
    // Both lessons were uploaded under the same title, so the title cannot be what tells the
    // stored files apart.
    EXPECT_NE(uploads.lesson(0).link, uploads.lesson(1).link);

    // An address outside this library's player base names no stored file, and neither does one
    // whose encoded "../" would climb out of the video directory.
    EXPECT_EQ(library->videoFileOfPlayerAddress("https://player.example.net/embed/1/abc"), "");
    EXPECT_EQ(library->videoFileOfPlayerAddress(library->playerBase() + "/embed/1/..%2F..%2Fx"), "");
    // An upload into an object never created is refused.
    const auto answer = cloud::blockingWait(library->uploadVideo("never-created", writeFile(scratch, "a", "b")));
    // The refusal arrives as a status in the answer, as an HTTP server would give it, and not as
    // an exception.
    EXPECT_EQ(answer.status, 404);
}
