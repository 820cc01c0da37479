// File storage over REST against a loopback server: the resumable upload,
// download addresses, capped downloads, failures, and which addresses are
// this storage's own.
#include "rest_fixture.h"

#include "cloud/storage/rest/rest_storage.h"

#include <QTemporaryFile>

// Adds a storage on the base fixture's server, client and authorizer, so its requests, token
// refreshes and pauses are recorded in the same places as for the document tests.
class RestStorageTest : public RestStoreTest {
protected:
    // Initialized after the base class is complete, so the server's address and the client already
    // exist when makeStorage runs.
    std::shared_ptr<cloud::rest::RestStorage> storage = makeStorage();

    std::shared_ptr<cloud::rest::RestStorage> makeStorage()
    {
        cloud::rest::StorageOptions o;
        o.base = server.base() + "/v0";
        o.bucket = "demo-p.appspot.com";
        return cloud::rest::RestStorage::create(client, authorizer, o);
    }
    // Matches requests with any query, because the fixture drops everything from "?" before it
    // looks up a route.
    static constexpr const char* kObjects = "/v0/b/demo-p.appspot.com/o";
};

// The first request announces the name and size, and its answer gives the address to which the
// second sends all the bytes.
TEST_F(RestStorageTest, UploadStartsThenSendsTheBytesInOneFinalizingRequest)
{
    const QByteArray bytes(300 * 1024, 'x');
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(bytes);
    // Writes out what is still buffered. The file stays on disk until the object is destroyed, so
    // putFile can open it by name.
    file.close();

    route(kObjects, {{200, "{}", false, {{"X-Goog-Upload-URL", (server.base() + "/upload/abc").toUtf8()},
                                         {"X-Goog-Upload-Status", "active"}}}});
    route("/upload/abc", {{200, "{\"name\":\"posts/u1/a b.jpg\",\"downloadTokens\":\"tok-1,tok-2\"}"}});
    std::vector<std::pair<qint64, qint64>> progress;
    const cloud::TaskSnapshot done = cloud::blockingWait(
        storage->ref("posts/u1/a b.jpg").putFile(file.fileName(), [&](qint64 s, qint64 t) { progress.push_back({s, t}); }));
    EXPECT_EQ(done.bytesTransferred, bytes.size());
    ASSERT_FALSE(progress.empty());
    // Only the last report is fixed, at 307200 of 307200 bytes; how many come before it is left
    // open.
    EXPECT_EQ(progress.back(), (std::pair<qint64, qint64>{bytes.size(), bytes.size()}));

    const auto start = requestsTo(kObjects);
    ASSERT_EQ(start.size(), 1);
    // The slashes and the space are percent-encoded, so the whole object name is one query value.
    EXPECT_EQ(start[0].path, QByteArray(kObjects) + "?name=posts%2Fu1%2Fa%20b.jpg");
    EXPECT_EQ(start[0].header("X-Goog-Upload-Command"), "start");
    EXPECT_EQ(start[0].header("X-Goog-Upload-Header-Content-Length"), QByteArray::number(bytes.size()));
    EXPECT_EQ(start[0].header("Authorization"), "Bearer " + kToken1);
    const auto put = requestsTo("/upload/abc");
    ASSERT_EQ(put.size(), 1);
    EXPECT_EQ(put[0].header("X-Goog-Upload-Command"), "upload, finalize");
    EXPECT_EQ(put[0].body, bytes);

    // An upload address on another host never gets the token.
    HttpTestServer elsewhere;
    // Replaces the earlier answer for this route, so the next upload is sent to the second server.
    route(kObjects, {{200, "{}", false, {{"X-Goog-Upload-URL", (elsewhere.base() + "/upload/abc").toUtf8()}}}});
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(storage->ref("x.bin").putData("abc")); }).code(),
              QStringLiteral("storage/unknown"));
    // Nothing arrived there at all, neither the token nor the bytes: the address is refused before
    // any request is made.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// Both calls read the object's metadata, and the single answer repeats for each of them.
