// The room card: what it shows, where a tap leads, the date rule, and the
// membership actions as the user drives them.
#include "rooms_support.h"

#include "screens/rooms/chat_screen.h"
#include "screens/rooms/create_room_screen.h"
#include "screens/rooms/room_widgets.h"
#include "screens/rooms/study_room_card.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/text_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

namespace {

// Must stay equal to the number in the path below; the clipboard check also expects these digits.
constexpr qint64 kCardRoom = 1735689600000;
const QString kCardRoomPath = QStringLiteral("study_rooms/1735689600000");

} // namespace

class RoomCardTest : public RoomsTest {
protected:
    // Builds a card from the given data without storing it, so a test that needs the document in
    // the store must write it itself. The card is a child of the pushed page and lives no longer
    // than that page.
    StudyRoomCard* showCard(const cloud::ValueMap& data, const QString& code = QStringLiteral("DZ"))
    {
        // The reference names the study_rooms document even when another country code is passed;
        // the join test shows that the card's writes go by the code.
        const StudyRoom room = StudyRoom::fromDocument(cloud::DocumentSnapshot(
            cloud::firestore()->doc(kCardRoomPath), true, data));
        auto* page = new QWidget;
        auto* card = new StudyRoomCard(room, me, code, page);
        // The page has no layout, so the card needs an explicit size.
        card->resize(600, 72);
        nav->push(page);
        settle();
        return card;
    }
    // Searches the top page alone, so the sheet must already be open. Null means either no page or
    // no such button, which the role checks rely on.
    QPushButton* sheetButton(const QString& name)
    {
        return nav->top() ? nav->top()->findChild<QPushButton*>(name) : nullptr;
    }
};

TEST_F(RoomCardTest, DateRule)
{
    // The current time is passed in, which keeps the expected texts independent of the machine's
    // clock.
    const QDateTime now(QDate(2025, 3, 5), QTime(17, 0));
    struct Case {
        QDateTime time;
        QString text;
    };
    // From 5 March 2025, 17:00, two hours back is 3:00 PM and 40 days back is 24 January. 364 days
    // back is 6 March 2024 and still shows no year, although the calendar year differs; 400 days
    // back is 30 January 2024 and does. So the year depends on the distance in days, not on the
    // calendar year.
    const Case cases[] = {
        {now.addSecs(-2 * 3600), "3:00 PM"},
        {now.addSecs(3600), "6:00 PM"}, // a clock ahead: still the time of day
        {now.addDays(-40), "24 Jan"},
        {now.addDays(-364), "6 Mar"},
        {now.addDays(-400), "30.01.2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StudyRoomCard::formatDateTime(c.time, now), c.text) << c.time.toString().toStdString();
}

TEST_F(RoomCardTest, DetailLineAvatarAndWhereATapLeads)
{
    // Stands on the day of the last message, so its 15:07 appears as "3:07 PM" and not as a date.
    // It must be installed before the card is built.
    toolkit::FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(17, 0)));
    toolkit::ScopedClock scoped(&clock);
    cloud::ValueMap data = roomData(kCardRoom, "owner", {"owner", me});
    data.insert("lastmessage", cloud::ValueMap{{"content", "see you at 5"},
                                               {"dateOfSend", "2025-03-05T15:07:00.000"},
                                               {"uidOfSender", "owner"},
                                               {"viewers", cloud::ValueList{}}});
    // Not a hexadecimal colour, so the avatar must fall back to the default checked below.
    data.insert("avatarColor", "zz0000");
    StudyRoomCard* member = showCard(data);
    EXPECT_EQ(member->detailText(), "see you at 5");
    EXPECT_EQ(member->formattedDate(), "3:07 PM");
    EXPECT_EQ(member->findChild<RoomAvatar*>()->color(), QColor(0xFF, 0x57, 0x22));
    EXPECT_EQ(member->findChild<RoomAvatar*>()->letter(), "M");
    member->open();
    settle();
    auto* chat = topAs<ChatScreen>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->room().roomId, kCardRoom);
    nav->pop();
    settle();

    // A non-member sees the description and gets the information sheet.
    data.insert("memberUids", list({"owner"}));
    StudyRoomCard* stranger = showCard(data);
    EXPECT_EQ(stranger->detailText(), "Revision of analysis");
    stranger->open();
    settle();
    ASSERT_NE(sheetButton("joinButton"), nullptr);
    EXPECT_EQ(sheetButton("joinButton")->text(), "انضم");
    nav->pop();
    settle();

    // The owner reaches the chat even when no longer listed as a member.
    session().setUid(me);
    // The member list still holds "owner" alone, so the owner field is all that can open the chat
    // here.
    data.insert("ownerUid", me);
    showCard(data)->open();
    settle();
    EXPECT_NE(topAs<ChatScreen>(), nullptr);
}

