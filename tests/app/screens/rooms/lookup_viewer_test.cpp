// The room lookup, the owner's request and member screens, and the chat
// picture viewer.
#include "rooms_support.h"
#include "screenshot_fixture.h"

#include "http_test_server.h"
#include "screens/rooms/chat_image_viewer.h"
#include "screens/rooms/join_requests_screen.h"
#include "screens/rooms/members_screen.h"
#include "screens/rooms/search_screen.h"
#include "screens/rooms/study_room_card.h"
#include "toolkit/image_loader.h"
#include "toolkit/zoomable_gallery.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The same digits name the document in the path below and are typed into the search cases, so the
// three must change together.
constexpr qint64 kLookupRoom = 1735689600000;
const QString kLookupRoomPath = QStringLiteral("study_rooms/1735689600000");

// A store whose document reads wait until their path is released.
class GatedStore : public cloud::Firestore {
public:
    // Shares ownership of the wrapped store and forwards every call to it, so rooms written
    // through the ordinary store are visible through the gate.
    explicit GatedStore(std::shared_ptr<cloud::Firestore> inner) : m_inner(std::move(inner)) {}
    // Paths are compared as exact strings, so an entry must be spelled just as the screen asks for
    // it. A test adds entries directly and takes them out with release().
    QSet<QString> held;

    // Waits by polling: a held read looks at the set again about every 5 ms and goes on once its
    // path is gone. A path that is not held passes straight through. The arguments are taken by
    // value because the coroutine can stay suspended after the caller's own strings are gone.
    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        while (held.contains(path))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // The local pointer keeps the inner store alive during the read, even if this wrapper goes
        // away meanwhile. The loop above still reads a member, so the wrapper has to outlive the
        // wait.
        auto inner = m_inner;
        const cloud::DocumentSnapshot snap = co_await inner->getDocument(path, transactionId);
        co_return snap;
    }
    // Queries, counts, writes, transactions and listeners are passed on at once; the gate holds
    // back single document reads alone.
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec q) override { return m_inner->runQuery(q); }
    QCoro::Task<qint64> runCount(cloud::QuerySpec q) override { return m_inner->runCount(q); }
    QCoro::Task<> commit(QList<cloud::Write> w, QString t) override { return m_inner->commit(w, t); }
    QCoro::Task<QString> beginTransaction() override { return m_inner->beginTransaction(); }
    void rollback(const QString& t) override { m_inner->rollback(t); }
    cloud::ListenerRegistration listenDocument(QString p, QObject* c, cloud::DocumentCallback n,
                                               cloud::ErrorCallback e) override
    {
        return m_inner->listenDocument(p, c, n, e);
    }
    cloud::ListenerRegistration listenQuery(cloud::QuerySpec q, QObject* c, cloud::QueryCallback n,
                                            cloud::ErrorCallback e) override
    {
        return m_inner->listenQuery(q, c, n, e);
    }
    // Does not resume the read itself. The waiting coroutine notices at its next poll, so the
    // caller must let the event loop run afterwards.
    void release(const QString& path)
    {
        held.remove(path);
    }

private:
    std::shared_ptr<cloud::Firestore> m_inner;
};

