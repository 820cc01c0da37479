/*
 * Checks the rules that decide which posts a feed page shows, which views are counted and who may
 * post. filterPage() works on a loaded page in memory: it drops posts, raises the seen number of
 * those it keeps for counting and lists their ids. countView() applies the same budget and viewer
 * rules to the stored document, where several clients may write at once, so one test runs two
 * processes against one store. readModeration() reads a user's ban and warnings and fills in
 * absent fields on the way.
 */
#include "posts_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "cloud/firestore/local/local_firestore.h"
#include "services/dz_feed_data.h"

#include <QProcess>
#include <gtest/gtest.h>
#include "test_paths.h"

using posts_test::PostSpec;

namespace {

// The type that puts a post under the view budget and makes its views count. The student post
// below has another type and escapes both rules.
const QString kTeacher = QStringLiteral("استاذ");

// Both fields are taken as raw values rather than as a number and a list, so the tables can store
// a wrong kind in either one.
cloud::ValueMap teacherPost(const QString& id, cloud::Value seen, cloud::Value views)
{
    PostSpec s;
    s.id = id;
    s.country = QStringLiteral("DZ");
    s.type = kTeacher;
    cloud::ValueMap m = posts_test::postMap(s);
    m.insert(QStringLiteral("seen"), std::move(seen));
    m.insert(QStringLiteral("viewsUids"), std::move(views));
    return m;
}

cloud::ValueList uids(std::initializer_list<const char*> list)
{
    cloud::ValueList out;
    for (const char* u : list)
        out.append(cloud::Value(QString::fromUtf8(u)));
    return out;
}

// What a page keeps and counts, post by post.
TEST(DzFeedPage, KeepsDropsAndCountsTeachersPosts)
{
    struct Case {
        const char* name;
        cloud::ValueMap post;
        bool kept;
        bool counted;
        // Checked only for kept posts; the dropped cases carry 0 as a filler.
        qint64 seenAfter;
    };
    PostSpec student;
    student.id = QStringLiteral("student");
    student.country = QStringLiteral("DZ");
    cloud::ValueMap studentPost = posts_test::postMap(student);
    // Far above the 1000 at which teachers' posts stop, to show that the budget does not apply to
    // this type.
    studentPost.insert(QStringLiteral("seen"), cloud::Value(qint64(5000)));
    cloud::ValueMap noViews = teacherPost(QStringLiteral("noViews"), qint64(3), cloud::Value());
    // The field is removed so that it is absent altogether, which is a different case from a field
    // holding null.
    noViews.remove(QStringLiteral("viewsUids"));
    // The budget includes its limit: a post seen 1000 times is kept and becomes 1001, while one
    // already at 1001 is dropped. A seen value stored as 12.0 is accepted and becomes 13, but the
    // text "12" drops the post.
    const Case cases[] = {
        {"teacher at the budget is counted", teacherPost("t1000", qint64(1000), uids({"other"})), true, true, 1001},
        {"teacher over the budget is dropped", teacherPost("t1001", qint64(1001), uids({})), false, false, 0},
        {"listed viewer is not counted again", teacherPost("listed", qint64(7), uids({"me"})), true, false, 7},
        {"another category is never counted", studentPost, true, false, 5000},
        {"seen as a real number", teacherPost("real", 12.0, uids({})), true, true, 13},
        {"missing viewer list", noViews, true, true, 4},
        {"seen of the wrong kind", teacherPost("badSeen", QStringLiteral("12"), uids({})), false, false, 0},
        {"viewer list of the wrong kind", teacherPost("badViews", qint64(1), QStringLiteral("me")), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dz_feed::FilteredPage page = dz_feed::filterPage({c.post}, QStringLiteral("me"));
        // This must stop the test on a mismatch, because kept[0] is read below.
        ASSERT_EQ(page.kept.size(), c.kept ? 1 : 0);
        EXPECT_EQ(page.toCount.size(), c.counted ? 1 : 0);
        if (!c.kept)
            continue;
        EXPECT_EQ(page.kept[0].value(QStringLiteral("seen")).toInt(), c.seenAfter);
        const QStringList viewers = page.kept[0].value(QStringLiteral("viewsUids")).toStringList();
        // A counted post lists the viewer exactly once. One that is kept but not counted must
        // equal the input in every field, not just in seen.
        if (c.counted)
            EXPECT_EQ(viewers.count(QStringLiteral("me")), 1);
        else
            EXPECT_EQ(page.kept[0], c.post);
    }
}

TEST(DzFeedPage, KeepsPageOrderAroundDroppedPosts)
{
    // b is over the budget and c has a seen value of the wrong kind, so a and d remain, in that
    // order, both in the kept posts and in the ids to count.
    const dz_feed::FilteredPage page = dz_feed::filterPage(
        {teacherPost("a", qint64(1), uids({})), teacherPost("b", qint64(2000), uids({})),
         teacherPost("c", QStringLiteral("x"), uids({})), teacherPost("d", qint64(0), uids({}))},
        QStringLiteral("me"));
    ASSERT_EQ(page.kept.size(), 2);
    EXPECT_EQ(page.kept[0].value(QStringLiteral("postId")).toString(), QStringLiteral("a"));
    EXPECT_EQ(page.kept[1].value(QStringLiteral("postId")).toString(), QStringLiteral("d"));
    EXPECT_EQ(page.toCount, QStringList({QStringLiteral("a"), QStringLiteral("d")}));
}

class DzFeedStore : public posts_test::PostsFixture {
protected:
    void storeTeacherPost(const QString& id, qint64 seen, cloud::ValueList views)
    {
        cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("posts")).doc(id).set(
            teacherPost(id, seen, cloud::Value(std::move(views)))));
    }
};

