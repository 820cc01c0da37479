// Rating a course: the course's list, mean and count and the teacher's
// running mean move together, also with two students rating at once; the
// block on the dashboard shows and sends the student's stars.
#include "courses_support.h"

#include "resources/course_rating.h"
#include "screens/tutorials/rating_block.h"
#include "toolkit/snack_bar.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QPushButton>
#include <QToolButton>
#include "test_paths.h"

using namespace coursetest;

namespace {

// One row holds the stored documents before the rating, the stars that are sent, and what must be
// stored afterwards. The test returns early for a row with ok false, so the fields from ratings on
// are not read there and hold fillers.
struct RatingCase {
    const char* name;
    const char* course;  // the course's extra keys
    const char* teacher; // the teacher's document, nullptr: none
    double stars;
    bool ok;
    QList<double> ratings; // rating_details afterwards, in order
    double mean;
    double teacherRating;
    qint64 raters;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.name; }

class Rating : public CourseFixture, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(Rating, CourseAndTeacherMoveTogether)
{
    const RatingCase& c = GetParam();
    QByteArray docs = courseJson("c", c.course);
    // With a null teacher the key users/t1 is left out altogether, so the submission meets a
    // missing document and not an empty one.
    if (c.teacher)
        docs += ", \"users/t1\": " + QByteArray(c.teacher);
    project.load("{\"documents\": {" + docs + "}}");
    // Both snapshots are taken before the call, so a failing row can compare whole documents and
    // notice even one changed field.
    const auto before = doc("tutorials/c");
    const auto teacherBefore = doc("users/t1");
    bool ok = true;
    try {
        cloud::blockingWait(course_rating::submit(cloud::firestore(), "c", "t1", "me", c.stars, "2025-03-07T18:30:12.345"));
    } catch (const std::exception&) {
        ok = false;
    }
    // This has to stop the test on a mismatch: the code below dereferences documents that a failed
    // submission may not have left behind.
    ASSERT_EQ(ok, c.ok);
    if (!c.ok) { // nothing written
        EXPECT_EQ(doc("tutorials/c"), before);
        EXPECT_EQ(doc("users/t1"), teacherBefore);
        return;
    }
    const cloud::ValueMap course = *doc("tutorials/c");
    // The order of the list is part of the check, because a student who rates again must keep the
    // old place in it.
    QList<double> ratings;
    for (const cloud::Value& e : course.value("rating_details").toList())
        ratings << e.asMap().value("rating").toDouble();
    EXPECT_EQ(ratings, c.ratings);
    EXPECT_EQ(course.value("rating"), cloud::Value(c.mean));
    EXPECT_EQ(course.value("numberOfRatings"), cloud::Value(qint64(c.ratings.size())));
    const cloud::ValueMap teacher = *doc("users/t1");
    // The running mean comes out of a division, so it is compared with the small tolerance of
    // EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(teacher.value("rating").asDouble(), c.teacherRating);
    // A mean that happens to be whole must still be stored as a real number, also when the old
    // value was an integer such as 4.
    EXPECT_TRUE(teacher.value("rating").isReal());
    EXPECT_EQ(teacher.value("numberOfRaters"), cloud::Value(c.raters));
    if (teacherBefore) {
        EXPECT_EQ(teacher.value("username"), teacherBefore->value("username")); // merged, not replaced
    }
}

// A new rater joins the teacher's mean as (4.0 * 3 + 5) / 4 = 4.25. Rating again swaps the old
// stars for the new ones at the same count: (4.25 * 4 - 5 + 1) / 4 = 3.25. With a stored count of
// 0 there is nothing to swap, so the stars enter as the first rating, 2 / 1 = 2.0. Values of the
// wrong kind and zero stars must fail and leave both documents as they were.
INSTANTIATE_TEST_SUITE_P(Cases, Rating, ::testing::Values(
    RatingCase{"first_rating_ever", "", R"({"username": "T"})", 5, true, {5}, 5.0, 5.0, 1},
    RatingCase{"new_rater_joins_the_teachers_mean", R"("rating_details": [{"uid": "a", "rating": 3.0, "date": "x"}])",
               R"({"username": "T", "rating": 4.0, "numberOfRaters": 3})", 5, true, {3, 5}, 4.0, 4.25, 4},
    RatingCase{"re_rating_keeps_the_place_and_the_counts",
               R"("rating_details": [{"uid": "me", "rating": 5.0, "date": "x"}, {"uid": "a", "rating": 3.0, "date": "x"}])",
               R"({"username": "T", "rating": 4.25, "numberOfRaters": 4})", 1, true, {1, 3}, 2.0, 3.25, 4},
    RatingCase{"re_rating_with_count_0_counts_as_a_new_rater",
               R"("rating_details": [{"uid": "me", "rating": 5, "date": "x"}])",
               R"({"username": "T", "rating": 0.0, "numberOfRaters": 0})", 2, true, {2}, 2.0, 2.0, 1},
    RatingCase{"teacher_rating_stored_as_a_whole_number", "", R"({"username": "T", "rating": 4, "numberOfRaters": 1})",
               2, true, {2}, 2.0, 3.0, 2},
    RatingCase{"teacher_without_a_document", "", nullptr, 4, true, {4}, 4.0, 4.0, 1},
    RatingCase{"teacher_rating_of_the_wrong_kind", "", R"({"username": "T", "rating": "4"})", 3, false, {}, 0, 0, 0},
    RatingCase{"rating_list_of_the_wrong_kind", R"("rating_details": "none")", R"({"username": "T"})", 3, false, {}, 0,
               0, 0},
    RatingCase{"no_stars", "", R"({"username": "T"})", 0, false, {}, 0, 0, 0}));

// The teacher's document exists here, so a submission that updated the teacher before finding the
// course missing would leave a rating key behind.
TEST_F(CourseFixture, RatingAMissingCourseWritesNothing)
{
    project.load(R"({"documents": {"users/t1": {"username": "T"}}})");
    EXPECT_THROW(cloud::blockingWait(course_rating::submit(cloud::firestore(), "none", "t1", "me", 4, "d")),
                 std::exception);
    EXPECT_FALSE(doc("tutorials/none"));
    EXPECT_FALSE(doc("users/t1")->contains("rating"));
}

TEST_F(CourseFixture, TheEmptyListIsWrittenOnlyWhileThereIsNone)
{
    project.load("{\"documents\": {" + courseJson("bare") + ", "
                 + courseJson("rated", R"("rating_details": [{"uid": "me", "rating": 4.0, "date": "x"}])") + "}}");
    // The call for the missing course must finish without throwing and must not create the
    // document.
    for (const char* id : {"bare", "rated", "missing"})
        cloud::blockingWait(course_rating::ensureRatingDetails(cloud::firestore(), id));
    EXPECT_EQ(doc("tutorials/bare")->value("rating_details"), cloud::Value(cloud::ValueList()));
    EXPECT_EQ(doc("tutorials/rated")->value("rating_details").toList().size(), 1);
    EXPECT_FALSE(doc("tutorials/missing"));
}

// Two separate processes open the same project directory, so the two read-and-write rounds compete
// across store connections and not just inside one program.
TEST_F(CourseFixture, TwoStudentsRatingAtOnceAreBothKept)
{
    project.load("{\"documents\": {" + courseJson("c", R"("rating_details": [])")
                 + R"(, "users/t1": {"rating": 4.0, "numberOfRaters": 3}}})");
    std::vector<std::unique_ptr<QProcess>> clients;
    // Both clients are started before either is waited for, which lets their submissions overlap.
    for (const auto& [uid, stars] : {std::pair{"s1", "5"}, std::pair{"s2", "2"}}) {
        auto p = std::make_unique<QProcess>();
        p->start(velnor::test::besideProgram(RATING_CLIENT), {project.dir(), uid, "c", stars});
        ASSERT_TRUE(p->waitForStarted());
        clients.push_back(std::move(p));
    }
    for (auto& p : clients) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const cloud::ValueMap course = *doc("tutorials/c");
    QStringList uids;
    for (const cloud::Value& e : course.value("rating_details").toList())
        uids << e.asMap().value("uid").toString();
    // Either client may finish first, so the order of the entries is not fixed and the names are
    // sorted before comparing.
    uids.sort();
    EXPECT_EQ(uids, QStringList({"s1", "s2"}));
    EXPECT_EQ(course.value("rating"), cloud::Value(3.5));
    EXPECT_EQ(course.value("numberOfRatings"), cloud::Value(qint64(2)));
    const cloud::ValueMap teacher = *doc("users/t1");
    EXPECT_EQ(teacher.value("numberOfRaters"), cloud::Value(qint64(5)));
    // Both orders must end at (12 + 5 + 2) / 5 = 3.8. A lost update would show as a count of 4.
    EXPECT_DOUBLE_EQ(teacher.value("rating").asDouble(), (4.0 * 3 + 5 + 2) / 5);
}

TEST_F(CourseFixture, TheBlockShowsTheStudentsStarsAndSendsANewChoice)
{
    project.load("{\"documents\": {" + courseJson("c") + R"(, "users/t1": {"username": "T"}})" + "}");
    const QString uid = signIn("student@example.com");
    cloud::ValueMap entry;
    entry.insert("uid", uid);
    entry.insert("rating", 4.0);
    entry.insert("date", QStringLiteral("x"));
    cloud::ValueMap change;
    change.insert("rating_details", cloud::ValueList{cloud::Value(entry)});
    cloud::blockingWait(cloud::firestore()->doc("tutorials/c").update(change));
    // The model is read after the update, so it already carries the student's entry of 4 stars.
    const Tutorial course = Tutorial::fromMap(*doc("tutorials/c"));

    RatingBlock block(course, cloud::firestore());
    block.show();
    ASSERT_TRUE(WaitFor([&] { return block.isLoaded(); }));
    EXPECT_EQ(block.saved(), 4.0);
    EXPECT_TRUE(block.sendButton()->isHidden());
    // The send button belongs to a choice that differs from the saved 4 stars: tapping 2 brings it
    // up, going back to 4 hides it. The last tap leaves 5 selected, which is what gets sent below.
    const struct {
        int worth;
        bool button;
    } taps[] = {{4, false}, {2, true}, {4, false}, {5, true}};
    for (const auto& t : taps) {
        QTest::mouseClick(block.star(t.worth), Qt::LeftButton);
        EXPECT_EQ(block.selected(), double(t.worth));
        EXPECT_EQ(!block.sendButton()->isHidden(), t.button) << t.worth;
    }
    // The spy is connected before the click so that the signal cannot be missed.
    QSignalSpy sent(&block, &RatingBlock::submitted);
    QTest::mouseClick(block.sendButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return sent.count() == 1; }));
    EXPECT_EQ(sent.first().first().toBool(), true);
    EXPECT_EQ(toolkit::snackBarHistory().last(), QStringLiteral("تم إرسال التقييم بنجاح"));
    EXPECT_TRUE(block.sendButton()->isHidden());
    EXPECT_EQ(doc("tutorials/c")->value("rating"), cloud::Value(5.0));
    EXPECT_EQ(doc("users/t1")->value("numberOfRaters"), cloud::Value(qint64(1))); // a re-rating at count 0

    // A course that is gone: the block says so.
    cloud::blockingWait(cloud::firestore()->doc("tutorials/c").del());
    // The model in memory still holds the rating, so the error shows that the block reads the
    // stored course. This block is not shown, hence isHidden, which looks at the label's own flag.
    RatingBlock gone(course, cloud::firestore());
    ASSERT_TRUE(WaitFor([&] { return gone.isLoaded(); }));
    EXPECT_FALSE(gone.errorLabel()->isHidden());
    EXPECT_EQ(gone.errorLabel()->text(), QStringLiteral("حدث خطأ أثناء تحميل التقييمات"));
}

} // namespace