// Produces a real encoded picture, so the viewer can decode it and a saved file can be compared
// with it byte for byte.
QByteArray png()
{
    QImage image(8, 8, QImage::Format_RGB32);
    // A newly made QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class LookupTest : public RoomsTest {};

TEST_F(LookupTest, FoundMissingMalformedAndOtherEditions)
{
    setDoc(kLookupRoomPath, roomData(kLookupRoom, "owner", {"owner"}));
    // Room 42 exists in the Moroccan collection alone, so a hit with MA and a miss with FR show
    // that the country code picks the collection.
    setDoc("study_rooms_morocco/42", roomData(42, "owner", {"owner"}));
    cloud::ValueMap noCounter = roomData(7, "owner", {"owner"});
    // Room 7 exists but lacks a field that reading a room needs, which must end in the error
    // message and not in "no rooms".
    noCounter.remove("NjoindRequest");
    setDoc("study_rooms/7", noCounter);
    struct Case {
        QString code;
        QString number;
        bool card;
        QString message; // the last one-line message, "" for none
    };
    // Number 1735689600000 is found with DZ and TN in study_rooms, while MA looks in
    // study_rooms_morocco and misses. Text that is no number, such as "abc", ends in the same
    // message as an absent room. The message is Arabic for DZ and MA and French for FR.
    const Case cases[] = {
        {"DZ", "1735689600000", true, ""},
        {"TN", "1735689600000", true, ""}, // other codes read the Algerian rooms
        {"MA", "1735689600000", false, "لا توجد غرف! انشىء غرفة الأن و ادرس مع اصدقائك"},
        {"MA", "42", true, ""},
        {"FR", "42", false, "Pas de salles\u00A0! Créez une salle maintenant et étudiez avec vos amis"},
        {"DZ", "abc", false, "لا توجد غرف! انشىء غرفة الأن و ادرس مع اصدقائك"},
        {"DZ", "7", false, "Error searching for room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.code + " " + c.number).toStdString());
        // The history outlasts a page, so without this a case that expects silence would see the
        // message of the case before it.
        toolkit::clearSnackBarHistory();
        // The number goes in through the constructor and no button is pressed: this page starts
        // its search by itself.
        auto* page = new SearchScreen2(me, c.code, c.number);
        nav->push(page);
        settle();
        EXPECT_EQ(page->card() != nullptr, c.card);
        // last() must not be called on an empty list, so silence is mapped to the empty string
        // that the table uses for it.
        EXPECT_EQ(toolkit::snackBarHistory().isEmpty() ? QString() : toolkit::snackBarHistory().last(), c.message);
        nav->pop();
        settle();
    }
    EXPECT_TRUE(log.contains("Error searching for room: "));
}

TEST_F(LookupTest, TheNewestSearchWinsWhenAnOlderOneFinishesLater)
{
    setDoc(kLookupRoomPath, roomData(kLookupRoom, "owner", {"owner"}, {}, {}, "Older"));
    setDoc("study_rooms/99", roomData(99, "owner", {"owner"}, {}, {}, "Newer"));
    auto gated = std::make_shared<GatedStore>(cloud::firestore());
    // Held before the first click, so the older search cannot finish until the test lets it.
    gated->held.insert(kLookupRoomPath);
    auto* page = new SearchScreen(me, "DZ");
    // The gate has to be in place before the first search, or that search would read from the
    // ordinary store and finish early.
    page->setStore(gated);
    nav->push(page);
    page->numberField()->setText("1735689600000");
    page->searchButton()->click();
    // The second search starts while the first is still suspended in the gate; room 99 is not held
    // and answers normally.
    page->numberField()->setText("99");
    page->searchButton()->click();
    ASSERT_TRUE(WaitFor([&] { return page->card() != nullptr; }));
    EXPECT_EQ(page->card()->room().title, "Newer");
    gated->release(kLookupRoomPath); // the older search ends now
    // Gives the released read time to finish. Without it the checks below would run before the
    // late result could do any harm.
    settle();
    ASSERT_NE(page->card(), nullptr);
    EXPECT_EQ(page->card()->room().title, "Newer");
}

TEST_F(LookupTest, OwnerScreensHandleRequestsAndMembers)
{
    addUser("owner", {}, {}, "Owner");
    addUser("a", {}, {}, "Amina");
    addUser("b", {}, {}, "Bilal");
    // Two kinds of incomplete requester: "nameless" has a user document without a name, and
    // "ghost" has no user document at all.
    setDoc("users/nameless", {{"uid", "nameless"}});
    setDoc(kLookupRoomPath, roomData(kLookupRoom, me, {me, "a"}, {"b", "nameless", "ghost"}));
    const StudyRoom room = StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc(kLookupRoomPath).get()));

    auto* requests = new JoinRequestsScreen(room, "DZ");
    nav->push(requests);
    ASSERT_TRUE(WaitFor([&] { return requests->acceptButton("b") != nullptr; }));
    // The wait above covers b's row alone. The other rows need time to load too, or the null
    // checks below could pass merely by being early.
    settle();
    EXPECT_EQ(requests->acceptButton("nameless"), nullptr); // no name: an empty row without buttons
    EXPECT_EQ(requests->acceptButton("ghost"), nullptr);
    EXPECT_EQ(requests->row("b")->findChild<QLabel*>("requesterSpeciality")->text(), "رياضيات");
    requests->acceptButton("b")->click();
    ASSERT_TRUE(WaitFor([&] { return toolkit::snackBarHistory().contains("User added to the room"); }));
    // An accepted request leaves the list, unlike a removed member, whose row is expected to stay
    // at the end of this test.
    EXPECT_EQ(requests->row("b"), nullptr);
    EXPECT_EQ(texts(kLookupRoomPath, "memberUids"), QStringList({me, "a", "b"}));
    EXPECT_EQ(notifiedTargets(), QStringList{"b"});
    nav->pop();
    settle();

    // The room is read again because the earlier copy dates from before b was accepted.
    auto* members = new MembersScreen(StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc(kLookupRoomPath).get())), "DZ");
    nav->push(members);
    ASSERT_TRUE(WaitFor([&] { return members->removeButton("a") != nullptr; }));
    settle();
    EXPECT_EQ(members->removeButton(me), nullptr); // not one's own row
    members->removeButton("a")->click();
    ASSERT_TRUE(WaitFor([&] { return toolkit::snackBarHistory().contains("Member removed from the room"); }));
    EXPECT_EQ(texts(kLookupRoomPath, "memberUids"), QStringList({me, "b"}));
    EXPECT_NE(members->row("a"), nullptr); // stays listed
}

