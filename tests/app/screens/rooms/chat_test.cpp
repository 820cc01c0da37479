// The room chat: sending per edition (picture first, one transaction, then
// the notifications), failures that store nothing and keep the input,
// deleting messages and the room's last message, the live list and links.
#include "rooms_support.h"

#include "screens/rooms/chat_screen.h"
#include "screens/rooms/message_list_view.h"
#include "models/room_message.h"
#include "resources/bunny_cdn_storage_service.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

// One number serves as the room's id in its data and, written out, as the name of its document.
constexpr qint64 kRoom = 1735689600000;

// Each edition keeps its rooms in its own collection. The code must be one that has a collection,
// because the result is dereferenced.
QString roomPath(const QString& code) { return *roomCollectionFor(code) + "/" + QString::number(kRoom); }

} // namespace

// Gives the chat tests a stored room, a service acting as a chosen user, and raw views of what was
// stored. Results are read back as plain field maps, not as Message objects, so that the tests
// also see the field names and values that other clients would read.
class ChatTest : public RoomsTest {
protected:
    void SetUp() override
    {
        RoomsTest::SetUp();
        // "stranger", used below as a sender who is no member, is deliberately not among these
        // users.
        for (const QString uid : {"owner", "a", "b", "removed"})
            addUser(uid);
    }
    // A room of the edition: owner, me, a and b are members; notifications on
    // for me, a, b and a removed member.
    StudyRoom makeRoom(const QString& code = QStringLiteral("DZ"))
    {
        // Writes the whole room document, so a second call brings back a room that a test has
        // deleted or changed. "removed" is in the notification list but not among the members.
        setDoc(roomPath(code), roomData(kRoom, "owner", {"owner", me, "a", "b"}, {}, {me, "a", "removed", "b"}));
        // Read back from the store instead of built by hand, so the room passes through the same
        // conversion as a stored one.
        return StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc(roomPath(code)).get()));
    }
    StudyRoomService service(const QString& code, const QString& uid = {})
    {
        // An empty uid stands for the signed-in user, me.
        return StudyRoomService(cloud::firestore(), uid.isEmpty() ? me : uid, code);
    }
    Message send(const QString& code, const QString& text, const QString& picture = {},
                 std::optional<Message> replyTo = std::nullopt, const QString& uid = {})
    {
        // The room is read afresh for each send, so its members and notification list are the
        // current ones. The message returned carries the id and timestamp that later deletes and
        // checks need. The sender name is "Me" whichever uid sends.
        OutgoingMessage out;
        out.text = text;
        out.picturePath = picture;
        out.repliedTo = std::move(replyTo);
        return wait(service(code, uid).sendMessage(StudyRoom::fromSnapshot(cloud::blockingWait(
                                                       cloud::firestore()->doc(roomPath(code)).get())),
                                                   out, "Me"));
    }
    QList<cloud::ValueMap> messages(const QString& code) { return all(roomPath(code) + "/messages"); }
    std::optional<cloud::ValueMap> lastMessage(const QString& code)
    {
        // No value is returned both when the room is gone and when it has no lastmessage field; a
        // test that needs to tell the two apart must look at the room itself.
        const auto room = doc(roomPath(code));
        const cloud::Value* v = room ? room->find("lastmessage") : nullptr;
        if (!v)
            return std::nullopt;
        return v->asMap();
    }
    // Waits for the notifications started without waiting.
    QStringList targetsAfter(int expected)
    {
        // Waits until enough notifications are there, then a little longer so that surplus ones
        // can arrive too. The outcome of the wait is not checked here: if too few come, the list
        // compared by the caller shows it.
        WaitFor([&] { return all("notifications").size() >= expected; });
        ProcessEventsFor(50);
        return notifiedTargets();
    }
};

