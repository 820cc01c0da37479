// The course record: the stored form and what a stored document reads as.
#include "courses_support.h"

#include "cloud/core/value_json.h"
#include "models/tutorial.h"

using namespace coursetest;

namespace {

// Parses test text into a field map. The top level must be a JSON object, and {"$timestamp": ...}
// stands for a timestamp value.
cloud::ValueMap json(const char* text) { return cloud::json::read(QByteArray(text)).asMap(); }

// Holds 31 keys: the thirty that are written back, plus rating_details, which the record does not
// keep. Several real-valued fields, such as price and rating, are given as integers on purpose,
// and the member's two dates differ by a single microsecond.
const char* kFull = R"({
    "impressions": 7, "active": true, "accepted": null, "notes": "n", "links": [""],
    "type": "نظام الاولوية", "pourecentage": 40, "platformShare": 600.0, "teacherShare": 900.0,
    "introVideo": null, "teacherprofit": 0, "specialities": "علوم تجريبية,رياضيات", "budget": 0.0,
    "tutorialID": "c1", "creatorUid": "t1", "name": "Maths", "numberOfRatings": 2, "module": "رياضيات",
    "teacher": "Prof", "rating": 4, "description": "d", "price": 1500, "photoUrls": ["https://x/a.jpg"],
    "fakediscount": 0.0, "discount": 0.2,
    "lessons": [{"name": "مقدمة", "link": "https://v/1"}],
    "files": [{"name": "f.pdf", "link": "https://f/1"}],
    "members": [{"uid": "s1", "dateJoined": {"$timestamp": "2025-01-05T10:00:00.123456Z"},
                 "dateLastEntered": {"$timestamp": "2025-01-05T10:00:00.123457Z"}}],
    "feedback": [{"uid": "s1", "comment": "merci", "date": {"$timestamp": "2025-01-06T10:00:00Z"}}],
    "liveLessons": null,
    "rating_details": [{"uid": "s1", "rating": 4.0, "date": "2025-01-06T10:00:00.000"}]
})";

TEST(TutorialRecord, WritesThirtyKeysInOrderWithTheirKinds)
{
    const Tutorial t = Tutorial::fromMap(json(kFull));
    const cloud::ValueMap m = t.toMap();
    // Compares the whole list, so a missing, extra or reordered key fails. It also shows that
    // rating_details is dropped on the way through.
    EXPECT_EQ(m.keys(), (QStringList{"impressions", "active", "accepted", "notes", "links", "type", "pourecentage",
                                     "platformShare", "teacherShare", "introVideo", "teacherprofit", "specialities",
                                     "budget", "tutorialID", "creatorUid", "name", "numberOfRatings", "module",
                                     "teacher", "rating", "description", "price", "photoUrls", "fakediscount",
                                     "discount", "lessons", "files", "members", "feedback", "liveLessons"}));
    // Whole keys stay integers, real keys become reals, nulls stay null.
    EXPECT_EQ(m.value("impressions"), cloud::Value(7));
    EXPECT_EQ(m.value("numberOfRatings"), cloud::Value(2));
    // pourecentage, teacherprofit, rating and price are integers in kFull, so they pass only if
    // the record turns them into reals; budget and discount are reals already.
    for (const char* key : {"pourecentage", "teacherprofit", "rating", "price", "budget", "discount"})
        EXPECT_TRUE(m.value(key).isReal()) << key;
    EXPECT_EQ(m.value("price"), cloud::Value(1500.0));
    EXPECT_TRUE(m.value("accepted").isNull());
    EXPECT_TRUE(m.value("introVideo").isNull());
    EXPECT_TRUE(m.value("liveLessons").isNull());
    // Entries come back as they were stored, to the nanosecond.
    const cloud::ValueMap original = json(kFull);
    // Comparing with a fresh parse catches lost precision: cut to milliseconds, .123456 and
    // .123457 would both become .123.
    for (const char* key : {"lessons", "files", "members", "feedback", "links", "photoUrls"})
        EXPECT_EQ(m.value(key), original.value(key)) << key;
    EXPECT_TRUE(t.hasMember("s1"));
    EXPECT_FALSE(t.hasMember("s2"));
    EXPECT_EQ(t.plan(), CoursePlan::Priority);
}