TEST_F(DzFeedStore, CountsInATransactionAndKeepsOtherFields)
{
    struct Case {
        const char* id;
        qint64 seen;
        cloud::ValueList views;
        bool counted;
    };
    const Case cases[] = {
        {"atBudget", 1000, uids({"a"}), true},
        {"overBudget", 1001, uids({}), false},
        {"listed", 3, uids({"me", "b"}), false},
        {"fresh", 0, uids({}), true},
    };
    for (const Case& c : cases)
        storeTeacherPost(QString::fromUtf8(c.id), c.seen, c.views);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The snapshot is taken just before counting, so the later comparison shows only what
        // countView() changed.
        const cloud::ValueMap before = posts_test::readDocument(QStringLiteral("posts/") + c.id);
        const bool counted = cloud::blockingWait(
            dz_feed::countView(cloud::firestore(), QString::fromUtf8(c.id), QStringLiteral("me")));
        EXPECT_EQ(counted, c.counted);
        cloud::ValueMap after = posts_test::readDocument(QStringLiteral("posts/") + c.id);
        if (!c.counted) {
            // Without a count the document must not change at all, neither the number nor the
            // viewer list.
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(after.value(QStringLiteral("seen")), cloud::Value(c.seen + 1));
        // The new viewer goes to the end of the list: atBudget moves from 1000 and ["a"] to 1001
        // and ["a", "me"].
        cloud::ValueList expected = c.views;
        expected.append(cloud::Value(QStringLiteral("me")));
        EXPECT_EQ(after.value(QStringLiteral("viewsUids")), cloud::Value(expected));
        // Everything else as it was.
        cloud::ValueMap rest = before;
        after.remove(QStringLiteral("seen"));
        after.remove(QStringLiteral("viewsUids"));
        rest.remove(QStringLiteral("seen"));
        rest.remove(QStringLiteral("viewsUids"));
        EXPECT_EQ(after, rest);
    }
}

