/*
 * Checks how the signed-in account's document and the promoted courses are read into the shared
 * session. The session tests sign in an account on a temporary project, load documents as JSON
 * where the case needs them, run a fetch function and compare session() and the captured log with
 * what is expected. The session outlives a single test, so the fixture clears it before and after
 * each one. A separate test checks the fixed list of provinces.
 */
#include "resources/session_data.h"
#include "utils/global_variables.h"
#include "utils/session.h"

#include "temp_project.h"

#include "cloud/core/wait.h"
#include "common/log.h"

#include <gtest/gtest.h>

using testing_support::TempProject;

namespace {

// A complete users document of the sign-up format, with a device token.
QByteArray userDoc(const QString& uid)
{
    // The result is one member of a JSON object, not a whole document, so the caller has to add
    // the enclosing braces. One arg() call replaces both %1 markers, so the path and the uid field
    // agree.
    return QStringLiteral(R"("users/%1": {
        "credit": 0, "teacher": false, "username": "Amina", "uid": "%1", "email": "a@example.com",
        "photoUrl": "https://example.net/a.png", "bio": "", "followers": ["f1"], "following": ["g1", "g2"],
        "type": "طالب بكالوريا", "studentspeciality": "رياضيات", "materialTeacher": "", "country": "DZ",
        "year": 12, "verified": false, "hasAds": true,
        "subscriptionExpiry": {"$timestamp": "9999-12-31T23:59:59.999999999Z"}, "subscriptionType": "free",
        "createdRooms": [], "joinedRooms": [], "subscriptionType2": "free", "wilaya": "16- الجزائر",
        "phone": "0550", "token": "t" })")
        .arg(uid)
        .toUtf8();
}

class SessionTest : public ::testing::Test {
protected:
    // Declared before app because app's initializer uses it. Members are destroyed in reverse
    // order, so app is released while the project still exists.
    TempProject project;
    std::shared_ptr<cloud::App> app = project.makeDefaultApp();
    QString uid;

    void SetUp() override
    {
        session().clear();
        const auto cred = cloud::blockingWait(cloud::auth()->createUserWithEmailAndPassword("a@example.com", "secret1"));
        uid = cred.user.uid;
    }
    void TearDown() override { session().clear(); }

    // Loads the complete document again before applying the changes, so a field that the previous
    // case deleted or altered is back. A change to deleteField() removes the key; another value
    // replaces it.
    void loadUser(cloud::ValueMap changes = {})
    {
        project.load("{\"documents\": {" + userDoc(uid) + "}}");
        if (!changes.isEmpty())
            cloud::blockingWait(cloud::firestore()->doc("users/" + uid).update(changes));
    }
};

} // namespace