TEST_F(RestStorageTest, DownloadAddressAndCappedDownload)
{
    const QByteArray object = QByteArray(kObjects) + "/posts%2Fu1%2Fa.jpg";
    route(object, {{200, "{\"name\":\"posts/u1/a.jpg\",\"size\":\"5\",\"downloadTokens\":\"tok-1,tok-2\"}"}});
    const QString url = cloud::blockingWait(storage->ref("posts/u1/a.jpg").getDownloadURL());
    // The metadata lists two tokens separated by a comma; the address uses the first, "tok-1".
    EXPECT_EQ(url, server.base() + "/v0/b/demo-p.appspot.com/o/posts%2Fu1%2Fa.jpg?alt=media&token=tok-1");
    // The address leads back to the path it was made from, with %2F decoded and the query ignored.
    EXPECT_EQ(storage->refFromURL(url).fullPath(), QStringLiteral("posts/u1/a.jpg"));

    // The size is checked before anything is downloaded.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(storage->ref("posts/u1/a.jpg").getData(4)); }).code(),
              QStringLiteral("storage/download-size-exceeded"));
    // Covers both calls: making the address downloads nothing, and a size of 5 against a cap of 4
    // stops getData after the metadata.
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.path.contains("alt=media"));
}

TEST_F(RestStorageTest, FailuresAndForeignAddresses)
{
    const QByteArray object = QByteArray(kObjects) + "/a.jpg";
    struct Case {
        int status;
        QString code;
    };
    const Case cases[] = {
        {401, "storage/unauthenticated"},
        {403, "storage/unauthorized"},
        {404, "storage/object-not-found"},
        {503, "storage/retry-limit-exceeded"},
    };
    for (const Case& c : cases) {
        // The body is the same for every status, so the error code can only come from the HTTP
        // status. The answer repeats, so the retry after a 401 fails as well.
        route(object, {{c.status, "{\"error\":{\"code\":0,\"message\":\"words\"}}"}});
        EXPECT_EQ(failureOf([&] { cloud::blockingWait(storage->ref("a.jpg").del()); }).code(), c.code) << c.status;
    }
    // Counted over all four cases, so the other three statuses asked for no fresh token.
    EXPECT_EQ(authorizer->refreshes, 1); // the 401 was tried once more with a fresh token
    // The route still gives the 503 of the last case.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(storage->ref("a.jpg").del()); }).text(),
              QStringLiteral("[storage/retry-limit-exceeded] Max retry time for operation exceeded, please try again."));

    struct Address {
        QString url;
        QString path; // empty: refused
    };
    // The first two are the accepted forms. The others name another bucket in either form, another
    // host with the right bucket, a path that decodes to "../x", and a scheme that is not storage
    // at all.
    const Address addresses[] = {
        {"gs://demo-p.appspot.com/posts/a.jpg", "posts/a.jpg"},
        {server.base() + "/v0/b/demo-p.appspot.com/o/posts%2Fa.jpg?alt=media&token=t", "posts/a.jpg"},
        {"gs://other-bucket/posts/a.jpg", ""},
        {server.base() + "/v0/b/other-bucket/o/posts%2Fa.jpg?alt=media", ""},
        {"https://example.com/v0/b/demo-p.appspot.com/o/posts%2Fa.jpg", ""},
        {server.base() + "/v0/b/demo-p.appspot.com/o/..%2Fx", ""},
        {"file:///etc/passwd", ""},
    };
    for (const Address& a : addresses) {
        // Stays empty when refFromURL throws, which is what the refused addresses expect.
        QString got;
        try {
            got = storage->refFromURL(a.url).fullPath();
        } catch (const cloud::Error& e) {
            EXPECT_TRUE(e.code() == "storage/invalid-url" || e.code() == "storage/invalid-path") << e.text().toStdString();
            // A download token in the refused address must not be repeated in the error's text.
            EXPECT_FALSE(e.text().contains("token=")) << e.text().toStdString();
        }
        EXPECT_EQ(got, a.path) << a.url.toStdString();
    }
}