// The card follows the stored room: a member removed since the list was
// loaded gets the non-member state, and a user accepted since gets the chat.
TEST_F(RoomCardTest, MembershipFollowsTheStoredRoom)
{
    cloud::ValueMap data = roomData(kCardRoom, "owner", {"owner", me});
    data.insert("lastmessage", cloud::ValueMap{{"content", "see you at 5"},
                                               {"dateOfSend", "2025-03-05T15:07:00.000"},
                                               {"uidOfSender", "owner"},
                                               {"viewers", cloud::ValueList{}}});
    // The store and the card start from the same data, so every later difference comes from the
    // updates below.
    setDoc(kCardRoomPath, data);
    StudyRoomCard* card = showCard(data);
    EXPECT_TRUE(card->isCurrentUserMember());
    EXPECT_EQ(card->detailText(), "see you at 5");

    cloud::blockingWait(cloud::firestore()->doc(kCardRoomPath).update({{"memberUids", list({"owner"})}}));
    // The change reaches the card asynchronously. The same card object must switch from the last
    // message to the description, without being built again.
    ASSERT_TRUE(WaitFor([&] { return !card->isCurrentUserMember(); }));
    EXPECT_EQ(card->detailText(), "Revision of analysis");
    card->open();
    settle();
    EXPECT_EQ(topAs<ChatScreen>(), nullptr);
    ASSERT_NE(sheetButton("joinButton"), nullptr);
    nav->pop();
    settle();

    cloud::blockingWait(cloud::firestore()->doc(kCardRoomPath).update({{"memberUids", list({"owner", me})}}));
    ASSERT_TRUE(WaitFor([&] { return card->isCurrentUserMember(); }));
    card->open();
    settle();
    EXPECT_NE(topAs<ChatScreen>(), nullptr);
}

TEST_F(RoomCardTest, JoinCancelJoinOnOneCardWritesEachTime)
{
    addUser("owner");
    setDoc(kCardRoomPath, roomData(kCardRoom, "owner", {"owner"}));
    // The study_rooms document merely supplies the card's data; with code FR the requests go to
    // the French collection written next.
    StudyRoomCard* card = showCard(*doc(kCardRoomPath), "FR");
    setDoc("study_rooms_france/1735689600000", roomData(kCardRoom, "owner", {"owner"}));
    card->open();
    settle();
    // The same button is kept for all three clicks, and its action flips each time.
    QPushButton* button = sheetButton("joinButton");
    ASSERT_NE(button, nullptr);
    const QString frRoom = "study_rooms_france/1735689600000";
    button->click(); // join
    // Checked straight after the click: the label changes before the write has finished.
    EXPECT_EQ(button->text(), "Annuler la demande");
    // Each write is awaited before the next click, so the three actions reach the store one after
    // another.
    ASSERT_TRUE(WaitFor([&] { return texts(frRoom, "joinRequests") == QStringList{me}; }));
    button->click(); // cancel
    ASSERT_TRUE(WaitFor([&] { return texts(frRoom, "joinRequests").isEmpty(); }));
    button->click(); // join again: a new request
    ASSERT_TRUE(WaitFor([&] { return texts(frRoom, "joinRequests") == QStringList{me}; }));
    // Join, cancel and join again move the counter from 0 to 1, 0 and 1; a result of 2 would mean
    // the cancel had not been counted.
    EXPECT_EQ(doc(frRoom)->value("NjoindRequest"), cloud::Value(1));
    // The message may follow the stored change, so the third one is awaited before the whole list
    // is compared.
    EXPECT_TRUE(WaitFor([&] { return toolkit::snackBarHistory().size() == 3; }));
    EXPECT_EQ(toolkit::snackBarHistory(),
              QStringList({"Join request sent", "Join request canceled", "Join request sent"}));

    // A failed join turns the button back.
    cloud::blockingWait(cloud::firestore()->doc(frRoom).del());
    StudyRoomCard* gone = showCard(roomData(kCardRoom, "owner", {"owner"}), "FR");
    gone->open();
    settle();
    sheetButton("joinButton")->click();
    ASSERT_TRUE(WaitFor([&] { return toolkit::snackBarHistory().contains("Failed to send join request"); }));
    // The early switch made on the click has to be undone in both places, the card's state and the
    // button's text.
    EXPECT_FALSE(gone->hasJoinRequest());
    EXPECT_EQ(sheetButton("joinButton")->text(), "Rejoindre");
    EXPECT_TRUE(log.contains("Error sending join request: "));
}