TEST_F(SessionTest, VariantsFillTheValuesAsTheirRulesSay)
{
    struct Case {
        const char* name;
        cloud::ValueMap changes;    // applied to the complete document
        bool strict;
        // Stays 0 for the start-up fetch even when the document holds 12, because that fetch does
        // not fill the year.
        qint64 year;
        QString wilaya;
        // Empty means the fetch must log nothing; otherwise exactly one line must contain this
        // text.
        QString logged;
    };
    const cloud::Value gone = cloud::FieldValue::deleteField();
    const std::vector<Case> cases = {
        {"start-up, complete", {}, false, 0, "16- الجزائر", {}},
        {"start-up, no year", {{"year", gone}}, false, 0, "16- الجزائر", {}},
        {"start-up, wrong kind", {{"username", 5}}, false, 0, QString(), "Error fetching user data: "},
        {"strict, complete", {}, true, 12, "16- الجزائر", {}},
        {"strict, no year stops before the province", {{"year", gone}}, true, 0, QString(),
         "Error fetching user country: "},
        {"strict, no token still sets everything and says only that", {{"token", gone}}, true, 12, "16- الجزائر",
         "The user's document has no device token ('token')."},
        {"strict, no token and no credit: one line for both", {{"token", gone}, {"credit", gone}}, true, 12,
         "16- الجزائر", "The user's document has no device token ('token') and no credit ('credit')."},
        {"strict, real credit is no failure", {{"credit", 12.5}}, true, 12, "16- الجزائر", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session().clear();
        loadUser(c.changes);
        // Created after the document is loaded, so the lines counted below come from the fetch.
        velnor::LogCapture log;
        cloud::blockingWait(c.strict ? fetchUserDATAStrict(QStringLiteral("Error fetching user country: "))
                                     : fetchUserDATA());
        EXPECT_EQ(session().uid(), uid);
        EXPECT_EQ(session().year(), c.year);
        EXPECT_EQ(session().wilaya(), c.wilaya);
        if (c.logged.isEmpty())
            EXPECT_TRUE(log.lines().isEmpty()) << log.joined().toStdString();
        else
            EXPECT_EQ(log.lines().filter(c.logged).size(), 1) << log.joined().toStdString();
        // An empty province marks a case where the fetch stopped early, so the rest of the profile
        // cannot be expected.
        if (c.wilaya.isEmpty())
            continue;
        EXPECT_EQ(session().username(), "Amina");
        EXPECT_EQ(session().country(), "DZ");
        EXPECT_EQ(session().type(), "طالب بكالوريا");
        EXPECT_EQ(session().speciality(), "رياضيات");
        EXPECT_EQ(session().followers(), QStringList({"f1"}));
        EXPECT_EQ(session().following(), QStringList({"g1", "g2"}));
    }
}

TEST_F(SessionTest, NobodySignedInOrNoDocument)
{
    {
        // SetUp signed an account in but no document was loaded, which is a different failure from
        // having no account.
        velnor::LogCapture log;
        cloud::blockingWait(fetchUserDATA());
        EXPECT_TRUE(log.contains("User document does not exist.")) << log.joined().toStdString();
    }
    cloud::blockingWait(cloud::auth()->signOut());
    // Drops any uid kept from the account that was just signed out, so uid() has to look for a
    // current one.
    session().clear();
    velnor::LogCapture log;
    cloud::blockingWait(fetchUserDATA());
    EXPECT_TRUE(log.contains("No user is currently signed in."));
    // With nobody signed in the strict fetch throws, while the start-up fetch above logs a line
    // and returns normally.
    EXPECT_THROW(cloud::blockingWait(fetchUserDATAStrict(QStringLiteral("x: "))), cloud::Error);
    EXPECT_THROW(session().uid(), cloud::Error);
}

TEST_F(SessionTest, ClearingForgetsThePreviousAccount)
{
    loadUser();
    // The strict fetch is used because it also fills the year with 12, so finding 0 after clear()
    // proves something.
    cloud::blockingWait(fetchUserDATAStrict(QString()));
    ASSERT_EQ(session().username(), "Amina");
    session().clear();
    EXPECT_TRUE(session().username().isEmpty());
    EXPECT_TRUE(session().following().isEmpty());
    EXPECT_EQ(session().year(), 0);
    EXPECT_EQ(session().uid(), uid) << "the next read takes the account signed in now";
}

TEST(Wilayat, FiftyEightProvincesInOrder)
{
    ASSERT_EQ(wilayat.size(), 58);
    EXPECT_EQ(wilayat.first(), "1- أدرار");
    EXPECT_EQ(wilayat.last(), "58- المنيعة");
    // The number in the text is the index plus one: index 0 starts with "1- " and index 57 with
    // "58- ".
    for (int i = 0; i < wilayat.size(); ++i)
        EXPECT_TRUE(wilayat[i].startsWith(QString::number(i + 1) + "- ")) << wilayat[i].toStdString();
}

TEST_F(SessionTest, PromotedListsSkipMembershipsAndPage)
{
    struct Case {
        const char* name;
        int priority;               // matching priority courses
        // Ranks count from 0 and match the number in the id, because course i gets i * 10
        // impressions.
        QList<int> memberOf;        // which of them (by impressions rank) the user bought
        QStringList expected;       // tutorialIDs of session().priorityCourses()
    };
    // In the second case the five least shown are p0 to p4; dropping the bought p1 and p3 leaves
    // three, and reading on adds p5 and p6 to make five again.
    const std::vector<Case> cases = {
        {"four courses: a second query finds nothing", 4, {}, {"p0", "p1", "p2", "p3"}},
        {"seven with two memberships among the five least shown", 7, {1, 3}, {"p0", "p2", "p4", "p5", "p6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case keeps the seven courses of one from mixing with the four
        // of the other. Its app becomes the default, so the sign-in below belongs to it.
        TempProject courses;
        courses.makeDefaultApp();
        cloud::blockingWait(cloud::auth()->createUserWithEmailAndPassword("b@example.com", "secret1"));
        const QString me = cloud::auth()->currentUser()->uid;
        QStringList docs;
        for (int i = 0; i < c.priority; ++i) {
            const QString members = c.memberOf.contains(i)
                ? QStringLiteral(R"([{"uid": "%1", "dateJoined": {"$timestamp": "2024-01-01T00:00:00Z"}}])").arg(me)
                : QStringLiteral("[]");
            docs << QStringLiteral(R"("tutorials/p%1": {"tutorialID": "p%1", "type": "نظام الاولوية",
                "accepted": true, "active": true, "impressions": %2, "members": %3})")
                        .arg(i)
                        .arg(i * 10)
                        .arg(members);
        }
        // Not promoted: another plan, not accepted, inactive.
        docs << R"("tutorials/n1": {"tutorialID": "n1", "type": "النظام العادي", "accepted": true, "active": true, "impressions": 0})"
             << R"("tutorials/n2": {"tutorialID": "n2", "type": "نظام الاولوية", "accepted": false, "active": true, "impressions": 0})"
             << R"("tutorials/s1": {"tutorialID": "s1", "type": "نظام الامتياز", "accepted": true, "active": true, "impressions": 3})";
        courses.load(("{\"documents\": {" + docs.join(",") + "}}").toUtf8());
        velnor::LogCapture log;
        cloud::blockingWait(fetchTutorialsSeparately());
        QStringList ids;
        for (const cloud::ValueMap& m : session().priorityCourses())
            ids << m.value("tutorialID").toString();
        EXPECT_EQ(ids, c.expected);
        // The session is not cleared between the cases, so a size of 1 both times also shows that
        // a fetch replaces the list instead of adding to it.
        ASSERT_EQ(session().excellenceCourses().size(), 1);
        EXPECT_EQ(session().excellenceCourses().first().value("tutorialID").toString(), "s1");
        EXPECT_TRUE(log.contains(QStringLiteral("Priority tutorials count: %1").arg(c.expected.size())));
    }
    // The projects made in the loop are gone by now, so the fixture's own project is made the
    // default again before TearDown.
    app = project.makeDefaultApp();
}
