/*
 * Uploads small files through the storage methods and reads them back by the address each upload
 * returns, checking both the object's path and its bytes. The path shows the naming rule: a unique
 * name below the user's folder for posts, one fixed object per user otherwise. Failures come in
 * two styles, thrown to the caller for file uploads, but logged and turned into an empty address
 * for compressed images.
 */
#include "resources/storage_methods.h"

#include "services_fixture.h"

#include <QRegularExpression>

namespace {

const QString kUuidV1 = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}");

// The pattern is anchored at both ends, so a path with extra text before or after the expected
// form does not match.
bool matches(const QString& pattern, const QString& text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

} // namespace

class StorageMethodsTest : public ServicesTest {
protected:
    // Turns a returned address back into the object's path inside the storage, which is where the
    // naming rules can be seen.
    QString objectPath(const QString& address) { return cloud::storage()->refFromURL(address).fullPath(); }
    QByteArray objectBytes(const QString& address)
    {
        return cloud::blockingWait(cloud::storage()->refFromURL(address).getData());
    }
};

TEST_F(StorageMethodsTest, FilesGoUnderTheSignedInUser)
{
    const QString uid = signIn("a@example.com");
    const QString picture = scratchFile("p.png", "picture one");
    const QString pdf = scratchFile("d.pdf", "%PDF");
    StorageMethods storage;

    const QString post = cloud::blockingWait(storage.uploadImageToStorage("posts", picture, true));
    EXPECT_TRUE(matches("posts/" + uid + "/" + kUuidV1, objectPath(post))) << objectPath(post).toStdString();
    EXPECT_EQ(objectBytes(post), "picture one");
    const QString again = cloud::blockingWait(storage.uploadImageToStorage("posts", picture, true));
    // The same file uploaded twice as a post gets two objects, so one post cannot overwrite the
    // picture of another.
    EXPECT_NE(objectPath(again), objectPath(post));

    const QString doc = cloud::blockingWait(storage.uploadPDFToStorage(pdf));
    EXPECT_TRUE(matches("posts/" + uid + "/" + kUuidV1, objectPath(doc))) << objectPath(doc).toStdString();

    // Without isPost each upload of the user replaces the previous object.
    const QString first = cloud::blockingWait(storage.uploadImageToStorage("messages", picture, false));
    EXPECT_EQ(objectPath(first), "messages/" + uid);
    const QString second =
        cloud::blockingWait(storage.uploadImageToStorage("messages", scratchFile("q.png", "picture two"), false));
    // The address stays the same while the content changes, so an address kept from the first
    // upload now shows the second picture.
    EXPECT_EQ(second, first);
    EXPECT_EQ(objectBytes(first), "picture two");
}

TEST_F(StorageMethodsTest, FailuresOfFileUploadsReachTheCaller)
{
    StorageMethods storage;
    const QString picture = scratchFile("p.png", "picture");
    try {
        cloud::blockingWait(storage.uploadImageToStorage("posts", picture, true));
        ADD_FAILURE() << "uploaded with nobody signed in";
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.code(), "auth/no-current-user");
    }
    // Still nobody is signed in, so the PDF upload fails too, although the file itself can be
    // read.
    EXPECT_THROW(cloud::blockingWait(storage.uploadPDFToStorage(picture)), cloud::Error);

    signIn("a@example.com");
    EXPECT_THROW(cloud::blockingWait(storage.uploadImageToStorage("posts", scratch.filePath("missing.png"), true)),
                 cloud::Error);
}

TEST_F(StorageMethodsTest, CompressedImagesKeepTheirBytesUnderUniqueNames)
{
    StorageMethods storage;
    // Nobody signed in: no folder to put it in.
    EXPECT_EQ(cloud::blockingWait(storage.uploadCompressedImageToStorage("jpeg bytes")), "");
    // The empty result is all the caller gets, so the reason must be in the log, once.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("Error uploading compressed image: [auth/no-current-user]"));

    // In the user's own folder, so that deleting a post can tell its pictures.
    const QString uid = signIn("a@example.com");
    const QString a = cloud::blockingWait(storage.uploadCompressedImageToStorage("jpeg bytes"));
    const QString b = cloud::blockingWait(storage.uploadCompressedImageToStorage("jpeg bytes"));
    // The name is 13 digits, an underscore, 8 hex digits and ".jpg".
    EXPECT_TRUE(matches("posts/" + uid + "/\\d{13}_[0-9a-f]{8}\\.jpg", objectPath(a))) << objectPath(a).toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(objectBytes(a), "jpeg bytes");

    // A file where the folder should be makes every upload into it fail.
    QFile blocker(QDir(project.dir()).filePath("storage/posts"));
    // The earlier uploads created this folder, and a file cannot be opened under its name until
    // the folder is gone.
    ASSERT_TRUE(QDir(blocker.fileName()).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Dropping earlier lines lets the count below cover this one attempt.
    log.clear();
    EXPECT_EQ(cloud::blockingWait(storage.uploadCompressedImageToStorage("jpeg bytes")), "");
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("Error uploading compressed image: [storage/")) << log.joined().toStdString();
}