TEST_F(ChatTest, SendingPerEditionStoresThePictureWithTheMessage)
{
    // pictureText is what the room's last message says when a picture is sent without text.
    // addressStart tells where the picture went: a file address for DZ, the CDN for MA and FR.
    struct Case {
        QString code;
        QString pictureText;
        QString addressStart;
    };
    const Case cases[] = {
        {"DZ", "تم ارسال صورة", "file://"},
        {"MA", "تم ارسال صورة", cdnPublicBaseUrl()},
        {"FR", "Une photo a été envoyée", cdnPublicBaseUrl()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        makeRoom(c.code);
        // The text is blanks only. It must be stored as an empty string, and the edition's picture
        // text may appear in the room's last message but not in the message itself.
        const Message sent = send(c.code, "  ", pictureFile());
        const auto stored = messages(c.code);
        ASSERT_EQ(stored.size(), 1);
        // The lists are compared in order, so this fixes the sequence of the fields as well as
        // their names.
        EXPECT_EQ(stored[0].keys(), QStringList({"content", "senderUid", "timestamp", "imageUrl", "sendername",
                                                 "uidReader", "repliedToMessageId"}));
        EXPECT_EQ(stored[0].value("content"), cloud::Value(""));
        EXPECT_TRUE(stored[0].value("imageUrl").toString().startsWith(c.addressStart))
            << stored[0].value("imageUrl").toString().toStdString();
        EXPECT_EQ(stored[0].value("sendername"), cloud::Value("Me"));
        const auto last = lastMessage(c.code);
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->value("content").toString(), c.pictureText);
        EXPECT_EQ(last->value("uidOfSender"), cloud::Value(me));
        // Derived from the timestamp of the returned message, so the room's last message and the
        // message itself must agree on the time.
        EXPECT_EQ(last->value("dateOfSend").toString(), dateOfSendText(sent.timestamp.toMicros()));
    }
}

