/*
 * Exercises liking, saving, following and deleting posts through FireStoreMethods, on the
 * project's own store, file store and CDN zone. A test writes documents and files directly, runs
 * an action, then reads back documents, files, session list and log. Likes and saves go by the
 * list the caller holds, not by the stored one. A follow changes the session list first and puts
 * it back if the store refuses. Deleting a post takes the document first and then the files in its
 * author's folder; trouble with a single file is logged and leaves the answer at "success".
 */
#include "resources/firestore_methods.h"

#include "../../support/forwarding_store.h"
#include "cloud/core/error.h"
#include "http_test_server.h"
#include "outcome_said.h"
#include "resources/bunny_cdn_storage_service.h"
#include "services_fixture.h"

#include <QFileInfo>
#include <QUrl>

class FireStoreMethodsTest : public ServicesTest {
protected:
    // Begins with empty likes and save lists, which the given fields replace or extend: passing
    // {"save", ["u1"]} overrides the empty default.
    void addPost(const QString& id, cloud::ValueMap fields)
    {
        cloud::ValueMap post{{"postId", id}, {"likes", cloud::ValueList{}}, {"save", cloud::ValueList{}}};
        for (const auto& [key, value] : fields)
            post.insert(key, value);
        setDoc("posts/" + id, post);
    }
    // The document must exist, as the optional is read without a check.
    QStringList listOf(const QString& path, const QString& field) { return doc(path)->value(field).toStringList(); }

    // A file in the project's file store; its download address.
    QString storedFile(const QString& path, const QByteArray& content)
    {
        const auto ref = cloud::storage()->ref(path);
        cloud::blockingWait(ref.putData(content));
        return cloud::blockingWait(ref.getDownloadURL());
    }
    // Meant for file: addresses. For an https one toLocalFile gives an empty path, so the answer
    // is false whatever happened to the file.
    bool exists(const QString& fileUrl) { return QFileInfo::exists(QUrl(fileUrl).toLocalFile()); }
};

TEST_F(FireStoreMethodsTest, LikesAndSavesFollowTheCallersList)
{
    struct Case {
        const char* name;
        QStringList stored;
        QStringList given; // what the caller's card holds
        QStringList expected;
    };
    // The given list alone decides the direction: without u1 it means add, with u1 it means
    // remove. In the third case the list is {} while u1 is already stored, so the add leaves a
    // single u1. In the fourth the list holds u1 but the store does not, so the removal changes
    // nothing.
    const Case cases[] = {
        {"not yet liked", {"x"}, {"x"}, {"x", "u1"}},
        {"liked: removed", {"x", "u1"}, {"x", "u1"}, {"x"}},
        {"stale card, already stored: kept once", {"u1"}, {}, {"u1"}},
        {"stale card, not stored: stays out", {"x"}, {"x", "u1"}, {"x"}},
    };
    FireStoreMethods methods;
    for (const Case& c : cases) {
        for (const QString field : {"likes", "save"}) {
            // Written anew for each field, so the run for save does not start from what the run
            // for likes left behind.
            addPost("p1", {{field, cloud::Value(c.stored)}});
            const QString answer = field == "likes"
                ? said(methods.likePost("p1", "u1", c.given))
                : said(methods.savePost("p1", "u1", c.given));
            EXPECT_EQ(answer, "success") << c.name;
            EXPECT_EQ(listOf("posts/p1", field), c.expected) << c.name << " " << field.toStdString();
        }
    }
}

TEST_F(FireStoreMethodsTest, AFailedLikeOrSaveAnswersItsFailure)
{
    FireStoreMethods methods;
    // The empty list makes this an add, and the list with u1 below makes the save a removal. Both
    // must fail on a post that does not exist, and neither may create the document.
    const QString like = said(methods.likePost("gone", "u1", {}));
    const QString save = said(methods.savePost("gone", "u1", {"u1"}));
    EXPECT_TRUE(like.startsWith("[firestore/not-found]")) << like.toStdString();
    EXPECT_TRUE(save.startsWith("[firestore/not-found]")) << save.toStdString();
    EXPECT_FALSE(doc("posts/gone").has_value());
}

TEST_F(FireStoreMethodsTest, SavedPostsAreTheUsersNewestFirst)
{
    // The expected order is new (3000), then old (1000), the reverse of the order of writing, so
    // it has to come from sorting. The post at 2000 falls between them but was saved only by u2.
    addPost("old", {{"save", cloud::ValueList{"u1"}}, {"datePublished", cloud::Timestamp::fromMillis(1000)}});
    addPost("new", {{"save", cloud::ValueList{"u2", "u1"}}, {"datePublished", cloud::Timestamp::fromMillis(3000)}});
    addPost("other", {{"save", cloud::ValueList{"u2"}}, {"datePublished", cloud::Timestamp::fromMillis(2000)}});
    FireStoreMethods methods;
    const QList<cloud::ValueMap> saved = cloud::blockingWait(methods.getSavedPosts("u1"));
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].value("postId").toString(), "new");
    EXPECT_EQ(saved[1].value("postId").toString(), "old");
    EXPECT_EQ(saved[0], *doc("posts/new"));
    EXPECT_TRUE(cloud::blockingWait(methods.getSavedPosts("nobody")).isEmpty());
}

