// Pictures of the room pages for a person to look at: written only when
// VELNOR_SHOTS_DIR names a folder; what each page holds is checked always.
#include "rooms_support.h"
#include "screenshot_fixture.h"

#include "screens/rooms/chat_screen.h"
#include "screens/rooms/create_room_screen.h"
#include "screens/rooms/message_list_view.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/rooms/search_screen.h"
#include "screens/rooms/study_room_card.h"
#include "screens/rooms/study_rooms_list.h"
#include "toolkit/fonts.h"
#include "toolkit/image_loader.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>

// The screenshot fixture is laid over RoomsTest, so the room helpers and the signed-in user are
// available here as well.
class RoomScreenshots : public testing_support::ScreenshotFixture<RoomsTest> {
protected:
    void SetUp() override
    {
        ScreenshotFixture::SetUp();
        // Pictures sent in the chat are loaded from the project's folder, which must be an allowed
        // root of the loader. The project exists only after the base SetUp, hence the order.
        toolkit::ImageLoader::instance().addAllowedRoot(QDir(project.dir()).absolutePath());
    }
    void save(const QString& name)
    {
        // Events run for 300 ms before the grab, so that late data and repaints get into the
        // picture.
        ProcessEventsFor(300);
        grabInto(window.get(), "rooms_" + name);
    }
};

TEST_F(RoomScreenshots, Pages)
{
    // One hour ago in microseconds: 3600 * 1000000 is 3.6 billion, more than a 32-bit int holds,
    // hence the LL.
    const QString now = dateOfSendText(cloud::Timestamp::now().toMicros() - 3600LL * 1000000);
    const char* titles[] = {"Mathématiques", "Physique — ondes", "Philo du soir"};
    for (int i = 0; i < 3; ++i) {
        // The three rooms differ on purpose: room 0 belongs to the user, rooms 1 and 2 to "owner",
        // and only room 2 has a pending request.
        cloud::ValueMap room = roomData(1735689600000 + i, i ? "owner" : me, {"owner", me}, i == 2 ? QStringList{"x"} : QStringList{},
                                        {}, titles[i]);
        // Replaces the colour roomData has put in, so the cards can be told apart.
        room.insert("avatarColor", QStringList({"0088cc", "9C27B0", "029E11"})[i]);
        // Room 2 gets no last message, so the list also shows a card without one.
        if (i < 2)
            room.insert("lastmessage", cloud::ValueMap{{"content", i ? "On révise demain ?" : "Exercice 3 corrigé"},
                                                       {"dateOfSend", now},
                                                       {"uidOfSender", "owner"},
                                                       {"viewers", cloud::ValueList{}}});
        setDoc("study_rooms_france/" + QString::number(1735689600000 + i), room);
    }
    nav->push(new RoomsScreen(me, "FR", "FRANCE", "Me"));
    save("01_my_rooms_fr");
    nav->push(new StudyRoomsList2(me, "FR"));
    save("02_discover_fr");

    // A stranger's view of a room: the information sheet.
    setDoc("study_rooms/1735689600009", roomData(1735689600009, "owner", {"owner", "a", "b"}, {}, {}, "رياضيات الباك"));
    auto* lookup = new SearchScreen2(me, "DZ", "1735689600009");
    nav->push(lookup);
    ProcessEventsFor(100);
    // The card is there only once the lookup has found the room, so it is checked before it is
    // opened.
    if (lookup->card())
        lookup->card()->open();
    save("03_lookup_info_sheet_dz");
    nav->pop();

    auto* form = new CreateRoomScreen("DZ");
    nav->pushOverlay(form);
    // The box is ticked before the picture, which therefore shows the form in its changed state.
    form->allSpecialitiesBox()->click();
    save("04_create_room_dz");
    nav->pop();

    // The chat with a reply, a link and a picture.
    StudyRoomService service(cloud::firestore(), me, "FR");
    OutgoingMessage first;
    first.text = "Qui a fait l'exercice 3 ? Le corrigé est sur www.example.org/bac";
    // Sent as "owner", so the user's chat holds a message from someone else. The returned Message
    // is kept because the reply below must refer to it.
    const Message asked = cloud::blockingWait(
        StudyRoomService(cloud::firestore(), "owner", "FR")
            .sendMessage(StudyRoom::fromSnapshot(cloud::blockingWait(
                             cloud::firestore()->doc("study_rooms_france/1735689600001").get())),
                         first, "Amina"));
    OutgoingMessage reply;
    reply.text = "Moi ! Je l'envoie en photo.";
    reply.repliedTo = asked;
    reply.picturePath = pictureFile("page.png");
    // Read again after the first message was sent, so the reply and the chat start from the room
    // as it is now. This is room 1 from the loop above, in the French collection.
    const StudyRoom room
        = StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc("study_rooms_france/1735689600001").get()));
    cloud::blockingWait(service.sendMessage(room, reply, "Me"));
    auto* chat = new ChatScreen(room, "FR", "Me");
    nav->push(chat);
    // Two bubbles are the question and the reply; the picture is taken after both are listed.
    WaitFor([&] { return chat->messageList()->bubbles().size() == 2; });
    save("05_chat_fr");

    // The Arabic chat of its owner: right to left, no empty side column while
    // no side-bar campaign shows.
    setDoc("study_rooms/1735689600005", roomData(1735689600005, me, {me, "owner"}, {}, {}, "مراجعة الفيزياء"));
    const StudyRoom arabic
        = StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc("study_rooms/1735689600005").get()));
    OutgoingMessage question;
    question.text = "من حل التمرين الثالث؟";
    // The question comes from "owner" and the answer from the user, who owns this room, so both
    // sides of the conversation are in the picture.
    cloud::blockingWait(StudyRoomService(cloud::firestore(), "owner", "DZ").sendMessage(arabic, question, "أمينة"));
    OutgoingMessage answer;
    answer.text = "أنا، سأرسل الحل بعد قليل";
    cloud::blockingWait(StudyRoomService(cloud::firestore(), me, "DZ").sendMessage(arabic, answer, "Me"));
    auto* chatAr = new ChatScreen(arabic, "DZ", "Me");
    nav->push(chatAr);
    // The checks below and the picture need both messages, so the test stops here if they do not
    // arrive.
    ASSERT_TRUE(WaitFor([&] { return chatAr->messageList()->bubbles().size() == 2; }));
    EXPECT_TRUE(chatAr->isRightToLeft());
    EXPECT_EQ(chatAr->sideBarSlot()->width(), 0);
    EXPECT_NE(chatAr->menuButton(), nullptr);
    save("06_chat_dz");

    // Back in the French chat, the reader is removed from the room: the
    // messages and the input go, and the chat says why.
    nav->pop();
    // The removal is written straight to the store, not through the page. The open chat has to
    // notice it by itself: the member list shrinks from "owner" and the user to "owner" alone, and
    // isReader() turns false.
    cloud::blockingWait(cloud::firestore()->doc("study_rooms_france/1735689600001").update({{"memberUids", list({"owner"})}}));
    ASSERT_TRUE(WaitFor([&] { return !chat->isReader(); }));
    // Messages already on screen must go too, not just new ones stay away.
    EXPECT_TRUE(chat->messageList()->bubbles().isEmpty());
    EXPECT_FALSE(chat->input()->isVisibleTo(chat));
    testing_support::expectShows(chat, {"Physique — ondes", "Vous n'êtes pas membre de cette salle"}, "chat of a removed member");
    save("07_chat_fr_removed");
}
