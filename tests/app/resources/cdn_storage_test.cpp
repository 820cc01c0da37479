/*
 * Covers CDN object names and their encoded addresses, the choice of a back end from the settings,
 * and storing and deleting through a local and an HTTP zone. The static helpers of CdnStorage are
 * tested first, in both directions: objectPath builds an encoded path and segmentsOf takes one
 * apart. The local zone then works in a temporary directory, and the HTTP zone talks to a test
 * server that keeps the requests for inspection. Deleting starts from the public address, which a
 * zone first has to map back to its own folder and name.
 */
#include "cloud/cdn/cdn_storage.h"
#include "cloud/cdn/http_cdn_storage.h"
#include "cloud/cdn/local_cdn_storage.h"

#include "http_test_server.h"

#include "cloud/core/error.h"
#include "cloud/core/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using cloud::cdn::CdnStorage;

namespace {

// Gives the code of the cloud::Error thrown by the call, or an empty string if it returns
// normally, so a comparison with an expected code also fails when nothing is thrown. Other
// exception types pass through to the test.
QString errorCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const cloud::Error& e) {
        return e.code();
    }
    return {};
}

// The file is closed when f goes out of scope, so the content is written out before the caller
// uses the returned path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return f.fileName();
}

} // namespace

TEST(CdnNames, FoldersAndNamesBecomeEncodedSegments)
{
    struct Case {
        QString folder, name, path;
    };
    // Each segment is encoded by itself, so the slashes between folders stay. Inside a name, ?, #
    // and % are escaped, as they would otherwise begin a query, a fragment or another escape. The
    // slash at the end of a folder is dropped, and two dots within a longer name are allowed.
    const Case cases[] = {
        {"posts", "1700000000000_0a1b2c3d.jpg", "posts/1700000000000_0a1b2c3d.jpg"},
        {"comments/images", "photo.PNG", "comments/images/photo.PNG"},
        {"comments/pdfs/", "cours de maths.pdf", "comments/pdfs/cours%20de%20maths.pdf"},
        {"rooms", "صورة.jpg", "rooms/%D8%B5%D9%88%D8%B1%D8%A9.jpg"},
        {"posts", "a?b#c%d.jpg", "posts/a%3Fb%23c%25d.jpg"},
        {"posts", "notes..v2.pdf", "posts/notes..v2.pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CdnStorage::objectPath(c.folder, c.name), c.path) << c.name.toStdString();
        // The way back has to give the plain text again. SkipEmptyParts drops the empty piece
        // after "comments/pdfs/", which would otherwise put two slashes before the expected name.
        EXPECT_EQ(CdnStorage::segmentsOf(c.path).join('/'),
                  QString(c.folder.split('/', Qt::SkipEmptyParts).join('/') + "/" + c.name));
    }
}

TEST(CdnNames, PathTricksAreRefused)
{
    struct Case {
        QString folder, name;
    };
    // Folder and name follow the same rule: no segment may be . or .., and a backslash counts as a
    // separator too. Otherwise a name could lead out of its folder.
    const Case cases[] = {
        {"posts", "a/b.jpg"},    {"posts", ".."},          {"posts", "."},
        {"posts", ""},           {"../posts", "a.jpg"},    {"posts/../../x", "a.jpg"},
        {"posts", "..\\a.jpg"},  {"posts\\..", "a.jpg"},   {"./posts", "a.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorCode([&] { CdnStorage::objectPath(c.folder, c.name); }), "cdn/invalid-name")
            << c.folder.toStdString() << " | " << c.name.toStdString();
    // These are judged after decoding: %2E%2E is .. and a%2Fb is a/b, which a look at the raw text
    // would miss. The code differs from the one above because an address is being read, not a name
    // built.
    for (const QString encoded : {"posts/%2E%2E/x.jpg", "posts/a%2Fb.jpg", "posts//x.jpg", "%2E%2E"})
        EXPECT_EQ(errorCode([&] { CdnStorage::segmentsOf(encoded); }), "cdn/invalid-url") << encoded.toStdString();
}

TEST(CdnZoneChoice, TheSettingsPickTheBackEnd)
{
    struct Case {
        const char* name;
        QString backend, host, zone, key;
        const char* expected; // "http", "local" or "none"
    };
    // With host, zone and key all set, the HTTP zone wins even for a local project. With the key
    // empty, the same host and zone lead a local project to its own folder.
    const Case cases[] = {
        {"all three set", "local", "storage.example.net", "zone1", "key-1", "http"},
        {"cloud back end, all set", "cloud", "storage.example.net", "zone1", "key-1", "http"},
        {"no key, local project", "local", "storage.example.net", "zone1", "", "local"},
        {"nothing set, local project", "local", "", "", "", "local"},
        {"nothing set, cloud back end", "cloud", "", "", "", "none"},
    };
    QTemporaryDir project;
    for (const Case& c : cases) {
        cloud::Settings s;
        s.backend = c.backend;
        s.projectDir = project.path();
        s.cdn = {c.host, c.zone, c.key, QStringLiteral("https://cdn.example.net/")};
        const auto zone = cloud::cdn::openCdnStorage(s);
        // "none" stands for a zone of neither class, not for a null pointer: publicBaseUrl is
        // called on it below and still gives the configured address.
        const char* kind = dynamic_cast<cloud::cdn::HttpCdnStorage*>(zone.get())      ? "http"
                           : dynamic_cast<cloud::cdn::LocalCdnStorage*>(zone.get()) ? "local"
                                                                                    : "none";
        EXPECT_STREQ(kind, c.expected) << c.name;
        EXPECT_EQ(zone->publicBaseUrl(), "https://cdn.example.net/") << c.name;
    }
}

TEST(LocalCdn, FilesLiveInTheProjectUnderTheZoneWithFileUrlAddresses)
{
    QTemporaryDir project, scratch;
    cloud::cdn::LocalCdnStorage zone(project.path(), "pictures");
    const QString zoneDir = QDir(project.path()).filePath("cdn/pictures");
    EXPECT_EQ(zone.zoneDir(), zoneDir);
    // This zone is given no public address, so its own folder serves as one. The slash at the end
    // lets a folder and name be appended directly.
    EXPECT_EQ(zone.publicBaseUrl(), QUrl::fromLocalFile(zoneDir).toString(QUrl::FullyEncoded) + "/");

    // At 600 * 1024 = 614400 bytes the copy reports progress at least twice, and the last report
    // must equal the full size.
    const QString source = writeFile(scratch, "in.bin", QByteArray(600 * 1024, 'z'));
    QList<qint64> sent;
    const auto put = cloud::blockingWait(
        zone.put(source, "comments/images", "my photo.PNG", [&sent](qint64 s, qint64) { sent.append(s); }));
    EXPECT_EQ(put.status, 201);
    EXPECT_EQ(put.storageAddress, QString(zone.publicBaseUrl() + "comments/images/my%20photo.PNG"));
    EXPECT_GE(sent.size(), 2);
    EXPECT_EQ(sent.last(), 600 * 1024);

    // On disk the name keeps its space; only the addresses carry %20, and toLocalFile decodes it
    // again.
    const QString stored = zoneDir + "/comments/images/my photo.PNG";
    ASSERT_TRUE(QFileInfo(stored).isFile());
    const QString publicAddress = zone.publicAddress("comments/images", "my photo.PNG");
    EXPECT_EQ(QUrl(publicAddress).toLocalFile(), stored);
    EXPECT_TRUE(zone.isPublicAddress(publicAddress));

    cloud::blockingWait(zone.removeByPublicAddress(publicAddress));
    EXPECT_FALSE(QFileInfo::exists(stored));
    // Deleting a second time is an error of its own and not a silent success.
    EXPECT_EQ(errorCode([&] { cloud::blockingWait(zone.removeByPublicAddress(publicAddress)); }),
              "cdn/object-not-found");
    EXPECT_EQ(errorCode([&] { cloud::blockingWait(zone.removeByPublicAddress("https://elsewhere.net/posts/a.jpg")); }),
              "cdn/invalid-url");
    // Decoded, this is posts/../../x, which would climb out of the zone's folder to cdn/x.
    EXPECT_EQ(errorCode([&] { cloud::blockingWait(zone.removeByPublicAddress(zone.publicBaseUrl() + "posts/%2E%2E/%2E%2E/x")); }),
              "cdn/invalid-url");
}

TEST(HttpCdn, PutAndDeleteHaveTheZoneShapes)
{
    HttpTestServer server([](const HttpTestServer::Request& r) {
        return HttpTestServer::Reply{r.method == "PUT" ? 201 : 200, "{}"};
    });
    cloud::cdn::HttpCdnStorage zone(server.base(), "zone1", "0a1b2c3d-key", "https://cdn.example.net/");
    QTemporaryDir scratch;
    const QString source = writeFile(scratch, "pic.jpg", "jpeg bytes");

    const auto put = cloud::blockingWait(zone.put(source, "comments/images", "a b.jpg"));
    EXPECT_EQ(put.status, 201);
    EXPECT_EQ(put.storageAddress, QString(server.base() + "/zone1/comments/images/a%20b.jpg"));
    // The request goes to the storage host, not to the address given: the public base is cut off
    // and the rest, still encoded, is put behind /zone1/.
    cloud::blockingWait(zone.removeByPublicAddress("https://cdn.example.net/comments/images/a%20b.jpg"));

    ASSERT_EQ(server.requests().size(), 2);
    const auto& p = server.requests()[0];
    EXPECT_EQ(p.method, "PUT");
    EXPECT_EQ(p.path, "/zone1/comments/images/a%20b.jpg");
    EXPECT_EQ(p.header("AccessKey"), "0a1b2c3d-key");
    EXPECT_EQ(p.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(p.body, "jpeg bytes");
    const auto& d = server.requests()[1];
    EXPECT_EQ(d.method, "DELETE");
    EXPECT_EQ(d.path, "/zone1/comments/images/a%20b.jpg");
    EXPECT_EQ(d.header("AccessKey"), "0a1b2c3d-key");

    // A host name alone is reached over HTTPS.
    cloud::cdn::HttpCdnStorage named("storage.example.net", "zone1", "k", "https://cdn.example.net/");
    EXPECT_EQ(named.storageAddress("posts", "x.jpg"), "https://storage.example.net/zone1/posts/x.jpg");
}

TEST(HttpCdn, RefusedDeletesFail)
{
    // A 404 gets a code of its own, so a caller can tell an object already gone from a refusal
    // such as the 401 given for other names.
    HttpTestServer server([](const HttpTestServer::Request& r) {
        return HttpTestServer::Reply{r.path.endsWith("gone.jpg") ? 404 : 401, "{}"};
    });
    cloud::cdn::HttpCdnStorage zone(server.base(), "zone1", "k", "https://cdn.example.net/");
    EXPECT_EQ(errorCode([&] { cloud::blockingWait(zone.removeByPublicAddress("https://cdn.example.net/posts/gone.jpg")); }),
              "cdn/object-not-found");
    EXPECT_EQ(errorCode([&] { cloud::blockingWait(zone.removeByPublicAddress("https://cdn.example.net/posts/x.jpg")); }),
              "cdn/delete-failed");
}