TEST(TutorialRecord, MissingOrNullKeysTakeTheirDefaults)
{
    // The first text leaves every key out; the second sets six to null and omits the rest. Both
    // must give the same defaults.
    for (const char* text : {"{}", R"({"impressions": null, "price": null, "photoUrls": null, "members": null,
                                      "notes": null, "active": null})"}) {
        SCOPED_TRACE(text);
        const Tutorial t = Tutorial::fromMap(json(text));
        EXPECT_EQ(t.impressions, 0);
        EXPECT_FALSE(t.active);
        // For accepted, introVideo and liveLessons a missing key differs from a null one. Missing
        // gives a value (false, an empty string, an empty list), while the explicit nulls in kFull
        // stay null.
        EXPECT_EQ(t.accepted, std::optional<bool>(false));
        EXPECT_EQ(t.introVideo, std::optional<QString>(QString()));
        // ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(t.liveLessons.has_value());
        EXPECT_TRUE(t.liveLessons->isEmpty());
        EXPECT_EQ(t.price, 0.0);
        EXPECT_TRUE(t.photoUrls.isEmpty());
        EXPECT_TRUE(t.members.isEmpty());
        EXPECT_EQ(t.notes, QString());
    }
}

TEST(TutorialRecord, MalformedValuesFailTheConversion)
{
    // Null or missing top-level keys take defaults, but a value of the wrong kind is never
    // coerced: 1.5 is not rounded and "1500" is not parsed. Inside list entries a missing key
    // fails too, as with a lesson without link or feedback without date. The course service relies
    // on this to recognise documents it must skip.
    const char* cases[] = {
        R"({"impressions": 1.5})",
        R"({"numberOfRatings": "2"})",
        R"({"price": "1500"})",
        R"({"accepted": "yes"})",
        R"({"photoUrls": [1]})",
        R"({"photoUrls": "a.jpg"})",
        R"({"lessons": [{"name": "x"}]})",
        R"({"members": [{"uid": "s1", "dateJoined": {"$timestamp": "2025-01-05T10:00:00Z"}}]})",
        R"({"members": [{"uid": "s1", "dateJoined": "2025-01-05", "dateLastEntered": "2025-01-05"}]})",
        R"({"feedback": [{"uid": "s1", "comment": "x"}]})",
        R"({"liveLessons": [{"title": 3}]})",
        R"({"members": ["s1"]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Tutorial::fromMap(json(text)), cloud::TypeError);
    }
}

TEST(CoursePlans, LabelsFeesAndShares)
{
    // Labels must match exactly: the last row is the priority label with a trailing space, and it
    // gives Unknown. Unknown still has a default fee, 5, the same as the normal plan.
    const struct {
        const char* label;
        CoursePlan plan;
        const char* feeKey;
        double fee;
    } cases[] = {
        {"النظام العادي", CoursePlan::Normal, "normalfees", 5},
        {"نظام الاولوية", CoursePlan::Priority, "priorityfees", 40},
        {"نظام الامتياز", CoursePlan::Excellence, "superiorfees", 70},
        {"", CoursePlan::Unknown, "", 5},
        {"نظام الاولوية ", CoursePlan::Unknown, "", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CoursePlan plan = course_plan::fromLabel(QString::fromUtf8(c.label));
        EXPECT_EQ(plan, c.plan);
        EXPECT_EQ(course_plan::feeKey(plan), QString::fromLatin1(c.feeKey));
        EXPECT_EQ(course_plan::defaultFee(plan), c.fee);
        // Unknown is left out because different texts lead to it, so it cannot be turned back into
        // the label it came from.
        if (plan != CoursePlan::Unknown) {
            EXPECT_EQ(course_plan::label(plan), QString::fromUtf8(c.label));
        }
    }
    // The fee is a percentage of the price: 40% of 1500 is 600 for the platform, and the remaining
    // 900 goes to the teacher. The two shares add up to the price.
    EXPECT_EQ(course_plan::platformShare(1500, 40), 600.0);
    EXPECT_EQ(course_plan::teacherShare(1500, 40), 900.0);
}

} // namespace
