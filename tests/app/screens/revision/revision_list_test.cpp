/*
 * Checks the functions that read, extend and shorten the stored list of revision keys. Every
 * change goes through the preferences, and the tests compare what is stored there afterwards, both
 * directly and after restart().
 */
#include "screens/revision/revision_list.h"
#include "support.h"

using revision_test::PreferencesFixture;

namespace {
struct RevisionList : PreferencesFixture {};
} // namespace

TEST_F(RevisionList, AMissingOrForeignValueReadsAsEmpty)
{
    EXPECT_TRUE(revision::readRevisionList().isEmpty());
    EXPECT_FALSE(revision::revisionListHolds(revision::readRevisionList(), "24 اكتوبر 1945"));
    // A plain string under the list's key must read as an empty list. The next add then replaces
    // it with a list of one entry.
    prefs().setString("revisionList", "not a list");
    EXPECT_TRUE(revision::readRevisionList().isEmpty());
    revision::addToRevisionList("الفاشية");
    EXPECT_EQ(stored(), QStringList({"الفاشية"}));
}

TEST_F(RevisionList, KeysAreAddedOnceInOrderAndRemovedEntirely)
{
    revision::addToRevisionList("24 اكتوبر 1945");
    revision::addToRevisionList("هاري ترومان");
    revision::addToRevisionList("24 اكتوبر 1945");
    EXPECT_EQ(stored(), QStringList({"24 اكتوبر 1945", "هاري ترومان"})) << "a held key is not added again";

    // Lists written before may hold a key twice: one removal takes every copy,
    // so the row no longer counts as put aside.
    prefs().setStringList("revisionList", {"الفاشية", "هاري ترومان", "الفاشية", "النازية"});
    revision::removeFromRevisionList("الفاشية");
    EXPECT_EQ(stored(), QStringList({"هاري ترومان", "النازية"}));
    EXPECT_FALSE(revision::revisionListHolds(revision::readRevisionList(), "الفاشية"));

    // Removing a key that is not held leaves content and order as they were.
    revision::removeFromRevisionList("not there");
    EXPECT_EQ(stored(), QStringList({"هاري ترومان", "النازية"}));
    // The trailing blank is enough to make this a different key.
    EXPECT_FALSE(revision::revisionListHolds(revision::readRevisionList(), "النازية ")) << "exact match only";
}

TEST_F(RevisionList, ChangesKeepOtherKeysAndSurviveARestart)
{
    prefs().setStringList("tasks", {"{\"title\":\"a\"}"});
    prefs().setString("specialty", "علوم تجريبية");
    prefs().setInt("accumulated_a", 90);
    // The list functions do not check whether a key belongs to a row, so the unknown one must
    // outlast both changes.
    prefs().setStringList("revisionList", {"key of no row", "النازية"});

    revision::addToRevisionList("4 فيفري 1945 - 11 فيفري 1945");
    revision::removeFromRevisionList("النازية");
    restart();

    // The kept key stays in front and the added one follows at the end. The checks below show that
    // the neighbouring preferences were not touched.
    EXPECT_EQ(stored(), QStringList({"key of no row", "4 فيفري 1945 - 11 فيفري 1945"}));
    EXPECT_EQ(prefs().getStringList("tasks"), QStringList({"{\"title\":\"a\"}"}));
    EXPECT_EQ(prefs().getString("specialty"), QString("علوم تجريبية"));
    EXPECT_EQ(prefs().getInt("accumulated_a"), 90);
}