TEST_F(FireStoreMethodsTest, FollowingChangesTheSessionListAndBothAccounts)
{
    const QString me = signIn("me@example.com");
    setDoc("users/star", {{"uid", "star"}, {"followers", cloud::ValueList{"fan"}}, {"following", cloud::ValueList{}}});
    // The stored following list does not contain "a". After the follow the session holds a and
    // star but the document only star, which shows that one entry is added to the stored list and
    // the session list is not copied over it.
    session().setFollowing({"a"});
    FireStoreMethods methods;

    cloud::blockingWait(methods.followUser(me, "star"));
    EXPECT_EQ(session().following(), QStringList({"a", "star"}));
    EXPECT_EQ(listOf("users/star", "followers"), QStringList({"fan", me}));
    EXPECT_EQ(listOf("users/" + me, "following"), QStringList({"star"}));

    // The task is kept without being awaited. A QCoro task starts running at the call, so the
    // session list has already changed by the next line, while blockingWait below, which takes the
    // task by move, completes the store's part.
    auto unfollow = methods.followUser(me, "star");
    EXPECT_EQ(session().following(), QStringList({"a"})) << "the session list changes before the store answers";
    cloud::blockingWait(std::move(unfollow));
    EXPECT_EQ(listOf("users/star", "followers"), QStringList({"fan"}));
    EXPECT_TRUE(listOf("users/" + me, "following").isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.joined().toStdString();
}

TEST_F(FireStoreMethodsTest, AFailedFollowPutsTheSessionListBack)
{
    const QString me = signIn("me@example.com", false); // no users document of the own account
    struct Case {
        const char* name;
        QString target;
        QStringList before;
        QStringList targetsFollowers; // stored before, and still after the failure
    };
    // Putting the list back means restoring its order too: in the second case ghost stood between
    // a and b and has to return there, so appending the name again would not do.
    const Case cases[] = {
        {"follow, target has no document", "ghost", {"a", "b"}, {}},
        {"unfollow, target has no document", "ghost", {"a", "ghost", "b"}, {}},
        {"follow, own document missing", "star", {"a"}, {"fan"}},
        {"unfollow, own document missing", "star", {"star", "a"}, {"fan", me}},
    };
    FireStoreMethods methods;
    for (const Case& c : cases) {
        // Sets star back for each case. No document is ever written for ghost, so changes to it
        // end in not-found.
        setDoc("users/star", {{"uid", "star"}, {"followers", cloud::Value(c.targetsFollowers)}});
        session().setFollowing(c.before);
        log.clear();
        // The failure is not thrown to the caller. It shows only in the restored list and in one
        // log line.
        cloud::blockingWait(methods.followUser(me, c.target));
        EXPECT_EQ(session().following(), c.before) << c.name;
        // In the last two cases star's document could be written while the caller's own could not.
        // The two changes must hold together or not at all, or star would gain or lose a follower
        // nobody's list agrees with.
        EXPECT_EQ(listOf("users/star", "followers"), c.targetsFollowers)
            << c.name << ": the author's followers change only with the user's following";
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_TRUE(log.lines().first().startsWith("[firestore/not-found]")) << log.joined().toStdString();
    }
}

TEST_F(FireStoreMethodsTest, DeletingAPostRemovesEveryFileThenTheDocument)
{
    // The paths matter: posts/ followed by the uid stored in the post is its author's folder, and
    // deleteePost removes only files found there.
    const QString photo1 = storedFile("posts/u1/a", "one");
    const QString photo2 = storedFile("posts/u1/b", "two");
    const QString pdf = storedFile("posts/u1/c", "%PDF");
    addPost("p1", {{"uid", "u1"}, {"photosUrl", QStringList{photo1, photo2}}, {"pdfsUrl", QStringList{pdf}}});
    // Must survive the deletion of p1, and is then used itself as a post without file lists.
    addPost("p2", {});

    FireStoreMethods methods;
    EXPECT_EQ(said(methods.deleteePost("missing")), "[app/post-not-found] Post not found");
    EXPECT_EQ(said(methods.deleteePost("p1")), "success");
    EXPECT_FALSE(exists(photo1));
    EXPECT_FALSE(exists(photo2));
    EXPECT_FALSE(exists(pdf));
    EXPECT_FALSE(doc("posts/p1").has_value());
    EXPECT_TRUE(doc("posts/p2").has_value());
    EXPECT_TRUE(log.lines().isEmpty()) << log.joined().toStdString();

    // A post without file lists.
    EXPECT_EQ(said(methods.deleteePost("p2")), "success");
    EXPECT_FALSE(doc("posts/p2").has_value());
}

TEST_F(FireStoreMethodsTest, APostWhoseDocumentCannotBeDeletedKeepsItsFiles)
{
    const QString photo = storedFile("posts/u1/a", "one");
    const QString pdf = storedFile("posts/u1/c", "%PDF");
    addPost("p1", {{"uid", "u1"}, {"photosUrl", QStringList{photo}}, {"pdfsUrl", QStringList{pdf}}});
    // A store that answers reads and refuses every write.
    class RefusingWrites : public testing_support::ForwardingFirestore {
    public:
        using ForwardingFirestore::ForwardingFirestore;
        // The co_return after the throw is never reached, but it makes this a coroutine: the error
        // is kept in the task and thrown when the task is awaited, not at the call.
        QCoro::Task<> commit(QList<cloud::Write>, QString) override
        {
            throw cloud::storeError(QStringLiteral("unavailable"), QStringLiteral("The service is currently unavailable."));
            co_return;
        }
    };
    // Wraps the app's own store, so deleteePost can still read p1 and fails only when it comes to
    // write.
    auto store = std::make_shared<RefusingWrites>(cloud::firestore());

    const QString answer = said(FireStoreMethods(store, cloud::storage()).deleteePost("p1"));
    // The document has to go before the files. The other way round, a refused write would leave a
    // post on show whose pictures are already gone.
    EXPECT_TRUE(answer.contains("unavailable")) << answer.toStdString();
    EXPECT_TRUE(doc("posts/p1").has_value());
    EXPECT_TRUE(exists(photo)) << "a post still shown keeps its picture";
    EXPECT_TRUE(exists(pdf));
}

TEST_F(FireStoreMethodsTest, AFileThatCannotBeDeletedDoesNotKeepTheOthers)
{
    // A CDN picture (as the Moroccan and French composers store them), a picture
    // already gone, an address of nobody's, and a PDF in the file store.
    const BunnyCDNStorageService cdn = bunnyCDNStorageService();
    const auto stored = cloud::blockingWait(cdn.uploadFile(scratchFile("x.jpg", "jpeg"), "pic.jpg", "posts/u1"));
    ASSERT_TRUE(stored.has_value());
    const QString cdnPicture = cdn.publicAddress("posts/u1", "pic.jpg");
    const QString gone = storedFile("posts/u1/gone", "x");
    // Storing a file and deleting it again gives an address of the right form with nothing behind
    // it, so the later deletion is tried and fails.
    cloud::blockingWait(cloud::storage()->refFromURL(gone).del());
    const QString foreign = QStringLiteral("https://elsewhere.example/picture.jpg");
    const QString pdf = storedFile("posts/u1/doc", "%PDF");
    // The address that fails comes first in the list, so the files after it are removed only if
    // the failure does not end the run.
    addPost("p1", {{"uid", "u1"}, {"photosUrl", QStringList{gone, cdnPicture, foreign}}, {"pdfsUrl", QStringList{pdf}}});
    log.clear();

    EXPECT_EQ(said(FireStoreMethods().deleteePost("p1")), "success");
    EXPECT_FALSE(exists(cdnPicture));
    EXPECT_FALSE(exists(pdf));
    EXPECT_FALSE(doc("posts/p1").has_value());
    // Only the file already gone counts as a failed deletion. The foreign address is skipped
    // without an attempt and gets a different line, checked below.
    const QStringList failures = log.lines().filter("Error deleting file ");
    ASSERT_EQ(failures.size(), 1) << log.joined().toStdString();
    EXPECT_TRUE(failures[0].startsWith("Error deleting file " + gone + ": [storage/object-not-found]"));
    EXPECT_EQ(log.lines().filter("not in the author's folder: " + foreign).size(), 1) << log.joined().toStdString();
}

// A post's addresses may have been copied from anywhere: only the author's own
// uploads go with it; the rest stay, each logged.
TEST_F(FireStoreMethodsTest, DeletingAPostRemovesOnlyItsAuthorsUploads)
{
    const BunnyCDNStorageService cdn = bunnyCDNStorageService();
    // Returns the public address, the form a post stores, not the storage address from uploadFile.
    // The check inside is an EXPECT because ASSERT can be used only in functions that return void.
    const auto onCdn = [&](const QString& folder, const QString& name) {
        const auto stored = cloud::blockingWait(cdn.uploadFile(scratchFile("x.jpg", "jpeg"), name, folder));
        EXPECT_TRUE(stored.has_value()) << folder.toStdString();
        return cdn.publicAddress(folder, name);
    };
    struct Case {
        const char* name;
        QString address;
        bool removed;
    };
    // The folder is compared by whole segments: posts/u10/i starts with the text posts/u1 but
    // belongs to u10. The climbing address starts with posts/u1/ yet leads to e.jpg of u2, and the
    // foreign one has a fitting path on the wrong host.
    const QList<Case> cases = {
        {"own file", storedFile("posts/u1/a", "a"), true},
        {"own file, deeper", storedFile("posts/u1/x/b", "b"), true},
        {"own CDN picture", onCdn("posts/u1", "c.jpg"), true},
        {"other user's file", storedFile("posts/u2/d", "d"), false},
        {"other user's CDN picture", onCdn("posts/u2", "e.jpg"), false},
        {"file outside any user folder", storedFile("posts/f.jpg", "f"), false},
        {"CDN picture outside any user folder", onCdn("posts", "g.jpg"), false},
        {"other user's profile photo", storedFile("profilePics/u2", "h"), false},
        {"folder of an id that starts with the author's", storedFile("posts/u10/i", "i"), false},
        {"foreign address", QStringLiteral("https://elsewhere.example/posts/u1/j.jpg"), false},
        {"CDN address climbing out", cdn.publicBaseUrl() + "posts/u1/../u2/e.jpg", false},
    };
    QStringList addresses;
    for (const Case& c : cases)
        addresses.append(c.address);
    // The first six addresses go in as photos and the other five as PDFs, so both lists hold some
    // that must be left alone.
    addPost("p1", {{"uid", "u1"}, {"photosUrl", addresses.mid(0, 6)}, {"pdfsUrl", addresses.mid(6)}});
    log.clear();

    EXPECT_EQ(said(FireStoreMethods().deleteePost("p1")), "success");
    EXPECT_FALSE(doc("posts/p1").has_value());
    for (const Case& c : cases) {
        // Only file: addresses can be looked up on disk. For the https one the log line is the
        // only evidence.
        if (c.address.startsWith("file:")) {
            EXPECT_EQ(exists(c.address), !c.removed) << c.name;
        }
        const qsizetype logged = log.lines().filter("not in the author's folder: " + c.address).size();
        EXPECT_EQ(logged, c.removed ? 0 : 1) << c.name << "\n" << log.joined().toStdString();
    }
    // Checked by its plain address as well, since two cases lead to this file: its own and the
    // climbing one.
    EXPECT_TRUE(exists(cdn.publicAddress("posts/u2", "e.jpg")));
    EXPECT_TRUE(log.lines().filter("Error deleting file ").isEmpty()) << log.joined().toStdString();

    // A post without an author takes no file with it.
    const QString kept = storedFile("posts/u1/k", "k");
    // The file lies in posts/u1, but with no uid in the post there is no author whose folder it
    // could be in.
    addPost("p2", {{"photosUrl", QStringList{kept}}});
    EXPECT_EQ(said(FireStoreMethods().deleteePost("p2")), "success");
    EXPECT_TRUE(exists(kept));
}

TEST_F(FireStoreMethodsTest, CdnFilesOnTheStorageHostAreDeletedThere)
{
    HttpTestServer server([](const HttpTestServer::Request& r) {
        // Only b.jpg is refused. It stands between two files that can be deleted, so the run has
        // to go on after a failure.
        return HttpTestServer::Reply{r.path.endsWith("/b.jpg") ? 500 : 200, "{}"};
    });
    cloud::Settings s;
    s.cdn = {server.base(), "zone1", "key-0000", "https://cdn.example.net/"};
    // Comes before storedFile and FireStoreMethods(), which both work on the app it sets up.
    start(s);
    const QString pdf = storedFile("posts/u1/doc", "%PDF");
    // Called directly, deleteFiles does not ask for an author's folder: these pictures lie in
    // posts/ itself, where deleteePost would leave them. Choosing what may be deleted is up to its
    // caller.
    cloud::blockingWait(FireStoreMethods().deleteFiles(
        {"https://cdn.example.net/posts/a.jpg", "https://cdn.example.net/posts/b.jpg", pdf}));

    ASSERT_EQ(server.requests().size(), 2);
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.method, "DELETE");
        EXPECT_EQ(r.header("AccessKey"), "key-0000");
    }
    // The requests arrive in the order of the list, each with the public base replaced by the host
    // and zone.
    EXPECT_EQ(server.requests()[0].path, "/zone1/posts/a.jpg");
    EXPECT_EQ(server.requests()[1].path, "/zone1/posts/b.jpg");
    EXPECT_FALSE(exists(pdf));
    EXPECT_EQ(log.lines().filter("Error deleting file ").size(), 1);
    EXPECT_FALSE(log.joined().contains("key-0000"));
}
