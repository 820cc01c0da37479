// The room record, the edition -> collection rule, the message record and the
// last-message date text.
#include "models/room_message.h"
#include "models/study_room.h"

#include <gtest/gtest.h>

namespace {

cloud::DocumentSnapshot snapshotOf(cloud::ValueMap data)
{
    return cloud::DocumentSnapshot(cloud::DocumentReference(nullptr, "study_rooms/1"), true, std::move(data));
}

} // namespace

TEST(StudyRoomRecord, CollectionsPerEdition)
{
    struct Case {
        QString code;
        std::optional<QString> writes;
        QString lists;
        QString lookup;
    };
    const Case cases[] = {
        {"DZ", QString("study_rooms"), "study_rooms", "study_rooms"},
        {"MA", QString("study_rooms_morocco"), "study_rooms_morocco", "study_rooms_morocco"},
        {"FR", QString("study_rooms_france"), "study_rooms_france", "study_rooms_france"},
        {"TN", std::nullopt, "study_rooms_france", "study_rooms"},
        {"", std::nullopt, "study_rooms_france", "study_rooms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(roomCollectionFor(c.code), c.writes);
        EXPECT_EQ(roomListCollection(c.code), c.lists);
        EXPECT_EQ(roomLookupCollection(c.code), c.lookup);
    }
}

TEST(StudyRoomRecord, ListReadingTakesDefaultsAndLookupReadingIsStrict)
{
    // A document without title, speciality or lists: listed with defaults, refused by the lookup.
    const auto sparse = snapshotOf({{"roomId", qint64(1735689600000)}, {"NjoindRequest", 0}, {"description", "d"},
                                    {"ownerUid", "o"}});
    const StudyRoom listed = StudyRoom::fromDocument(sparse);
    EXPECT_EQ(listed.title, "Untitled Room");
    EXPECT_EQ(listed.speciality, "General");
    EXPECT_TRUE(listed.memberUids.isEmpty());
    EXPECT_FALSE(listed.avatarColor.has_value());
    EXPECT_FALSE(listed.lastmessage.has_value());
    EXPECT_THROW(StudyRoom::fromSnapshot(sparse), cloud::TypeError);

    // Strict reading: each required key missing or of the wrong kind fails; missing lists do not.
    const cloud::ValueMap full = {{"title", "T"},      {"roomId", qint64(1735689600000)},
                                  {"description", "D"}, {"speciality", "S"},
                                  {"ownerUid", "o"},    {"NjoindRequest", 2},
                                  {"lastmessage", cloud::ValueMap{{"content", "hi"}}}};
    const StudyRoom strict = StudyRoom::fromSnapshot(snapshotOf(full));
    EXPECT_EQ(strict.roomId, 1735689600000);
    EXPECT_TRUE(strict.joinRequests.isEmpty());
    ASSERT_TRUE(strict.lastmessage.has_value());
    for (const QString key : {"title", "roomId", "description", "speciality", "ownerUid", "NjoindRequest"}) {
        SCOPED_TRACE(key.toStdString());
        cloud::ValueMap missing = full;
        missing.remove(key);
        EXPECT_THROW(StudyRoom::fromSnapshot(snapshotOf(missing)), cloud::TypeError);
        cloud::ValueMap wrong = full;
        wrong.insert(key, 1.5);
        EXPECT_THROW(StudyRoom::fromSnapshot(snapshotOf(wrong)), cloud::TypeError);
    }
    // Wrong kinds fail both readings; a null last message is no last message.
    cloud::ValueMap badList = full;
    badList.insert("memberUids", cloud::ValueList{cloud::Value("a"), cloud::Value(3)});
    EXPECT_THROW(StudyRoom::fromDocument(snapshotOf(badList)), cloud::TypeError);
    EXPECT_THROW(StudyRoom::fromSnapshot(snapshotOf(badList)), cloud::TypeError);
    cloud::ValueMap nullLast = full;
    nullLast.insert("lastmessage", nullptr);
    EXPECT_FALSE(StudyRoom::fromDocument(snapshotOf(nullLast)).lastmessage.has_value());
}

TEST(StudyRoomRecord, DateOfSendHasMicrosecondsOnlyWhenNotZero)
{
    const QDateTime local(QDate(2025, 3, 5), QTime(14, 7, 9, 120));
    const qint64 us = local.toMSecsSinceEpoch() * 1000;
    struct Case {
        qint64 extraMicros;
        QString text;
    };
    const Case cases[] = {
        {0, "2025-03-05T14:07:09.120"},
        {450, "2025-03-05T14:07:09.120450"},
        {1, "2025-03-05T14:07:09.120001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateOfSendText(us + c.extraMicros), c.text);
        EXPECT_EQ(parseDateOfSend(c.text), local);
    }
    EXPECT_FALSE(parseDateOfSend("yesterday").isValid());
}

TEST(StudyRoomRecord, MessageRoundTripAndRequiredKeys)
{
    Message m;
    m.content = "salut";
    m.senderUid = "u1";
    m.timestamp = cloud::Timestamp::fromMicros(1735689600123456);
    m.sendername = "Amina";
    m.repliedToMessageId = QString("m0");
    const cloud::ValueMap map = m.toMap();
    EXPECT_EQ(map.keys(), QStringList({"content", "senderUid", "timestamp", "imageUrl", "sendername", "uidReader",
                                       "repliedToMessageId"}));
    const Message back = Message::fromMap("id9", map);
    EXPECT_EQ(back.id, "id9");
    EXPECT_EQ(back.timestamp, m.timestamp);
    EXPECT_EQ(back.repliedToMessageId, QString("m0"));

    Message plain = m;
    plain.repliedToMessageId.reset();
    EXPECT_TRUE(plain.toMap().value("repliedToMessageId").isNull());
    EXPECT_FALSE(Message::fromMap("x", plain.toMap()).repliedToMessageId.has_value());

    for (const QString key : {"content", "senderUid", "timestamp", "sendername"}) {
        cloud::ValueMap broken = map;
        broken.remove(key);
        EXPECT_THROW(Message::fromMap("x", broken), cloud::TypeError) << key.toStdString();
    }
    cloud::ValueMap lax = map;
    lax.remove("imageUrl");
    lax.remove("uidReader");
    EXPECT_NO_THROW(Message::fromMap("x", lax));
}

TEST(StudyRoomRecord, LastMessageNamesAPictureInTheEditionsLanguage)
{
    Message pic;
    pic.senderUid = "u1";
    pic.imageUrl = "https://cdn.example.net/rooms/1.jpg";
    pic.timestamp = cloud::Timestamp::fromMicros(1735689600000000);
    for (const auto& [code, text] : {std::pair<QString, QString>{"DZ", "تم ارسال صورة"},
                                     {"MA", "تم ارسال صورة"},
                                     {"FR", "Une photo a été envoyée"}}) {
        const cloud::ValueMap last = lastMessageOf(pic, code);
        EXPECT_EQ(last.keys(), QStringList({"content", "dateOfSend", "uidOfSender", "viewers"}));
        EXPECT_EQ(last.value("content").toString(), text);
    }
}
