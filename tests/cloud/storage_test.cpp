/*
 * Uploads, reads and deletes objects in a local storage whose download addresses are file URLs
 * under the project's storage directory. An object is reached by its path through ref or by its
 * address through refFromURL, and the tests check that both lead to the same object. Transfers are
 * run to their end by blockingWait, while a bad path or address already fails when the reference
 * is made. Failures are compared by their code, which failureCode returns.
 */
#include "failure_code.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

using testing_support::TempProject;
using testing_support::failureCode;

class StorageTest : public ::testing::Test {
protected:
    // Declared before the storage because the storage is opened from it; members are destroyed in
    // reverse order, so the project outlives this handle.
    TempProject project;
    std::shared_ptr<cloud::local::LocalStorage> storage = project.openStorage();
};

TEST_F(StorageTest, PutBytesWithProgressThenDownload)
{
    // 700 * 1024 is 716800 bytes, enough for the upload to report progress at least twice.
    const QByteArray data(700 * 1024, 'x');
    QList<std::pair<qint64, qint64>> progress;
    const auto ref = storage->ref("posts/uid1/picture one.jpg");
    const auto snap = cloud::blockingWait(ref.putData(data, [&](qint64 sent, qint64 total) { progress.append({sent, total}); }));
    EXPECT_EQ(snap.bytesTransferred, data.size());
    ASSERT_GE(progress.size(), 2);
    // Strictly growing counts mean that no step, the final one included, is reported twice.
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(progress.last(), (std::pair<qint64, qint64>{data.size(), data.size()}));

    const QString url = cloud::blockingWait(ref.getDownloadURL());
    const QUrl u(url);
    ASSERT_TRUE(u.isLocalFile()) << url.toStdString();
    // The slash at the end of the prefix keeps a sibling such as "storage2" from matching.
    EXPECT_TRUE(QDir::cleanPath(u.toLocalFile()).startsWith(QDir(project.dir()).absolutePath() + "/storage/"));
    // The space in the name makes this a check that the address is decoded back to the same path.
    EXPECT_EQ(cloud::blockingWait(storage->refFromURL(url).getData()), data);
    EXPECT_EQ(storage->refFromURL(url).fullPath(), "posts/uid1/picture one.jpg");
    EXPECT_EQ(ref.name(), "picture one.jpg");
}

TEST_F(StorageTest, PutFileAndSizeCap)
{
    const QString local = project.path("upload.pdf");
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, 'p'));
    f.close();
    const auto ref = storage->ref("files").child("u1/doc.pdf");
    EXPECT_EQ(ref.fullPath(), "files/u1/doc.pdf");
    cloud::blockingWait(ref.putFile(local));
    // The cap is inclusive: 1000 bytes pass a cap of 1000 and fail one of 999.
    EXPECT_EQ(cloud::blockingWait(ref.getData(1000)).size(), 1000);
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(ref.getData(999)); }), "storage/download-size-exceeded");
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(storage->ref("x").putFile(project.path("missing.bin"))); }),
              "storage/unknown");
}

TEST_F(StorageTest, DeleteByPathOrAddress)
{
    const auto a = storage->ref("posts/a.jpg");
    const auto b = storage->ref("posts/b.jpg");
    cloud::blockingWait(a.putData("a"));
    cloud::blockingWait(b.putData("b"));
    cloud::blockingWait(storage->refFromURL(cloud::blockingWait(a.getDownloadURL())).del());
    cloud::blockingWait(b.del());
    // Asking for an address looks the object up, so it fails once the object is gone.
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(a.getDownloadURL()); }), "storage/object-not-found");
    // A second delete is an error, not a silent success.
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(b.del()); }), "storage/object-not-found");
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(b.getData()); }), "storage/object-not-found");
}

TEST_F(StorageTest, RefusesAddressesAndPathsOutsideTheProject)
{
    // This object exists, so the http address ending in its path is refused for what it is and not
    // for a missing object.
    cloud::blockingWait(storage->ref("inside.txt").putData("i"));
    const QString storageDir = QDir(project.dir()).absoluteFilePath("storage");
    const QString outsideFile = project.path("project.db");
    struct Case {
        QString url;
        const char* code;
    };
    // The "/../project.db" row begins with the storage directory as text but leads out of it, so a
    // plain prefix test would accept it. The directory itself is refused too, as it names no
    // object.
    const Case urls[] = {
        {"https://cdn.example.com/posts/1.jpg", "storage/invalid-url"},
        {"http://localhost/storage/inside.txt", "storage/invalid-url"},
        {QUrl::fromLocalFile(outsideFile).toString(), "storage/invalid-url"},
        {QUrl::fromLocalFile(storageDir + "/../project.db").toString(), "storage/invalid-url"},
        {QUrl::fromLocalFile(storageDir).toString(), "storage/invalid-url"},
        {"file:///etc/passwd", "storage/invalid-url"},
        {"not a url at all", "storage/invalid-url"},
        {"", "storage/invalid-url"},
    };
    for (const Case& c : urls)
        EXPECT_EQ(failureCode([&] { storage->refFromURL(c.url); }), c.code) << c.url.toStdString();
    for (const char* path : {"../outside.txt", "a/../../b", "./a", "a\\..\\b", "C:/x"})
        EXPECT_EQ(failureCode([&] { storage->ref(path); }), "storage/invalid-path") << path;
    // Extra slashes are dropped, not refused.
    EXPECT_EQ(storage->ref("/leading//slashes/").fullPath(), "leading/slashes");
    EXPECT_FALSE(QFile::exists(project.path("outside.txt")));
}