// The members page follows the room: a member accepted by another connection
// while the page is open gets a row with its name.
TEST_F(LookupTest, MembersPageShowsAMemberAcceptedMeanwhile)
{
    addUser("a", {}, {}, "Amina");
    addUser("b", {}, {}, "Bilal");
    setDoc(kLookupRoomPath, roomData(kLookupRoom, me, {me, "a"}, {"b"}));
    auto* members = new MembersScreen(StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc(kLookupRoomPath).get())), "DZ");
    nav->push(members);
    ASSERT_TRUE(WaitFor([&] { return members->removeButton("a") != nullptr; }));
    // At this point b is just a requester, so the row awaited later can come only from the change
    // made below.
    EXPECT_EQ(members->row("b"), nullptr);

    // A second store on the same project makes the change reach the page as another client's write
    // would, not through the page's own store.
    auto other = project.openStore();
    other->commitNow({cloud::Write{cloud::Write::Kind::Set, kLookupRoomPath, roomData(kLookupRoom, me, {me, "a", "b"}), false}});
    ASSERT_TRUE(WaitFor([&] { return members->removeButton("b") != nullptr; }));
    EXPECT_EQ(members->row("b")->findChild<QLabel*>("memberName")->text(), "Bilal");
    // One row each for the owner, a and b: the update must not list anyone twice.
    EXPECT_EQ(members->findChildren<QWidget*>("memberRow").size(), 3);
    settle();
    testing_support::expectShows(window.get(), {"Amina", "Bilal"}, "members");
    testing_support::writeShot(window.get(), "05_members_after_accept");
}

class ViewerTest : public RoomsTest {
protected:
    // The chooser is static and outlives the test, while the lambdas installed by the tests refer
    // to their local variables. Resetting it here, which also runs after a failed ASSERT, keeps a
    // later test from calling a stale one.
    void TearDown() override
    {
        ChatImageViewer::setSaveLocationChooser({});
        RoomsTest::TearDown();
    }
};

