// The course service against a local project: the catalogue query, the
// member's courses and live lessons as they change, and storing a course.
#include "courses_support.h"

#include "resources/tutorial_service.h"
#include "toolkit/clock.h"

using namespace coursetest;

namespace {

class Service : public CourseFixture {
protected:
    // Sorted, so that the comparisons do not depend on the order in which the store returns the
    // courses. Expected lists must be written in sorted order too.
    QStringList ids(const QList<Tutorial>& courses)
    {
        QStringList out;
        for (const Tutorial& t : courses)
            out << t.tutorialID;
        out.sort();
        return out;
    }

    // JSON text for one entry of a course's members array, with the same current time in both
    // dates. The uid is pasted in unescaped, so it must not contain quotes or backslashes.
    QByteArray member(const char* uid)
    {
        const QByteArray t = jsonTime(QDateTime::currentDateTimeUtc());
        return "{\"uid\": \"" + QByteArray(uid) + "\", \"dateJoined\": " + t + ", \"dateLastEntered\": " + t + "}";
    }
};

TEST_F(Service, CatalogueHoldsReadableAcceptedActiveCoursesOnly)
{
    // Only an accepted value of true passes: null, a missing key and false each keep a course out.
    // An unfamiliar type does not, so "odd-plan" stays. "broken" has both flags set and drops out
    // for another reason: impressions must be a whole number, and 2.5 fails the conversion.
    project.load("{\"documents\": {" + courseJson("ok", "\"accepted\": true, \"active\": true, \"price\": 1500") + ","
                 + courseJson("odd-plan", "\"accepted\": true, \"active\": true, \"type\": \"other\"") + ","
                 + courseJson("review", "\"accepted\": null, \"active\": true") + ","
                 + courseJson("no-flag", "\"active\": true") + ","
                 + courseJson("rejected", "\"accepted\": false, \"active\": true") + ","
                 + courseJson("hidden", "\"accepted\": true, \"active\": false") + ","
                 + courseJson("broken", "\"accepted\": true, \"active\": true, \"impressions\": 2.5") + "}}");
    const TutorialService service;
    QCoro::Task<QList<Tutorial>> fetching = service.fetchTutorials();
    const QList<Tutorial> courses = cloud::blockingWait(std::move(fetching));
    EXPECT_EQ(ids(courses), (QStringList{"odd-plan", "ok"}));
    for (const Tutorial& t : courses) {
        if (t.tutorialID == "ok") {
            EXPECT_EQ(t.price, 1500.0);
        }
    }
    // One unreadable document is logged by id and left out; it does not fail the whole fetch.
    EXPECT_TRUE(log.contains("Skipping course that cannot be read: broken"));
}

TEST_F(Service, MembersCoursesFollowTheStoreWhateverTheirFlags)
{
    // "mine" is inactive and must still be delivered, unlike in the catalogue. "broken" also lists
    // s1, but its text price makes it unreadable, so it must not appear.
    project.load("{\"documents\": {" + courseJson("mine", "\"accepted\": true, \"active\": false, \"members\": ["
                                                                + member("s1") + "]") + ","
                 + courseJson("other", "\"accepted\": true, \"active\": true, \"members\": [" + member("s2") + "]")
                 + "," + courseJson("broken", "\"members\": [" + member("s1") + "], \"price\": \"x\"") + "}}");
    QObject context;
    QList<QStringList> seen;
    const TutorialService service;
    // The callback holds a reference to seen, so seen is declared before reg: locals are destroyed
    // in reverse order, and the registration goes first.
    const cloud::ListenerRegistration reg = service.getUserTutorials(
        "s1", &context, [this, &seen](const QList<Tutorial>& courses) { seen << ids(courses); });
    // ASSERT rather than EXPECT, because seen.last() below needs at least one delivery.
    ASSERT_TRUE(WaitFor([&seen] { return seen.size() == 1; }));
    EXPECT_EQ(seen.last(), QStringList{"mine"});

    // Another client adds s1 to a course.
    auto other = project.openStore();
    cloud::ValueMap change;
    // The entry needs all three keys. A member without dateLastEntered makes the course fail to
    // convert, and it would then be skipped instead of showing up for s1.
    change.insert("members", cloud::FieldValue::arrayUnion(
                                 {cloud::Value(cloud::ValueMap{{"uid", "s1"},
                                                               {"dateJoined", cloud::Timestamp::now()},
                                                               {"dateLastEntered", cloud::Timestamp::now()}})}));
    cloud::blockingWait(other->doc("tutorials/other").update(change));
    // Waits for the content of the latest list, not for a number of deliveries, so an extra
    // delivery in between does no harm.
    ASSERT_TRUE(WaitFor([&seen] { return seen.last().size() == 2; }));
    EXPECT_EQ(seen.last(), (QStringList{"mine", "other"}));
}

TEST_F(Service, LiveLessonsOfTheLastDayOnwardInCourseAndListOrder)
{
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0)); // local
    auto lesson = [](const QString& title, const QString& when) { return LiveLesson{title, when, "https://meet/x"}; };
    Tutorial a;
    a.tutorialID = "a";
    a.name = "A";
    a.members = {Member{"s1", cloud::Timestamp::now(), cloud::Timestamp::now()}};
    // The limit lies 24 hours before now: 2025-03-09 13:00 is kept and 11:00 is dropped. The other
    // entries vary the time format: a space with six fraction digits ("2025-03-11
    // 12:00:00.000456"), a Z suffix, an explicit offset and a bare date. The offset entry is 30
    // hours old, so it must be dropped once its +01:00 is taken into account.
    a.liveLessons = QList<LiveLesson>{
        lesson("23h ago", now.addSecs(-23 * 3600).toString(Qt::ISODate)),
        lesson("25h ago", now.addSecs(-25 * 3600).toString(Qt::ISODate)),
        lesson("tomorrow, space and fraction", now.addDays(1).toString("yyyy-MM-dd HH:mm:ss.zzz") + "456"),
        lesson("unreadable", "next monday"),
        lesson("in UTC", now.addSecs(3600).toUTC().toString("yyyy-MM-ddTHH:mm:ssZ")),
        lesson("with offset", now.addSecs(-30 * 3600).toOffsetFromUtc(3600).toString(Qt::ISODate)),
        lesson("date only", now.addDays(2).toString("yyyy-MM-dd")),
    };
    // Still has s1 as a member, so only the null lesson list can keep it out of the result. The
    // next copy is the reverse: it keeps the lessons and loses the members.
    Tutorial nullLessons = a;
    nullLessons.tutorialID = "b";
    nullLessons.liveLessons = std::nullopt;
    Tutorial notMine = a;
    notMine.tutorialID = "c";
    notMine.members.clear();
    Tutorial second = a;
    second.tutorialID = "d";
    second.name = "D";
    second.liveLessons = QList<LiveLesson>{lesson("later course", now.addSecs(60).toString(Qt::ISODate))};

    const QList<LiveSessionItem> items = TutorialService::liveSessionsOf({a, nullLessons, notMine, second}, "s1", now);
    QStringList titles;
    for (const LiveSessionItem& item : items)
        titles << item.tutorialName + ": " + item.liveLesson.title;
    // Nothing is sorted by time. "tomorrow" comes before "in UTC", which is only an hour ahead,
    // and "later course" comes last though it starts in 60 seconds.
    EXPECT_EQ(titles, (QStringList{"A: 23h ago", "A: tomorrow, space and fraction", "A: in UTC", "A: date only",
                                   "D: later course"}));
    EXPECT_TRUE(log.contains("Skipping live lesson with an unreadable time in course: a"));
}