TEST_F(RoomCardTest, ActionSheetPerRoleAndItsActions)
{
    addUser("owner");
    setDoc(kCardRoomPath, roomData(kCardRoom, me, {me, "a"}));
    StudyRoomCard* card = showCard(*doc(kCardRoomPath));
    card->openActionSheet();
    settle();
    QStringList entries;
    // The names are compared as a list, so the order of the entries is tested along with their
    // presence.
    for (auto* b : nav->top()->findChildren<QPushButton*>())
        entries << b->objectName();
    EXPECT_EQ(entries, QStringList({"deleteEntry", "exitEntry", "copyEntry"}));
    auto* toggle = nav->top()->findChild<QCheckBox*>("notifySwitch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "تفعيل الإشعارات");
    toggle->click();
    // The label names what the next click would do, so it turns from enabling to stopping at once,
    // before the write awaited below.
    EXPECT_EQ(toggle->text(), "إيقاف الإشعارات");
    ASSERT_TRUE(WaitFor([&] { return texts(kCardRoomPath, "notifyUids") == QStringList{me}; }));
    EXPECT_TRUE(log.contains("notifyActive updated to: true"));

    sheetButton("copyEntry")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "1735689600000");
    EXPECT_TRUE(toolkit::snackBarHistory().contains("Room ID copied"));

    // Delete, confirmed.
    card->openActionSheet();
    settle();
    sheetButton("deleteEntry")->click();
    settle();
    QPushButton* confirm = toolkit::dialogButton(nav, "حذف");
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    ASSERT_TRUE(WaitFor([&] { return toolkit::snackBarHistory().contains("Room deleted successfully"); }));
    EXPECT_FALSE(doc(kCardRoomPath).has_value());

    // A stranger's sheet only copies.
    StudyRoomCard* other = showCard(roomData(kCardRoom, "owner", {"owner"}));
    other->openActionSheet();
    settle();
    entries.clear();
    for (auto* b : nav->top()->findChildren<QPushButton*>())
        entries << b->objectName();
    EXPECT_EQ(entries, QStringList({"copyEntry"}));
}

TEST_F(RoomCardTest, CreationFormPerEditionAndOneRoomPerPress)
{
    {
        auto* form = new CreateRoomScreen("DZ");
        nav->pushOverlay(form);
        settle();
        // The description is filled in, so the refusal can come only from the title, whose blanks
        // count as empty.
        form->titleController()->setText("   ");
        form->descriptionController()->setText("d");
        form->createButton()->click();
        EXPECT_EQ(toolkit::snackBarHistory().last(), "All fields must be filled!");
        // The outer spaces are trimmed before storing: the room below is titled "Bac maths".
        form->titleController()->setText(" Bac maths ");
        // After this click the two boxes ticked next make up the stored speciality, joined by a
        // comma and a space in the order shown below.
        form->allSpecialitiesBox()->click();
        form->specialityBox("رياضيات")->click();
        form->specialityBox("علوم تجريبية")->click();
        form->createButton()->click();
        // No event loop runs between the two clicks, so the second arrives while the first
        // creation is still under way.
        form->createButton()->click(); // a double press writes one room
        ASSERT_TRUE(WaitFor([&] { return toolkit::snackBarHistory().contains("Room created successfully"); }));
    }
    const auto rooms = all("study_rooms");
    // One room in all also shows that the refused blank title wrote nothing, and it guards the
    // index used below.
    ASSERT_EQ(rooms.size(), 1);
    EXPECT_EQ(rooms[0].value("title"), cloud::Value("Bac maths"));
    EXPECT_EQ(rooms[0].value("speciality"), cloud::Value("رياضيات, علوم تجريبية"));
    EXPECT_EQ(nav->depth(), 1); // the dialog closed

    auto* fr = new CreateRoomScreen("FR");
    nav->pushOverlay(fr);
    settle();
    // The French form offers no such box, so a title and a description are enough to create the
    // room.
    EXPECT_EQ(fr->allSpecialitiesBox(), nullptr);
    EXPECT_EQ(fr->appBar()->title(), "Créer une salle d'étude");
    fr->titleController()->setText("Physique");
    fr->descriptionController()->setText("Ondes");
    fr->createButton()->click();
    ASSERT_TRUE(WaitFor([&] { return all("study_rooms_france").size() == 1; }));
    EXPECT_EQ(all("study_rooms_france")[0].value("speciality"), cloud::Value(""));
}