TEST_F(ViewerTest, SaveCancelAndNotFound)
{
    const QByteArray picture = png();
    HttpTestServer server([&](const HttpTestServer::Request& r) {
        return r.path == "/pic.png" ? HttpTestServer::Reply{200, picture} : HttpTestServer::Reply{404, "no"};
    });
    QString answer;
    // Counts dialogs over the whole test, so an unchanged 2 in the later checks proves that a
    // failed download opened none.
    int asked = 0;
    QString proposed;
    ChatImageViewer::setSaveLocationChooser([&](QWidget*, QString name) -> QCoro::Task<QString> {
        ++asked;
        proposed = name;
        co_return QString(answer); // a copy: the test keeps its own
    });
    // Start index 3 lies outside the list of one picture and must be brought back to 0, shown as
    // "Image 1/1".
    auto* viewer = new ChatImageViewer({server.url("/pic.png")}, 3);
    nav->push(viewer);
    settle();
    EXPECT_EQ(viewer->appBar()->title(), "Image 1/1");
    EXPECT_EQ(viewer->currentIndex(), 0);

    // Saved: the bytes are in the chosen file.
    answer = scratch.filePath("saved.jpg");
    cloud::blockingWait(viewer->downloadImage());
    // The proposal ends in .png, yet the chosen name saved.jpg is used as given and the bytes are
    // written unchanged.
    EXPECT_TRUE(proposed.startsWith("image_") && proposed.endsWith(".png")) << proposed.toStdString();
    QFile saved(answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << toolkit::snackBarHistory().join("|").toStdString();
    EXPECT_EQ(saved.readAll(), picture);
    EXPECT_EQ(toolkit::snackBarHistory().last(), "Image saved as saved.jpg!");

    // Cancelled: nothing written, nothing said.
    toolkit::clearSnackBarHistory();
    answer.clear();
    cloud::blockingWait(viewer->downloadImage());
    // The dialog did open a second time, so the silence checked next comes from the cancelling and
    // not from a download that stopped earlier.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(toolkit::snackBarHistory().isEmpty());

    // Not found, and an address that is neither http(s) nor a project file: no dialog.
    for (const QString& address : {server.url("/missing.png"), QString("ftp://example.org/a.png")}) {
        auto* other = new ChatImageViewer({address}, 0);
        nav->push(other);
        settle();
        cloud::blockingWait(other->downloadImage());
        EXPECT_TRUE(toolkit::snackBarHistory().last().startsWith("Download failed: "));
        EXPECT_EQ(asked, 2);
    }
    // The history was cleared before the cancelled save, which added nothing, so entry 0 belongs
    // to the first address of the loop, the 404.
    EXPECT_EQ(toolkit::snackBarHistory()[0], "Download failed: Failed to load image.");

    // A picture larger than the pictures' download cap: nothing asked, nothing saved.
    toolkit::ImageLoader& loader = toolkit::ImageLoader::instance();
    // The loader is shared by the whole process, so its cap is kept here and put back before the
    // checks.
    const qint64 cap = loader.maxDownloadBytes();
    // One byte less than the picture is the highest cap that must still refuse it.
    loader.setMaxDownloadBytes(picture.size() - 1);
    auto* large = new ChatImageViewer({server.url("/pic.png")}, 0);
    nav->push(large);
    settle();
    cloud::blockingWait(large->downloadImage());
    loader.setMaxDownloadBytes(cap);
    EXPECT_TRUE(toolkit::snackBarHistory().last().startsWith("Download failed: "));
    EXPECT_EQ(asked, 2);

    // Turning pages follows in the title.
    auto* two = new ChatImageViewer({server.url("/pic.png"), server.url("/pic.png")}, 0);
    nav->push(two);
    settle();
    EXPECT_EQ(two->appBar()->title(), "Image 1/2");
    // The title is checked with no event loop run in between, so it has to change within this
    // call. Indexes count from 0 and the title from 1: index 1 gives "Image 2/2".
    two->gallery()->setCurrentIndex(1, false);
    EXPECT_EQ(two->appBar()->title(), "Image 2/2");
}

TEST_F(ViewerTest, TheProposedNameFollowsTheBytes)
{
    auto encoded = [](const char* format) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    struct Case {
        const char* path;
        QByteArray bytes;
        QString extension; // empty: refused
    };
    // Names on the server say nothing: only the bytes count.
    const std::vector<Case> cases = {
        {"/a.jpg", encoded("PNG"), ".png"},
        {"/b.png", encoded("JPEG"), ".jpg"},
        {"/c.jpg", encoded("BMP"), ".bmp"},
        {"/d.jpg", QByteArray("<html>not a picture</html>"), QString()},
    };
    // The handler refers to the table, which is declared first and therefore destroyed after the
    // server.
    HttpTestServer server([&](const HttpTestServer::Request& r) {
        for (const Case& c : cases)
            if (r.path == c.path)
                return HttpTestServer::Reply{200, c.bytes};
        return HttpTestServer::Reply{404, "no"};
    });
    QString proposed;
    ChatImageViewer::setSaveLocationChooser([&](QWidget*, QString name) -> QCoro::Task<QString> {
        proposed = name;
        // Answers as a cancelled dialog, so no file is written; the proposed name is all this test
        // needs.
        co_return QString();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A name left over from the previous case would make the refused case look as if the
        // dialog had opened.
        proposed.clear();
        toolkit::clearSnackBarHistory();
        auto* viewer = new ChatImageViewer({server.url(c.path)}, 0);
        nav->push(viewer);
        settle();
        cloud::blockingWait(viewer->downloadImage());
        if (c.extension.isEmpty()) {
            EXPECT_TRUE(proposed.isEmpty());
            // value(0) gives an empty string on an empty list, so a missing message fails the
            // comparison and does not stop the program.
            EXPECT_EQ(toolkit::snackBarHistory().value(0), "Download failed: The data is not a picture");
        } else {
            EXPECT_TRUE(proposed.startsWith("image_") && proposed.endsWith(c.extension)) << proposed.toStdString();
        }
    }
}