TEST_F(Service, LiveLessonStreamUsesTheClocksNow)
{
    const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
    // The lessons below have fixed dates, so the result depends on the service reading this clock:
    // at noon on 10 March "soon" is 6 hours ahead and "gone" is 26 hours old. The clock is
    // declared before scoped, which holds its address, and so outlives it.
    toolkit::FakeClock clock(now);
    toolkit::ScopedClock scoped(&clock);
    project.load("{\"documents\": {" + courseJson("mine", "\"members\": [" + member("s1") + "], \"liveLessons\": ["
                 "{\"title\": \"soon\", \"dateTime\": \"2025-03-10T18:00:00\", \"meetLink\": \"https://m\"},"
                 "{\"title\": \"gone\", \"dateTime\": \"2025-03-09T10:00:00\", \"meetLink\": \"https://m\"}]") + "}}");
    QObject context;
    QStringList titles;
    bool delivered = false;
    const TutorialService service;
    const cloud::ListenerRegistration reg =
        service.getUserLiveSessions("s1", &context, [&](const QList<LiveSessionItem>& items) {
            // The flag tells an empty delivery from none at all, and clearing the titles makes
            // each delivery replace the one before.
            delivered = true;
            titles.clear();
            for (const auto& item : items)
                titles << item.liveLesson.title;
        });
    ASSERT_TRUE(WaitFor([&delivered] { return delivered; }));
    EXPECT_EQ(titles, QStringList{"soon"});
}

TEST_F(Service, AddedCourseGetsItsIdAndZeroCounters)
{
    Tutorial t;
    t.name = "New";
    // These counters and the id below are set to values that must not reach the store; the checks
    // expect 0, 0 and the id returned by addTutorial.
    t.impressions = 12;
    t.numberOfRatings = 3;
    t.tutorialID = "ignored";
    t.accepted = std::nullopt;
    t.liveLessons = std::nullopt;
    t.lessons = {Lesson{"مقدمة", "https://v/0"}};
    const TutorialService service;
    QCoro::Task<QString> adding = service.addTutorial(t);
    const QString id = cloud::blockingWait(std::move(adding));
    const auto stored = doc("tutorials/" + id);
    ASSERT_TRUE(stored);
    // Matches the thirty keys that toMap writes; keys holding null are counted as well.
    EXPECT_EQ(stored->size(), 30);
    EXPECT_EQ(stored->value("tutorialID"), cloud::Value(id));
    EXPECT_EQ(stored->value("impressions"), cloud::Value(0));
    EXPECT_EQ(stored->value("numberOfRatings"), cloud::Value(0));
    // An unset optional is stored as an explicit null. That matters on reading, where a missing
    // accepted key becomes false.
    EXPECT_TRUE(stored->value("accepted").isNull());
    EXPECT_TRUE(stored->value("liveLessons").isNull());
    EXPECT_EQ(Tutorial::fromMap(*stored).lessons.first().name, QStringLiteral("مقدمة"));
}

} // namespace
