// The room lists: paging, order, the pending filter, the empty view and a
// failed first page.
#include "rooms_support.h"
#include "screenshot_fixture.h"

#include "screens/rooms/create_room_screen.h"
#include "screens/rooms/room_pager.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/rooms/study_room_card.h"
#include "screens/rooms/study_rooms_list.h"
#include "toolkit/text_input.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class RoomListsTest : public RoomsTest {
protected:
    // n rooms of the edition with `me` as member and a pending request of `me` in every other one.
    void makeRooms(int n, const QString& code = QStringLiteral("DZ"), qint64 base = 1735689600000)
    {
        auto store = project.openStore();
        QList<cloud::Write> writes;
        for (int i = 0; i < n; ++i) {
            const qint64 id = base + i;
            const QStringList requests = i % 2 ? QStringList{me} : QStringList{};
            writes.append(cloud::Write{cloud::Write::Kind::Set, *roomCollectionFor(code) + "/" + QString::number(id),
                                       roomData(id, "owner", {"owner", me}, requests, {}, "Room " + QString::number(i)),
                                       false});
        }
        store->commitNow(writes);
    }

    // Drives the pager to its last page; gives the ids in the order listed.
    QStringList drain(RoomPager& pager)
    {
        EXPECT_TRUE(WaitFor([&] { return !pager.loading() && !pager.busy(); }));
        while (pager.hasMore()) {
            pager.loadMore();
            pager.loadMore(); // a second ask while one is on its way does nothing
            EXPECT_TRUE(WaitFor([&] { return !pager.busy(); }));
        }
        QStringList ids;
        for (const auto& d : pager.docs())
            ids << d.id();
        return ids;
    }
};

TEST_F(RoomListsTest, PagingOfBothListsWith0To14Rooms)
{
    struct Case {
        int rooms;
        int myRoomsRequests;  // a page that brings no room ends the my-rooms list
        int discoverRequests; // a page of fewer than 7 ends discover
    };
    const Case cases[] = {{0, 1, 1}, {3, 2, 1}, {7, 2, 2}, {14, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rooms);
        auto store = project.openStore();
        for (const auto& [path, data] : store->allDocuments())
            if (path.startsWith("study_rooms/"))
                store->commitNow({cloud::Write{cloud::Write::Kind::Delete, path, {}, false}});
        makeRooms(c.rooms);
        RoomPager mine(me, "DZ", RoomPager::Kind::MyRooms);
        mine.start();
        const QStringList listed = drain(mine);
        EXPECT_EQ(listed.size(), c.rooms);
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), c.rooms);
        EXPECT_EQ(mine.requests(), c.myRoomsRequests);
        RoomPager discover(me, "DZ", RoomPager::Kind::Discover);
        discover.start();
        EXPECT_EQ(drain(discover).size(), c.rooms);
        EXPECT_EQ(discover.requests(), c.discoverRequests);
    }
}

TEST_F(RoomListsTest, FewestPendingRequestsFirstThenOrderOfCreation)
{
    // A malformed room is left out of the list; the others are shown.
    cloud::ValueMap broken = roomData(1735689600200, "o", {me});
    broken.insert("title", 12);
    setDoc("study_rooms/1735689600200", broken);
    setDoc("study_rooms/1735689600000", roomData(1735689600000, "o", {me}));
    setDoc("study_rooms/1735689600500", roomData(1735689600500, "o", {me}, {"x", "y"}));
    setDoc("study_rooms/1735689601000", roomData(1735689601000, "o", {me}));
    RoomPager pager(me, "DZ", RoomPager::Kind::MyRooms);
    pager.start();
    EXPECT_EQ(drain(pager),
              QStringList({"1735689600000", "1735689600200", "1735689601000", "1735689600500"}));
    RoomsScreen page(me, "DZ", "w", "Me");
    ASSERT_TRUE(WaitFor([&] { return page.list()->state() == "list"; }));
    QStringList titles;
    for (StudyRoomCard* card : page.list()->listView()->cards())
        titles << card->room().idText();
    EXPECT_EQ(titles, QStringList({"1735689600000", "1735689601000", "1735689600500"}));
    EXPECT_TRUE(log.contains("Error reading room 1735689600200: "));
}

