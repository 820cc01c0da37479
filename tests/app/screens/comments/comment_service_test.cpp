/*
 * Tests the comment service without a screen: each test writes the post and messages it needs,
 * sends through the service, and reads back the stored message, the post's count, the
 * notifications and the uploaded files. The central rule is that a message, its count and its
 * notice belong together, and that a send which fails leaves none of them, nor its uploads,
 * behind. Uploads land in a local folder, so their bytes can be compared directly. One test starts
 * two separate programs to have transactions compete, and the last two check the plain helper
 * functions for heights, dates and names.
 */
#include "services/comment_service.h"

#include "app_fixture.h"

#include "cloud/app.h"
#include "resources/bunny_cdn_storage_service.h"
#include "utils/session.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include "test_paths.h"

namespace {

// Encodes one small picture in memory in the given format, so that tests can tell whether an
// upload was re-encoded or passed on byte for byte.
QByteArray pictureBytes(const char* format)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Works because the CDN addresses in these tests are file addresses. A file that cannot be opened
// gives empty bytes, so callers check for content and not for an error.
QByteArray cdnBytes(const QString& address)
{
    QFile f(QUrl(address).toLocalFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks at the two bytes that open a JPEG stream, and so judges the content regardless of the
// file's extension.
bool isJpeg(const QByteArray& bytes) { return bytes.startsWith("\xFF\xD8"); }

} // namespace

class CommentServiceTest : public testing_support::AppFixture {
protected:
    // The count starts at 4 and not at 0, which makes an increment (5), a reset and an untouched
    // count (4) distinguishable. The session's name and photo are the ones the service copies into
    // messages and notices.
    void SetUp() override
    {
        AppFixture::SetUp();
        for (const QString uid : {"author", "sender", "commenter", "replier"})
            setDoc("users/" + uid, {{"uid", uid}, {"username", uid}});
        setDoc("posts/p1", {{"postId", "p1"}, {"uid", "author"}, {"numComment", 4}});
        session().setUsername(QStringLiteral("Amina"));
        session().setPhotoUrl(QStringLiteral("https://cdn.example.net/amina.jpg"));
    }

    // Replaces the whole document: a test that writes p1 again without numComment really has a
    // post without a count.
    void setDoc(const QString& path, cloud::ValueMap data)
    {
        cloud::blockingWait(cloud::firestore()->doc(path).set(std::move(data)));
    }
    // Keeps a missing document (nullopt) apart from one that exists without fields.
    std::optional<cloud::ValueMap> doc(const QString& path)
    {
        const auto snap = cloud::blockingWait(cloud::firestore()->doc(path).get());
        if (!snap.exists())
            return std::nullopt;
        return snap.data();
    }
    // No order is asked for, so tests compare the number of documents or read the single one there
    // is.
    QList<cloud::ValueMap> all(const QString& collection)
    {
        QList<cloud::ValueMap> result;
        const cloud::QuerySnapshot snap = cloud::blockingWait(cloud::firestore()->collection(collection).get());
        for (const auto& d : snap.docs())
            result.append(d.data());
        return result;
    }
    // Creates the folders in the name as needed, which lets two files share a name in different
    // folders. The file is closed on return, so its content is on disk before the service reads
    // it.
    QString file(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(scratch.filePath(name)).path());
        QFile f(scratch.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }
    // Sends as `uid`; the failure's text, or the empty text and the message id in `id`.
    QString send(CommentDraft draft, std::optional<ReplyTarget> target = std::nullopt, QString* id = nullptr,
                 const QString& uid = QStringLiteral("sender"))
    {
        // Errors are returned as text so that cases can list them in a table; the empty text means
        // success. `id` is written only then and keeps its old value after a failure.
        CommentService service(cloud::firestore(), "p1");
        try {
            const QString made = cloud::blockingWait(service.postComment(uid, draft, target));
            if (id)
                *id = made;
            return {};
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    // Needs the post to exist, because the optional is dereferenced unchecked. A post without a
    // count gives -1, which cannot be mistaken for a count of 0.
    qint64 numComment() { return doc("posts/p1")->value("numComment").toInt(-1); }
};

TEST_F(CommentServiceTest, ACommentIsWrittenCountedAndNotifiedOnce)
{
    QString id;
    // The surrounding spaces must be trimmed before storing, and the notice has to quote the
    // trimmed text as well.
    ASSERT_EQ(send({"  salut  ", {}, {}}, std::nullopt, &id), QString());
    const auto stored = doc("posts/p1/comments/" + id);
    ASSERT_TRUE(stored.has_value());
    // Compares lists, so the order of the keys matters too, not just their presence.
    EXPECT_EQ(stored->keys(), QStringList({"profilePic", "name", "uid", "text", "commentId", "datePublished",
                                           "photoUrls", "pdfUrls", "postId", "likes"}));
    EXPECT_EQ(stored->value("profilePic").toString(), session().photoUrl());
    EXPECT_EQ(stored->value("name").toString(), "Amina");
    EXPECT_EQ(stored->value("uid").toString(), "sender");
    EXPECT_EQ(stored->value("text").toString(), "salut");
    EXPECT_EQ(stored->value("commentId").toString(), id);
    EXPECT_TRUE(stored->value("datePublished").isTimestamp());
    EXPECT_TRUE(stored->value("likes").isList());
    EXPECT_EQ(numComment(), 5);

    // Exactly one notice, addressed to the author of the post. Its parentCommentId is empty
    // because the message stands directly under the post.
    const auto notices = all("notifications");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].value("type").toString(), "comment");
    EXPECT_EQ(notices[0].value("message").toString(), "Amina commented on your post: \"salut\"");
    EXPECT_EQ(notices[0].value("parentCommentId").toString(), "");
    EXPECT_EQ(notices[0].value("targetUserUid").toString(), "author");
    EXPECT_EQ(notices[0].value("userId").toString(), "sender");
}

TEST_F(CommentServiceTest, RepliesAndRepliesToRepliesLandInTheHoldingCommentsThread)
{
    setDoc("posts/p1/comments/c1", {{"uid", "commenter"}, {"commentId", "c1"}, {"name", "Karim"}});
    setDoc("posts/p1/comments/c1/replies/r1", {{"uid", "replier"}, {"commentId", "r1"}, {"name", "Lina"}});
    setDoc("posts/p1", {{"postId", "p1"}, {"uid", "sender"}}); // one's own post, no count yet

    struct Case {
        const char* name;
        std::optional<ReplyTarget> target;
        QString storedUnder;
        QString type;
        QString parent;
        QString notified;
        QString message;
    };
    // A reply target holds the comment whose thread receives the message, the message answered,
    // and that message's author name. In the last case they differ: the message is stored under
    // c1, while the notice goes to the author of r1. The first case shows that commenting on one's
    // own post still creates a notice.
    const Case cases[] = {
        {"own post", std::nullopt, "posts/p1/comments/", "comment", "", "sender",
         "Amina commented on your post: \"ok\""},
        {"reply", ReplyTarget{"c1", "c1", "Karim"}, "posts/p1/comments/c1/replies/", "reply", "c1", "commenter",
         "Amina replied to your comment: \"ok\""},
        {"reply to a reply", ReplyTarget{"c1", "r1", "Lina"}, "posts/p1/comments/c1/replies/", "reply", "c1",
         "replier", "Amina replied to your comment: \"ok\""},
    };
    // The post has no count, so the first message must make it 1. Replies raise the same count,
    // giving 1, 2, 3 over the three cases.
    qint64 expectedCount = 0;
    for (const Case& c : cases) {
        // Removes the notices of the round before, so that the single notice found below is this
        // round's.
        const cloud::QuerySnapshot old = cloud::blockingWait(cloud::firestore()->collection("notifications").get());
        for (const auto& d : old.docs())
            cloud::blockingWait(d.reference().del());
        QString id;
        ASSERT_EQ(send({"ok", {}, {}}, c.target, &id), QString()) << c.name;
        EXPECT_TRUE(doc(c.storedUnder + id).has_value()) << c.name;
        EXPECT_EQ(numComment(), ++expectedCount) << c.name;
        const auto notices = all("notifications");
        ASSERT_EQ(notices.size(), 1) << c.name;
        EXPECT_EQ(notices[0].value("type").toString(), c.type) << c.name;
        EXPECT_EQ(notices[0].value("parentCommentId").toString(), c.parent) << c.name;
        EXPECT_EQ(notices[0].value("targetUserUid").toString(), c.notified) << c.name;
        EXPECT_EQ(notices[0].value("message").toString(), c.message) << c.name;
    }
}

TEST_F(CommentServiceTest, MissingTargetsWriteNothing)
{
    setDoc("posts/p1/comments/c1", {{"uid", "commenter"}, {"commentId", "c1"}});
    const QString parentMissing = "Exception: Parent comment not found " + QString(51, 'I');
    struct Case {
        const char* name;
        std::optional<ReplyTarget> target;
        bool deletePost;
        QString error;
    };
    // The order matters: the first two cases need the post, the third deletes it, and it stays
    // gone for the fourth. Comment c1 survives that deletion, as documents below a deleted one are
    // not removed with it, so the fourth case fails on the post and not on the comment.
    const Case cases[] = {
        {"answered comment gone", ReplyTarget{"gone", "gone", "x"}, false, parentMissing},
        {"answered reply gone", ReplyTarget{"c1", "gone", "x"}, false, parentMissing},
        {"post gone", std::nullopt, true, "Exception: Post not found!"},
        {"post gone under a comment", ReplyTarget{"c1", "c1", "x"}, true, "Exception: Document does not exist!"},
    };
    // The files uploaded for a message that is not written are deleted again.
    const QString picture = file("pic.png", pictureBytes("PNG"));
    const QString notes = file("notes.pdf", "%PDF-1.4 notes");
    const QString zone = QUrl(bunnyCDNStorageService().publicBaseUrl()).toLocalFile();
    // Lists what lies in the CDN folder at the moment of the call, at any depth, because uploads
    // go into subfolders.
    auto uploaded = [&zone] {
        QStringList found;
        QDirIterator it(zone, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        return found;
    };
    for (const Case& c : cases) {
        if (c.deletePost)
            cloud::blockingWait(cloud::firestore()->doc("posts/p1").del());
        // The message has text and readable files, so the missing target is the only reason for it
        // to fail.
        EXPECT_EQ(send({"hello", {picture}, {notes}}, c.target), c.error) << c.name;
        EXPECT_TRUE(uploaded().isEmpty()) << c.name << ": " << uploaded().join(' ').toStdString();
        // The one comment left is c1, written above.
        EXPECT_EQ(all("posts/p1/comments").size(), 1) << c.name;
        EXPECT_TRUE(all("posts/p1/comments/c1/replies").isEmpty()) << c.name;
        EXPECT_TRUE(all("notifications").isEmpty()) << c.name;
    }
}

TEST_F(CommentServiceTest, AttachmentsKeepTheirNamesInFoldersOfTheirOwn)
{
    const QByteArray png = pictureBytes("PNG");
    const QByteArray bmp = pictureBytes("BMP");
    // The upper-case extension checks that the service recognises picture types without regard to
    // case.
    const QString shot = file("Shot.PNG", png);
    const QString raw = file("scan.bmp", bmp);
    const QString notes = file("cours 1.pdf", "%PDF-1.4 notes");
    const QString first = file("one/a.jpg", pictureBytes("JPG"));
    const QString second = file("two/a.jpg", pictureBytes("JPG"));

    QString id;
    // An empty text is accepted because there are attachments to send.
    ASSERT_EQ(send({"", {shot, raw, first, second}, {notes}}, std::nullopt, &id), QString());
    const auto stored = doc("posts/p1/comments/" + id);
    ASSERT_TRUE(stored.has_value());
    // The addresses keep the order of the draft, and the checks below rely on it: 0 is Shot.PNG, 1
    // scan.bmp, 2 and 3 the two a.jpg files.
    const QStringList photos = stored->value("photoUrls").toStringList();
    const QStringList pdfs = stored->value("pdfUrls").toStringList();
    ASSERT_EQ(photos.size(), 4);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(stored->value("text").toString(), "");

    const QString images = bunnyCDNStorageService().publicBaseUrl() + "comments/images/";
    for (const QString& address : photos)
        EXPECT_TRUE(address.startsWith(images)) << address.toStdString();
    EXPECT_TRUE(pdfs[0].startsWith(bunnyCDNStorageService().publicBaseUrl() + "comments/pdfs/"));

    // ".PNG" is re-encoded under its own name; ".bmp" and PDF files go unchanged.
    EXPECT_EQ(attachmentDisplayName(photos[0]), "Shot.PNG");
    // The stored file keeps its .PNG name although its content is now JPEG, so an extension does
    // not tell the format of an uploaded picture.
    EXPECT_TRUE(isJpeg(cdnBytes(photos[0])));
    EXPECT_EQ(attachmentDisplayName(photos[1]), "scan.bmp");
    EXPECT_EQ(cdnBytes(photos[1]), bmp);
    EXPECT_EQ(attachmentDisplayName(pdfs[0]), "cours 1.pdf");
    EXPECT_EQ(cdnBytes(pdfs[0]), QByteArray("%PDF-1.4 notes"));
    // Two files named "a.jpg" both stay.
    EXPECT_NE(photos[2], photos[3]);
    EXPECT_FALSE(cdnBytes(photos[2]).isEmpty());
    EXPECT_FALSE(cdnBytes(photos[3]).isEmpty());

    const auto notices = all("notifications");
    ASSERT_EQ(notices.size(), 1);
    // Without text the notice still goes out, with nothing between the quotation marks.
    EXPECT_EQ(notices[0].value("message").toString(), "Amina commented on your post: \"\"");
}

TEST_F(CommentServiceTest, AMessageWhoseOnlyContentFailedIsNotWritten)
{
    // This path is never created, so reading it fails. The text trims to nothing, which leaves no
    // content, and the send must fail before the count of 4 changes.
    const QString gone = scratch.filePath("gone.jpg");
    const QString error = send({"   ", {gone}, {}});
    EXPECT_TRUE(error.startsWith("Exception: ")) << error.toStdString();
    EXPECT_TRUE(all("posts/p1/comments").isEmpty());
    EXPECT_EQ(numComment(), 4);

    // A file over its kind's cap is not read, nor sent.
    QFile big(scratch.filePath("big.jpg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the cap: 20 x 1024 x 1024 + 1 = 20971521. Resizing sets the length without the
    // test having to write that much data.
    ASSERT_TRUE(big.resize(20LL * 1024 * 1024 + 1));
    big.close();
    // The error names the file without its folder.
    EXPECT_EQ(send({"", {big.fileName()}, {}}), "Exception: File too large: big.jpg");
    EXPECT_TRUE(all("posts/p1/comments").isEmpty());

    // With text the message goes without the failed file.
    QString id;
    // The same unreadable file no longer stops the send, because the text is content enough; the
    // message is stored with an empty photo list.
    ASSERT_EQ(send({"text", {gone}, {}}, std::nullopt, &id), QString());
    EXPECT_TRUE(doc("posts/p1/comments/" + id)->value("photoUrls").toStringList().isEmpty());
}

TEST_F(CommentServiceTest, LikesKeepEachUidOnceAndChangeOnlyTheirMessage)
{
    setDoc("posts/p1/comments/c1", {{"commentId", "c1"}, {"likes", QStringList{"x"}}});
    // "me" is in the list twice on purpose, to see that removing a like takes out both entries.
    setDoc("posts/p1/comments/c1/replies/r1", {{"commentId", "r1"}, {"likes", QStringList{"me", "x", "me"}}});
    CommentService service(cloud::firestore(), "p1");
    auto likes = [&](const QString& path) { return doc(path)->value("likes").toStringList(); };
    // The second argument is the comment that holds the reply; empty means that the message is
    // itself a comment.
    const QString comment = service.messagePath("c1", "");
    const QString reply = service.messagePath("r1", "c1");
    EXPECT_EQ(comment, "posts/p1/comments/c1");
    EXPECT_EQ(reply, "posts/p1/comments/c1/replies/r1");

    // A double tap on an outlined heart.
    cloud::blockingWait(service.toggleLike(comment, "me", false));
    cloud::blockingWait(service.toggleLike(comment, "me", false));
    EXPECT_EQ(likes(comment), QStringList({"x", "me"}));
    // A filled heart on the reply removes every copy there, and only there.
    cloud::blockingWait(service.toggleLike(reply, "me", true));
    EXPECT_EQ(likes(reply), QStringList({"x"}));
    EXPECT_EQ(likes(comment), QStringList({"x", "me"}));
    // A message that is gone stays gone.
    cloud::blockingWait(service.toggleLike(service.messagePath("nope", ""), "me", false));
    EXPECT_FALSE(doc("posts/p1/comments/nope").has_value());
}

TEST_F(CommentServiceTest, TwoUsersAtOnceBothCount)
{
    setDoc("posts/p1", {{"postId", "p1"}, {"uid", "author"}});
    setDoc("posts/p1/comments/c0", {{"commentId", "c0"}, {"uid", "author"}});
    QList<QProcess*> racers;
    // Both processes are started before either is waited for, so their transactions overlap on the
    // same post and the same comment. Separate processes also mean separate store connections,
    // which two services in one process would not guarantee.
    for (const QString uid : {"u1", "u2"}) {
        auto* p = new QProcess;
        p->start(velnor::test::besideProgram(COMMENT_RACER),
                 QStringList{project.dir(), "p1", uid, "6", "posts/p1/comments/c0"});
        racers.append(p);
    }
    int sent = 0;
    for (QProcess* p : racers) {
        ASSERT_TRUE(p->waitForFinished(50000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // Keeps only the result line, so other output of the program does not disturb the parsing.
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split('\n').filter(QRegularExpression("^done "));
        ASSERT_EQ(lines.size(), 1);
        const QStringList words = lines.first().trimmed().split(' ');
        ASSERT_EQ(words.size(), 3);
        sent += words[1].toInt();
        // The third word counts transactions that gave up after their retries. It must be 0, or
        // the totals below could not be reached.
        EXPECT_EQ(words[2], "0") << "transactions gave up";
        delete p;
    }
    // Two racers with 6 comments each make 12. A lost update would show as a count below the
    // number sent; the collection holds 13 because c0 was there before.
    EXPECT_EQ(sent, 12);
    EXPECT_EQ(numComment(), 12);
    EXPECT_EQ(all("posts/p1/comments").size(), 13);
    QStringList likes = doc("posts/p1/comments/c0")->value("likes").toStringList();
    // Which racer likes first is open, so the list is sorted before the comparison.
    likes.sort();
    EXPECT_EQ(likes, QStringList({"u1", "u2"}));
}

TEST(CommentHelpers, PreviewHeights)
{
    struct Case {
        int pictures, pdfs, height;
    };
    // The cases mark the limits of a single row of 150: up to 6 pictures alone, up to 5 PDFs
    // alone, and up to 3 of each when both kinds are there. One more doubles the height, so {6, 0}
    // gives 150 and {7, 0} gives 300, while {4, 1} already gives 300. An empty choice also gives
    // 150.
    const Case cases[] = {{0, 0, 150}, {3, 3, 150}, {4, 3, 300}, {0, 5, 150}, {0, 6, 300},
                          {6, 0, 150}, {7, 0, 300}, {1, 4, 300}, {4, 1, 300}};
    for (const Case& c : cases)
        EXPECT_EQ(attachmentPreviewHeight(c.pictures, c.pdfs), c.height) << c.pictures << " " << c.pdfs;
}

TEST(CommentHelpers, DatesAndNames)
{
    // The time is built as local and handed over as UTC, so the function has to convert it back.
    // This way the expected text holds in whatever time zone the test runs.
    EXPECT_EQ(formatCommentDate(QDateTime(QDate(2025, 4, 5), QTime(9, 7), Qt::LocalTime).toUTC()),
              "2025-04-05 09:07");
    EXPECT_EQ(formatCommentDate(QDateTime(QDate(2025, 1, 1), QTime(0, 5), Qt::LocalTime).toUTC()),
              "2025-01-01 00:05");
    // A year below 1000 is not padded with zeros, unlike the month, day, hour and minute.
    EXPECT_EQ(formatCommentDate(QDateTime(QDate(987, 12, 31), QTime(23, 59), Qt::LocalTime)), "987-12-31 23:59");

    struct Case {
        QString address, name;
    };
    // In the third address the slashes are encoded, so the last part decodes to "old
    // comments/pdfs/a.pdf". Taking out the folder text "comments/pdfs/" leaves "old a.pdf";
    // cutting at the last slash after decoding would give "a.pdf". The fourth shows that encoded
    // bytes are read as UTF-8.
    const Case cases[] = {
        {"https://cdn.example.net/comments/pdfs/0f1e/cours%201.pdf", "cours 1.pdf"},
        {"https://cdn.example.net/comments/images/0f1e/Shot.PNG", "Shot.PNG"},
        {"https://cdn.example.net/comments/pdfs/old%20comments%2Fpdfs%2Fa.pdf", "old a.pdf"},
        {"file:///p/cdn/zone/comments/pdfs/ab/r%C3%A9sum%C3%A9.pdf", "résumé.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attachmentDisplayName(c.address), c.name) << c.address.toStdString();
}