TEST_F(ChatTest, AFailedSendStoresNothingAndNotifiesNobody)
{
    struct Case {
        const char* what;
        QString code;
        // Made by a function so that the file is created inside the loop, when its case runs.
        std::function<QString()> picture; // "" for none
        // Runs after the room object has been read, so the service gets a room that looks intact
        // while the stored one is already gone.
        std::function<void()> before;
        QString sender;
    };
    const Case cases[] = {
        {"DZ picture missing", "DZ", [] { return QString("/nowhere/pic.png"); }, {}, {}},
        {"MA picture undecodable", "MA", [this] { return junkFile(); }, {}, {}},
        {"FR picture undecodable", "FR", [this] { return junkFile(); }, {}, {}},
        {"room deleted", "FR", {}, [] { cloud::blockingWait(cloud::firestore()->doc(roomPath("FR")).del()); }, {}},
        {"not a member", "DZ", {}, {}, "stranger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StudyRoom room = makeRoom(c.code);
        const auto roomBefore = doc(roomPath(c.code));
        // Most cases leave this empty, and calling an empty std::function would throw.
        if (c.before)
            c.before();
        OutgoingMessage out;
        out.text = "hello";
        out.picturePath = c.picture ? c.picture() : QString();
        // Every case is a reply to a, a member, so both the reply notification and the ordinary
        // ones would be due if a failed send went on to notify.
        Message replied;
        replied.id = "m0";
        replied.senderUid = "a";
        out.repliedTo = replied;
        // Any failure code will do here; what matters is that the send fails and leaves no trace.
        EXPECT_NE(failureCode(service(c.code, c.sender).sendMessage(room, out, "Me")), "");
        EXPECT_TRUE(messages(c.code).isEmpty());
        // Skipped where the case deleted the room. Otherwise the whole document must be unchanged,
        // which covers the last message too.
        if (auto now = doc(roomPath(c.code))) {
            EXPECT_EQ(*now, *roomBefore);
        }
        // Notifications are started without being waited for, so a stray one needs a moment to
        // appear before the list is checked.
        ProcessEventsFor(30);
        EXPECT_TRUE(all("notifications").isEmpty());
    }
}

TEST_F(ChatTest, NotificationTargets)
{
    makeRoom();
    struct Case {
        const char* what;
        QString sender;
        QString repliedToSender; // "" for no reply
        QStringList targets;
    };
    const Case cases[] = {
        // Never the sender, never a member removed meanwhile.
        {"plain message", me, "", {"a", "b"}},
        // The replied-to author is also in notifyUids: told twice.
        {"reply to a", me, "a", {"a", "a", "b"}},
        // Replying to oneself tells oneself.
        {"reply to myself", me, me, {"a", "b", me}},
        {"the owner writes", "owner", "", {"a", "b", me}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the notifications of the previous case. Otherwise the reply to a would be
        // compared against its own a, a, b plus the a and b of the plain message before it. The
        // messages sent stay in the room.
        auto store = project.openStore();
        for (const auto& [path, data] : store->allDocuments())
            if (path.startsWith("notifications/"))
                store->commitNow({cloud::Write{cloud::Write::Kind::Delete, path, {}, false}});
        std::optional<Message> reply;
        if (!c.repliedToSender.isEmpty()) {
            // The replied-to message is not stored; the id, the author and the text given here are
            // all that the send is handed.
            Message m;
            m.id = "m0";
            m.senderUid = c.repliedToSender;
            m.content = "question";
            reply = m;
        }
        send("DZ", "hi", {}, reply, c.sender);
        QStringList expected = c.targets;
        // Sorted because the order in which people are told is not part of the rule. The list
        // keeps repeats, so being told twice remains visible.
        expected.sort();
        EXPECT_EQ(targetsAfter(int(expected.size())), expected);
    }
    // The texts of the two kinds.
    bool sawReply = false;
    // Only the last case's notifications are left by now, and that case was a plain message, so
    // the text looked for is the one for a new message. The reply text is checked below through
    // its function.
    for (const auto& n : all("notifications"))
        sawReply = sawReply || n.value("message").toString().startsWith(" رسالة جديدة hi في الغرفة : Maths");
    EXPECT_TRUE(sawReply);
    EXPECT_EQ(replyNotificationMessage("FR", "question", "Maths"),
              " Votre message a reçu une réponse ' question' dans la salle: Maths");
}

TEST_F(ChatTest, DeletingTheNewestOnlyAndAnOlderMessage)
{
    makeRoom();
    // Sent in this order so that the third is the newest. It comes from a, so it can serve both
    // for the refused delete by a plain member and for the owner's delete.
    const Message m1 = send("DZ", "first");
    const Message m2 = send("DZ", "second");
    const Message m3 = send("DZ", "third", {}, std::nullopt, "a");
    EXPECT_EQ(lastMessage("DZ")->value("content"), cloud::Value("third"));

    // An older one: the last message stays.
    wait(service("DZ").deleteMessage(kRoom, m1));
    EXPECT_EQ(lastMessage("DZ")->value("content"), cloud::Value("third"));
    // Others' messages are mine to delete only as the owner.
    EXPECT_EQ(failureCode(service("DZ").deleteMessage(kRoom, m3)), "permission-denied");
    // The first is deleted and the third was refused, which leaves the second and the third.
    EXPECT_EQ(messages("DZ").size(), 2);
    // The newest: the last message becomes the newest remaining one.
    wait(service("DZ", "owner").deleteMessage(kRoom, m3));
    // The whole entry has to move back to the second message, sender included, and not just its
    // text.
    EXPECT_EQ(lastMessage("DZ")->value("content"), cloud::Value("second"));
    EXPECT_EQ(lastMessage("DZ")->value("uidOfSender"), cloud::Value(me));
    // The only one: no last message any more.
    wait(service("DZ").deleteMessage(kRoom, m2));
    // The field itself must be gone; an entry with empty content would fail here.
    EXPECT_FALSE(lastMessage("DZ").has_value());
    EXPECT_TRUE(messages("DZ").isEmpty());
}

TEST_F(ChatTest, ReportsKeepTheMessageAndTheRoomNumber)
{
    makeRoom();
    const Message m = send("DZ", "spam", {}, std::nullopt, "a");
    // The reporter is a plain member and the message is someone else's: reporting does not need
    // the rights that deleting does.
    wait(service("DZ").reportMessage(kRoom, m));
    const auto reports = all("reported_messages");
    ASSERT_EQ(reports.size(), 1);
    // Names are compared exactly, including the space in "send_ timestamp" and the capital in
    // "Report_timestamp", so tidying either up would change the stored format.
    EXPECT_EQ(reports[0].keys(), QStringList({"content", "imageUrl", "messageId", "senderUid", "sendername", "roomID",
                                              "send_ timestamp", "Report_timestamp", "status"}));
    // The room is stored as a number, not as the text used for its document name.
    EXPECT_EQ(reports[0].value("roomID"), cloud::Value(kRoom));
    EXPECT_EQ(reports[0].value("messageId"), cloud::Value(m.id));
    EXPECT_EQ(reports[0].value("status"), cloud::Value("pending"));
}

TEST_F(ChatTest, TheInputKeepsWhatIsSentUntilTheSendSucceedsOrFails)
{
    const StudyRoom room = makeRoom("FR");
    auto* chat = new ChatScreen(room, "FR", "Me");
    nav->push(chat);
    settle();
    // Nothing typed, nothing chosen: nothing happens.
    chat->input()->setPlainText("   ");
    // Blanks alone count as nothing typed, so the press must not even start a send.
    chat->sendButton()->click();
    EXPECT_EQ(chat->sending(), 0);

    Message replied;
    replied.id = "m0";
    replied.senderUid = "a";
    replied.sendername = "Amina";
    replied.content = "q";
    // Reply, picture and text are all set before the failing send, because each of them has to
    // survive it.
    chat->startReply(replied);
    chat->selectPicture(pictureFile());
    chat->input()->setPlainText("my answer");
    cloud::blockingWait(cloud::firestore()->doc(roomPath("FR")).del());
    chat->sendButton()->click();
    // While the send runs the text stays, and a second press sends nothing more.
    EXPECT_EQ(chat->sending(), 1);
    EXPECT_EQ(chat->input()->toPlainText(), "my answer");
    EXPECT_TRUE(chat->input()->isReadOnly());
    // Called directly, past the button: a disabled button alone would not prove that pressSend
    // itself refuses while a send is running.
    chat->pressSend();
    EXPECT_EQ(chat->sending(), 1);
    ASSERT_TRUE(WaitFor([&] { return chat->sending() == 0; }));
    // Failed: everything is still there to send again.
    EXPECT_EQ(chat->input()->toPlainText(), "my answer");
    EXPECT_FALSE(chat->input()->isReadOnly());
    EXPECT_TRUE(chat->replying());
    EXPECT_FALSE(chat->selectedPicture().isEmpty());
    EXPECT_TRUE(toolkit::snackBarHistory().contains("Failed to send message"));
    EXPECT_TRUE(log.contains("Error sending message: "));
    EXPECT_TRUE(messages("FR").isEmpty());

    // The room back: the same press succeeds, and only then is the input emptied.
    makeRoom("FR");
    // The chat learns from its live reading that the room is back, so the next press waits until
    // it counts as a reader again.
    ASSERT_TRUE(WaitFor([&] { return chat->isReader(); }));
    chat->sendButton()->click();
    // Checked right after the press, while the send is still running: the input must not be
    // emptied in advance.
    EXPECT_EQ(chat->input()->toPlainText(), "my answer");
    ASSERT_TRUE(WaitFor([&] { return chat->sending() == 0; }));
    EXPECT_TRUE(chat->input()->toPlainText().isEmpty());
    EXPECT_FALSE(chat->replying());
    EXPECT_TRUE(chat->selectedPicture().isEmpty());
    // Exactly one message: the failed try left nothing behind and the retry did not send twice.
    ASSERT_EQ(messages("FR").size(), 1);
    EXPECT_EQ(messages("FR")[0].value("content"), cloud::Value("my answer"));
}

TEST_F(ChatTest, LiveListAddsOneBubblePerMessageAndLeavesOutMalformedOnes)
{
    const StudyRoom room = makeRoom();
    send("DZ", "one");
    // The content is a number where text is expected. The timestamp is valid, so the content is
    // the one thing wrong with it.
    setDoc(roomPath("DZ") + "/messages/broken", {{"content", 5}, {"timestamp", cloud::Timestamp::now()}});
    auto* chat = new ChatScreen(room, "DZ", "Me");
    nav->push(chat);
    MessageListView* list = chat->messageList();
    ASSERT_TRUE(WaitFor([&] { return list->bubbles().size() == 1; }));
    EXPECT_TRUE(log.contains("Error reading message broken"));
    // The room belongs to "owner", so a plain member gets no menu button at all.
    EXPECT_TRUE(chat->isOwner() == false && chat->menuButton() == nullptr);
    // The title is plain text so that markup in a room's name is shown as typed and not rendered.
    EXPECT_EQ(chat->appBar()->findChild<QLabel*>("appBarTitle")->textFormat(), Qt::PlainText);
    // Counts bubbles created so far; comparing it later tells an added bubble from a list that was
    // rebuilt.
    const int made = list->bubblesMade();

    // Another connection's message arrives: one more bubble, the first one kept.
    MessageBubble* first = list->bubbles().first();
    // A store opened separately plays the part of the other connection, so the message reaches the
    // chat only through its live reading.
    auto other = project.openStore();
    Message m;
    m.content = "from a, see www.example.org/page";
    m.senderUid = "a";
    m.sendername = "Amina";
    m.timestamp = cloud::Timestamp::now();
    other->commitNow({cloud::Write{cloud::Write::Kind::Set, roomPath("DZ") + "/messages/zz", m.toMap(), false}});
    ASSERT_TRUE(WaitFor([&] { return list->bubbles().size() == 2; }));
    EXPECT_EQ(list->bubblesMade(), made + 1);
    // Compares pointers: the first bubble must be the same widget, not a new one with equal
    // contents.
    EXPECT_EQ(list->bubbles().first(), first);
    EXPECT_EQ(list->bubbles().last()->message().id, "zz");
    // The link in the label refers to its target by number, and the address itself is not placed
    // in the href.
    EXPECT_TRUE(list->bubbles().last()->textLabel()->text().contains("href=\"link:0\""));

    // The sheet of another's message: no delete for a plain member.
    chat->showMessageOptions(list->bubbles().last()->message());
    settle();
    QStringList entries;
    // The sheet is the navigator's top page, and its buttons are told apart by object name. The
    // full list is compared, so an extra entry such as delete would fail the test.
    for (auto* b : nav->top()->findChildren<QPushButton*>())
        entries << b->objectName();
    EXPECT_EQ(entries, QStringList({"replyEntry", "copyEntry", "reportEntry"}));
}

// The chat follows the stored room: a member reads the messages live; once
// removed, the messages go and new ones no longer arrive; a chat opened by a
// user who is not a member (or of a room that is gone) shows none.
TEST_F(ChatTest, OnlyTheRoomsMembersReadItsMessages)
{
    const StudyRoom room = makeRoom();
    send("DZ", "one");
    auto* chat = new ChatScreen(room, "DZ", "Me");
    nav->push(chat);
    MessageListView* list = chat->messageList();
    ASSERT_TRUE(WaitFor([&] { return list->bubbles().size() == 1; }));
    EXPECT_TRUE(chat->isReader());
    EXPECT_EQ(chat->nonMemberText(), QString());

    // Changes the member list alone and leaves the room's other fields as they are.
    const auto setMembers = [&](const QStringList& members) {
        cloud::blockingWait(cloud::firestore()->doc(roomPath("DZ")).update({{"memberUids", RoomsTest::list(members)}}));
    };
    setMembers({"owner", "a", "b"});
    ASSERT_TRUE(WaitFor([&] { return !chat->isReader(); }));
    // Checked without another wait: by the time the chat stops being a reader, the bubbles must
    // already be gone.
    EXPECT_TRUE(list->bubbles().isEmpty());
    EXPECT_EQ(chat->nonMemberText(), QStringLiteral("لست عضوا في هذه الغرفة"));
    EXPECT_FALSE(chat->input()->isVisibleTo(chat));
    // Sent by a, who is still a member, so the message really is stored and merely must not reach
    // this chat.
    send("DZ", "after the removal", {}, std::nullopt, "a");
    // That nothing arrives cannot be waited for as an event, so the test allows a fixed time
    // instead.
    ProcessEventsFor(200);
    EXPECT_TRUE(list->bubbles().isEmpty()) << "a removed member still receives the messages";

    // Chats opened by users who may not read the room.
    const struct {
        // The order matters. The first case needs no arranging because me was taken off the list
        // above; the second deletes the room, so it has to come last.
        const char* name;
        std::function<void()> arrange;
    } strangers[] = {
        {"not a member", [] {}},
        {"room gone", [&] { cloud::blockingWait(cloud::firestore()->doc(roomPath("DZ")).del()); }},
    };
    for (const auto& s : strangers) {
        SCOPED_TRACE(s.name);
        s.arrange();
        // The room object passed in dates from before the removal and still lists me as a member.
        // The chat therefore has to go by the stored room, not by the object it was given.
        auto* other = new ChatScreen(room, "DZ", "Me");
        nav->push(other);
        // Before the room has been read, not being a reader proves nothing; the wait makes sure
        // the checks below see an answer.
        ASSERT_TRUE(WaitFor([&] { return other->roomRead(); }));
        ProcessEventsFor(100);
        EXPECT_FALSE(other->isReader());
        EXPECT_TRUE(other->messageList()->bubbles().isEmpty());
        nav->pop();
        settle();
    }

    // Added back: the chat reads the messages again.
    setDoc(roomPath("DZ"), roomData(kRoom, "owner", {"owner", me}));
    // This is the first chat, still open underneath. It shows two messages, "one" and the one sent
    // after the removal: deleting the room document did not delete the messages stored below it.
    ASSERT_TRUE(WaitFor([&] { return chat->isReader() && list->bubbles().size() == 2; }));
}

TEST_F(ChatTest, ALongPageBuildsOnlyNearBubblesAndKeepsTheReadersPlace)
{
    const StudyRoom room = makeRoom();
    auto store = project.openStore();
    QList<cloud::Write> writes;
    // Starts 1000 seconds before now, in microseconds. With one message per second the last is
    // still about 941 seconds old, so a message stamped now is sure to be the newest.
    const qint64 start = cloud::Timestamp::now().toMicros() - 1000LL * 1000000;
    for (int i = 0; i < 60; ++i) {
        Message m;
        m.content = "message " + QString::number(i);
        m.senderUid = i % 2 ? me : QString("a");
        m.sendername = "Amina";
        m.timestamp = cloud::Timestamp::fromMicros(start + i * 1000000LL);
        // Numbered from m100 to m159, so the ids have equal length and sort the same way as text
        // and as numbers.
        writes.append(cloud::Write{cloud::Write::Kind::Set, roomPath("DZ") + "/messages/m" + QString::number(100 + i),
                                   m.toMap(), false});
    }
    store->commitNow(writes);
    auto* chat = new ChatScreen(room, "DZ", "Me");
    nav->push(chat);
    MessageListView* list = chat->messageList();
    // The first page holds 15 messages, so the three further loads below have to bring the other
    // 45.
    ASSERT_TRUE(WaitFor([&] { return list->bubbles().size() == 15; }));
    for (int i = 0; i < 3; ++i) {
        const qsizetype before = list->bubbles().size();
        list->loadMoreButton()->click();
        ASSERT_TRUE(WaitFor([&] { return list->bubbles().size() > before; }));
    }
    settle();
    EXPECT_EQ(list->bubbles().size(), 60);
    // Every message has its bubble in the list, but those far from the view are not built yet;
    // building all 60 would defeat the purpose.
    EXPECT_LT(list->builtBubbles(), 60);
    EXPECT_TRUE(list->atBottom());

    // Reading in the middle: a new message from elsewhere moves nothing on screen.
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    MessageBubble* read = nullptr;
    // Finds the topmost bubble in view: the first whose lower edge reaches the scroll position. It
    // may be partly scrolled off the top.
    for (MessageBubble* b : list->bubbles())
        if (b->geometry().bottom() >= bar->value()) {
            read = b;
            break;
        }
    ASSERT_NE(read, nullptr);
    // Distance from the top of the view to the bubble. With the bubble at 1200 and the bar at 1230
    // it is -30, and it must be the same after the new message even if both numbers have changed.
    const int offset = read->y() - bar->value();
    const int made = list->bubblesMade();
    Message m;
    m.content = "new";
    m.senderUid = "a";
    m.sendername = "Amina";
    m.timestamp = cloud::Timestamp::now();
    project.openStore()->commitNow({cloud::Write{cloud::Write::Kind::Set, roomPath("DZ") + "/messages/zz", m.toMap(), false}});
    ASSERT_TRUE(WaitFor([&] { return list->bubble("zz") != nullptr; }));
    settle();
    EXPECT_EQ(list->bubblesMade(), made + 1);
    EXPECT_EQ(read->y() - bar->value(), offset);
    // A new message must not pull a reader down who is not at the bottom.
    EXPECT_FALSE(list->atBottom());
}

TEST(ChatLinks, LinkRuleAndLinkSplitting)
{
    struct Case {
        QString matched;
        QString opens; // "" when nothing opens
    };
    const Case cases[] = {
        {"www.example.org/a?b=1", "https://www.example.org/a?b=1"},
        {"http://example.org", "http://example.org"},
        {"HTTPS://EXAMPLE.ORG/x", "HTTPS://EXAMPLE.ORG/x"},
        {"https://", ""},
        {"http://", ""},
        {"httpfoo://x.org", ""},
    };
    for (const Case& c : cases) {
        const auto url = linkTarget(c.matched);
        EXPECT_EQ(url ? url->toString(QUrl::None) : QString(), c.opens.isEmpty() ? QString() : QUrl(c.opens).toString(QUrl::None))
            << c.matched.toStdString();
    }
    // Splits into the text before the link, the link, and all the rest. Capitals in WWW do not
    // stop it from being a link, and the tags do not start a part of their own.
    const QList<TextPart> parts = splitLinks("see WWW.a.org and 1735689600000 <b>x</b>");
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[1].link);
    EXPECT_EQ(parts[1].text, "WWW.a.org");
    EXPECT_FALSE(parts[2].link); // a room number stays plain text
}

TEST_F(ChatTest, LayoutFollowsTheEditionAndTheOwnersMenuStaysInTheWindow)
{
    // No side-bar campaign in the project: the side column takes no room.
    window->resize(1280, 720);
    for (const QString code : {"DZ", "MA", "FR"}) {
        SCOPED_TRACE(code.toStdString());
        // Here me owns the room in each edition. The second loop opens these same stored rooms and
        // needs that ownership to get a menu button.
        setDoc(roomPath(code), roomData(kRoom, me, {me, "a"}, {}, {}));
        auto* chat = new ChatScreen(StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc(roomPath(code)).get())),
                                    code, "Me");
        nav->push(chat);
        settle();
        EXPECT_EQ(chat->isRightToLeft(), code != "FR");
        // The slot stays visible but has no width, so the message list must get the full width of
        // the chat.
        EXPECT_TRUE(chat->sideBarSlot()->isVisible());
        EXPECT_EQ(chat->sideBarSlot()->width(), 0);
        EXPECT_EQ(chat->messageList()->width(), chat->width());
        nav->pop();
        settle();
    }

    // A narrow window: the menu opens towards the inside, whole.
    window->resize(480, 700);
    // One edition that reads left to right and one that reads right to left, so the menu is tried
    // from both sides of the window.
    for (const QString code : {"FR", "DZ"}) {
        SCOPED_TRACE(code.toStdString());
        auto* chat = new ChatScreen(StudyRoom::fromSnapshot(cloud::blockingWait(cloud::firestore()->doc(roomPath(code)).get())),
                                    code, "Me");
        nav->push(chat);
        settle();
        ASSERT_NE(chat->menuButton(), nullptr);
        chat->menuButton()->click();
        settle();
        QMenu* menu = chat->ownerMenu();
        ASSERT_TRUE(menu->isVisible());
        // A popup menu's geometry is in screen coordinates, so the window's rectangle is converted
        // to them before the two are compared.
        const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_TRUE(inWindow.contains(menu->geometry()))
            << menu->geometry().x() << "," << menu->geometry().width() << " in " << inWindow.x() << ","
            << inWindow.width();
        // The menu is closed before its chat is popped, so that the next round starts without an
        // open popup.
        menu->close();
        nav->pop();
        settle();
    }
}