TEST_F(RoomListsTest, PendingFilterInEveryLanguageAndTheNewestFilterWins)
{
    for (const QString code : {"DZ", "MA", "FR", "TN"}) {
        SCOPED_TRACE(code.toStdString());
        makeRooms(9, code == "TN" ? "FR" : code);
        StudyRoomsList2 page(me, code);
        const QStringList labels = StudyRoomsList2::filterLabels(code);
        EXPECT_EQ(page.filter()->currentText(), labels[0]);
        EXPECT_TRUE(isPendingFilter(labels[1]));
        ASSERT_TRUE(WaitFor([&] { return page.state() == "list"; }));
        // Switch twice before anything arrives: only the last filter's rooms are listed.
        page.filter()->setCurrentText(labels[1]);
        page.filter()->setCurrentText(labels[0]);
        page.filter()->setCurrentText(labels[1]);
        const QStringList pending = drain(*page.pager());
        EXPECT_EQ(pending.size(), 4);
        for (const auto& d : page.pager()->docs())
            EXPECT_TRUE(d.data().value("joinRequests").toStringList().contains(me));
        EXPECT_EQ(page.listView()->cards().size(), 4);
        page.filter()->setCurrentText(labels[0]);
        EXPECT_EQ(drain(*page.pager()).size(), 9);
    }
    EXPECT_EQ(StudyRoomsList2::filterLabels("FR"), QStringList({"Toutes les salles", "Demandes en attente"}));
    EXPECT_EQ(StudyRoomsList2::filterLabels("TN"), QStringList({"All Rooms", "Pending Requests"}));
}

TEST_F(RoomListsTest, EmptyViewListViewAndAFailedFirstPage)
{
    {
        RoomsScreen page(me, "MA", "wilaya", "Me");
        EXPECT_EQ(page.appBar()->title(), "غرف الدراسة");
        ASSERT_TRUE(WaitFor([&] { return page.list()->state() == "empty"; }));
        QStringList texts;
        for (QLabel* l : page.list()->findChildren<QLabel*>())
            texts << l->text();
        EXPECT_TRUE(texts.contains("لست عضو في اي غرفة "));
        EXPECT_TRUE(texts.contains("اذهب الى قسم \"اكتشف غرف اخرى\" و ارسل طلبات الانضمام"));
    }
    makeRooms(3, "FR");
    {
        RoomsScreen page(me, "FR", "FRANCE", "Me");
        EXPECT_EQ(page.appBar()->title(), "\u00A0Salles d'études\u00A0 ");
        ASSERT_TRUE(WaitFor([&] { return page.list()->state() == "list"; }));
        page.resize(800, 600);
        page.show();
        ASSERT_TRUE(WaitFor([&] { return !page.list()->pager()->hasMore() && !page.list()->pager()->busy(); }));
        EXPECT_EQ(page.list()->listView()->cards().size(), 3);
        EXPECT_FALSE(page.list()->listView()->loadingRow()->isVisibleTo(&page));
        auto* create = page.list()->listView()->findChild<QPushButton*>("createRoomButton");
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(create->text(), "Créer une salle");
    }
    // No store: the first page fails, the page says so and tries again on request.
    cloud::resetDefaultApp();
    StudyRoomsList list(me, "DZ", "w", "Me");
    ASSERT_TRUE(WaitFor([&] { return list.state() == "failed"; }));
    EXPECT_TRUE(log.contains("Error loading rooms: "));
    app = project.makeDefaultApp();
    list.retryButton()->click();
    EXPECT_TRUE(WaitFor([&] { return list.state() == "empty"; }));
}

// The user's own list follows the store: a room created in the dialog, and one
// whose owner accepted the user from another connection, appear without
// leaving the page; a new message in a listed room reads nothing again.
TEST_F(RoomListsTest, OwnRoomsListShowsRoomsCreatedAndJoinedMeanwhile)
{
    auto* page = new RoomsScreen(me, "DZ", "wilaya", "Me");
    nav->push(page);
    StudyRoomsList* list = page->list();
    ASSERT_TRUE(WaitFor([&] { return list->state() == "empty"; }));

    list->findChild<QPushButton*>("createRoomButton")->click();
    settle();
    auto* form = qobject_cast<CreateRoomScreen*>(nav->top());
    ASSERT_NE(form, nullptr);
    form->titleController()->setText("Bac maths");
    form->descriptionController()->setText("Analyse");
    form->createButton()->click();
    ASSERT_TRUE(WaitFor([&] { return list->state() == "list" && list->listView()->cards().size() == 1; }));
    EXPECT_EQ(nav->top(), page);

    const qint64 joined = 1735689600000;
    auto other = project.openStore();
    other->commitNow({cloud::Write{cloud::Write::Kind::Set, "study_rooms/" + QString::number(joined),
                                   roomData(joined, "owner", {"owner", me}), false}});
    ASSERT_TRUE(WaitFor([&] { return list->listView()->cards().size() == 2; }));
    settle();
    testing_support::expectShows(window.get(), {"غرف الدراسة", "انشاء غرفة دراسة"}, "own rooms");
    testing_support::writeShot(window.get(), "05_rooms_list_after_create");

    // What the join set off is over (a slow build may still be reading).
    settle();
    QTest::qWait(400);
    const int requests = list->pager()->requests();
    other->commitNow({cloud::Write{cloud::Write::Kind::Update, "study_rooms/" + QString::number(joined),
                                   {{"lastmessage", cloud::ValueMap{{"text", "salam"}}}}, false}});
    settle();
    QTest::qWait(400);
    EXPECT_EQ(list->pager()->requests(), requests);
}