// Two clients, each with its own store connection, count one post at once:
// no viewer is lost, and one viewer counted by both counts once.
TEST_F(DzFeedStore, TwoClientsCountingOnePostLoseNoViewer)
{
    storeTeacherPost(QStringLiteral("shared"), 10, {});
    // Held by pointer because a QProcess can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < 2; ++p) {
        // Each child gets the project directory, the post id and nine viewers: eight of its own,
        // such as viewer0-3, and "both", which the two share.
        QStringList args{project.dir(), QStringLiteral("shared")};
        for (int i = 0; i < 8; ++i)
            args.append(QStringLiteral("viewer%1-%2").arg(p).arg(i));
        args.append(QStringLiteral("both"));
        auto child = std::make_unique<QProcess>();
        // Passes the children's error output on to the test's own, so a failed count can be read
        // there.
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(velnor::test::besideProgram(DZ_VIEW_COUNTER), args);
        children.push_back(std::move(child));
    }
    // Both children are started before either is waited for; waiting inside the loop above would
    // run them one after the other and leave nothing to compete.
    for (auto& child : children)
        ASSERT_TRUE(child->waitForStarted(10000));
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(60000));
        // The exit code means something only after a normal exit, so the status is checked first.
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << "a count failed";
    }
    const cloud::ValueMap post = posts_test::readDocument(QStringLiteral("posts/shared"));
    // Two times eight viewers of their own plus one shared make 17, so 10 becomes 27. A lost
    // update would give less, and counting "both" twice would give 28.
    EXPECT_EQ(post.value(QStringLiteral("seen")), cloud::Value(qint64(10 + 17)));
    const QStringList viewers = post.value(QStringLiteral("viewsUids")).toStringList();
    EXPECT_EQ(viewers.size(), 17);
    EXPECT_EQ(viewers.count(QStringLiteral("both")), 1);
    // As many distinct names as list entries means that no viewer was entered twice.
    EXPECT_EQ(QSet<QString>(viewers.begin(), viewers.end()).size(), 17);
}

TEST_F(DzFeedStore, ModerationAddsOnlyTheMissingFields)
{
    struct Case {
        const char* name;
        // nullopt means that no document is written before the call; in the next field it means
        // that none may exist afterwards.
        std::optional<cloud::ValueMap> document;
        std::optional<cloud::ValueMap> stored; // what the document holds afterwards
        bool banned;
        qint64 warnings;
        bool refused;
    };
    cloud::ValueMap bare;
    bare.insert(QStringLiteral("country"), QStringLiteral("DZ"));
    // A null argument leaves its field out of the map, which is how the cases describe a document
    // that lacks it.
    auto with = [&](cloud::Value banned, cloud::Value warnings) {
        cloud::ValueMap m = bare;
        if (!banned.isNull())
            m.insert(QStringLiteral("banned"), banned);
        if (!warnings.isNull())
            m.insert(QStringLiteral("warnings"), warnings);
        return m;
    };
    // A ban refuses on its own, and so do three warnings or more; two do not. A banned field
    // holding the text "yes" reads as not banned and stays as stored, while the missing warnings
    // field is still added as 0.
    const Case cases[] = {
        {"no document: none is created", std::nullopt, std::nullopt, false, 0, false},
        {"no fields: both added", bare, with(false, qint64(0)), false, 0, false},
        {"two warnings", with(false, qint64(2)), with(false, qint64(2)), false, 2, false},
        {"three warnings", with(false, qint64(3)), with(false, qint64(3)), false, 3, true},
        {"banned", with(true, qint64(0)), with(true, qint64(0)), true, 0, true},
        {"banned without warnings: warnings added", with(true, cloud::Value()), with(true, qint64(0)), true, 0, true},
        {"warnings without banned: banned added after it", with(cloud::Value(), qint64(4)),
         [&] {
             cloud::ValueMap m = with(cloud::Value(), qint64(4));
             m.insert(QStringLiteral("banned"), false);
             return m;
         }(),
         false, 4, true},
        {"a value of another kind is kept", with(QStringLiteral("yes"), cloud::Value()),
         with(QStringLiteral("yes"), qint64(0)), false, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new user for each case keeps the fields added in one case out of the next.
        const QString uid = QStringLiteral("u%1").arg(n++);
        const QString path = QStringLiteral("users/") + uid;
        if (c.document)
            cloud::blockingWait(cloud::firestore()->doc(path).set(*c.document));
        const dz_feed::Moderation m = cloud::blockingWait(dz_feed::readModeration(cloud::firestore(), uid));
        EXPECT_EQ(m.banned, c.banned);
        EXPECT_EQ(m.warnings, c.warnings);
        EXPECT_EQ(m.refused(), c.refused);
        EXPECT_EQ(posts_test::documentExists(path), c.stored.has_value());
        // The check also guards the dereference, since the first case has no expected document.
        if (c.stored) {
            EXPECT_EQ(posts_test::readDocument(path), *c.stored);
        }
    }
}

} // namespace
