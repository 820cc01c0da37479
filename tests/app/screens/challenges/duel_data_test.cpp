// The duel's tables and document values.
#include "models/duel_records.h"
#include "services/duel_result.h"
#include "screens/challenges/duel_tables.h"

#include <gtest/gtest.h>

using namespace duel;

namespace {

const QString kMaths = QStringLiteral("رياضيات");
const QString kHistory = QStringLiteral("التاريخ");
const QString kDates = QStringLiteral("تواريخ الوحدة الاولى");
const QString kPeople = QStringLiteral("شخصيات الوحدة الاولى");
const QString kPrior = QStringLiteral("المكتسبات القبلية");

// One row follows a stream name through the tables. Names that are not recognised get the code
// "ALL" with no subjects.
struct StreamCase {
    QString streamName;
    QString code;
    int subjects;
    QStringList withChapters; // offered subjects that have chapters, in order
    QString subject;          // one subject to look at
    QStringList chapters;     // its offered chapters
};

// Follows the chain the screens depend on: the stream name gives a code, the code gives the
// offered subjects, and subject and code together give the chapters. Several streams appear twice
// in order to look at two different subjects.
TEST(DuelTables, StreamNameGivesCodeSubjectsAndChapters)
{
    const QString french = QStringLiteral("اللغة الفرنسية");
    const QString english = QStringLiteral("اللغة الانجليزية");
    const QString geography = QStringLiteral("الجغرافيا");
    // In the languages stream the maths chapter is spelt without its articles, so it is a
    // different text from kPrior. The second last row has two spaces in an otherwise valid name,
    // which is enough to get "ALL".
    const QList<StreamCase> cases = {
        {QStringLiteral("رياضيات"), QStringLiteral("M"), 10, {kMaths, french, english, kHistory, geography},
         kHistory, {kDates, kPeople}},
        {QStringLiteral("رياضيات"), QStringLiteral("M"), 10, {kMaths, french, english, kHistory, geography},
         QStringLiteral("علوم"), {}},
        {QStringLiteral("لغات اجنبية"), QStringLiteral("LE"), 11, {kMaths, french, english, kHistory, geography},
         kMaths, {QStringLiteral("مكتسبات قبلية")}},
        {QStringLiteral("لغات اجنبية"), QStringLiteral("LE"), 11, {kMaths, french, english, kHistory, geography},
         QStringLiteral("اللغة الالمانية"), {}},
        {QStringLiteral("تقني رياضي هندسة مدنية"), QStringLiteral("TMGC"), 10,
         {kMaths, french, english, kHistory, geography}, QStringLiteral("هندسة مدنية"), {}},
        {QStringLiteral("علوم تجريبية"), QStringLiteral("S"), 10,
         {kMaths, QStringLiteral("علوم"), french, english, kHistory, geography}, QStringLiteral("علوم"),
         {QStringLiteral("العلوم الطبيعية و الحياة")}},
        {QStringLiteral("تقني رياضي تخصص هندسة طرائق"), QStringLiteral("TMGP"), 10,
         {kMaths, french, english, kHistory, geography}, QStringLiteral("هندسة الطرائق"), {}},
        {QStringLiteral("علوم  تجريبية"), QStringLiteral("ALL"), 0, {}, kMaths, {}}, // not a stream name exactly
        {QString(), QStringLiteral("ALL"), 0, {}, kMaths, {}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.streamName.toStdString() + " / " + c.subject.toStdString());
        // A wrong code would make all later checks of the row meaningless, so the test stops here.
        ASSERT_EQ(streamCode(c.streamName), c.code);
        const QStringList subjects = offeredSubjects(algerianTables(), c.code);
        EXPECT_EQ(subjects.size(), c.subjects);
        // Rebuilt by asking for the chapters of each offered subject, which keeps the table's
        // order. For "M", five of the ten subjects remain.
        QStringList withChapters;
        for (const QString& s : subjects)
            if (!offeredChapters(algerianTables(), s, c.code).isEmpty())
                withChapters.append(s);
        EXPECT_EQ(withChapters, c.withChapters);
        // The "ALL" rows offer nothing, so their subject cannot be in the list; the chapter lookup
        // after this must still cope with it and return nothing.
        if (c.subjects > 0) {
            EXPECT_TRUE(subjects.contains(c.subject));
        }
        EXPECT_EQ(offeredChapters(algerianTables(), c.subject, c.code), c.chapters);
    }
    // Every subject of a table has its chapter entry, spelt alike.
    for (const DuelTables* t : {&algerianTables(), &frenchTables()}) {
        // The loop uses one index for both lists, so unequal sizes have to stop the test before it
        // reads past the shorter one.
        ASSERT_EQ(t->subjects.size(), t->chapters.size());
        for (int i = 0; i < t->subjects.size(); ++i)
            EXPECT_EQ(t->subjects[i].name, t->chapters[i].subject);
    }
    EXPECT_EQ(algerianTables().subjects.size(), 20);
}

// The code "ALL" means something different in each table: here it yields all thirteen subjects,
// while the Algerian tables offer none for it, as the last line checks.
TEST(DuelTables, FrenchPlayersGetThirteenSubjectsWithOneChapterEach)
{
    const QStringList subjects = offeredSubjects(frenchTables(), QStringLiteral("ALL"));
    ASSERT_EQ(subjects.size(), 13);
    EXPECT_EQ(subjects.first(), QStringLiteral("Espagnol"));
    EXPECT_EQ(subjects.last(), QStringLiteral("Géographie"));
    // English is the one subject whose chapter is not "Grammaire".
    for (const QString& s : subjects)
        EXPECT_EQ(offeredChapters(frenchTables(), s, QStringLiteral("ALL")),
                  QStringList{s == QStringLiteral("Anglais") ? QStringLiteral("Expression oral")
                                                             : QStringLiteral("Grammaire")});
    EXPECT_TRUE(offeredSubjects(algerianTables(), QStringLiteral("ALL")).isEmpty());
}

TEST(DuelRecords, SelectionListsRoundTripAndSkipMalformedEntries)
{
    const Selections s = {{kMaths, {kPrior}}, {kHistory, {kDates, kPeople}}};
    EXPECT_EQ(selectionsFrom(toValue(s)), s);

    // Three bad entries are added behind the good ones: an empty chapter list, a number as the
    // subject, and plain text instead of a map. Getting exactly s back shows that bad entries are
    // dropped one by one and do not spoil the rest.
    cloud::ValueList stored = toValue(s).asList();
    cloud::ValueMap noChapters;
    noChapters.insert(QStringLiteral("material"), QStringLiteral("x"));
    noChapters.insert(QStringLiteral("chapters"), cloud::ValueList{});
    cloud::ValueMap badMaterial;
    badMaterial.insert(QStringLiteral("material"), 3);
    badMaterial.insert(QStringLiteral("chapters"), cloud::Value(QStringList{QStringLiteral("c")}));
    stored.append(cloud::Value(noChapters));
    stored.append(cloud::Value(badMaterial));
    stored.append(cloud::Value(QStringLiteral("text")));
    EXPECT_EQ(selectionsFrom(cloud::Value(stored)), s);
    // A value that is no list, or is null, reads as an empty selection and not as an error.
    EXPECT_TRUE(selectionsFrom(cloud::Value(QStringLiteral("not a list"))).isEmpty());
    EXPECT_TRUE(selectionsFrom(cloud::Value()).isEmpty());
}

// Sharing a subject is not enough; a chapter must match under that same subject. In the longest
// case mine holds history with people and dates, then maths, and theirs holds maths, then history
// with dates only. The result is history with dates, then maths: mine's order, with people
// dropped.
TEST(DuelRecords, CommonSelectionNeedsOneSubjectAndOneChapter)
{
    struct Case {
        const char* name;
        Selections mine, theirs;
        bool common;
        Selections commonList; // from mine's side
    };
    const QList<Case> cases = {
        {"same subject and chapter", {{kMaths, {kPrior}}}, {{kMaths, {kPrior}}}, true, {{kMaths, {kPrior}}}},
        {"same subject, other chapter", {{kHistory, {kDates}}}, {{kHistory, {kPeople}}}, false, {}},
        {"chapter name under another subject", {{kHistory, {kDates}}}, {{QStringLiteral("الجغرافيا"), {kDates}}},
         false, {}},
        {"one of several",
         {{kMaths, {kPrior}}, {kHistory, {kPeople, kDates}}},
         {{kHistory, {kDates, kPeople}}},
         true,
         {{kHistory, {kPeople, kDates}}}},
        {"only the chapters both hold, in mine's order",
         {{kHistory, {kPeople, kDates}}, {kMaths, {kPrior}}},
         {{kMaths, {kPrior}}, {kHistory, {kDates}}},
         true,
         {{kHistory, {kDates}}, {kMaths, {kPrior}}}},
        {"mine empty", {}, {{kMaths, {kPrior}}}, false, {}},
        {"theirs empty", {{kMaths, {kPrior}}}, {}, false, {}},
        {"texts compared exactly", {{kMaths, {kPrior}}}, {{kMaths, {kPrior + QLatin1Char(' ')}}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasCommonSelection(c.mine, c.theirs), c.common);
        // The yes-or-no answer must not depend on who asks, as either player may do the pairing.
        // The list itself is checked one way only, because its order follows the first argument.
        EXPECT_EQ(hasCommonSelection(c.theirs, c.mine), c.common);
        EXPECT_EQ(commonSelections(c.mine, c.theirs), c.commonList);
    }
}

// The greater id goes first, so both players work out the same document id whichever way round
// they pass the two. "abc" and "abd" give "abd_abc" both ways, and a prefix counts as smaller, so
// "ab" and "abc" give "abc_ab".
TEST(DuelRecords, ChallengeIdsAndOpponents)
{
    struct Case {
        QString a, b, id;
    };
    const QList<Case> cases = {
        {QStringLiteral("abc"), QStringLiteral("abd"), QStringLiteral("abd_abc")},
        {QStringLiteral("abd"), QStringLiteral("abc"), QStringLiteral("abd_abc")},
        // Code-unit order: capitals before small letters, digits before both.
        {QStringLiteral("Zed"), QStringLiteral("abc"), QStringLiteral("abc_Zed")},
        {QStringLiteral("9a"), QStringLiteral("A9"), QStringLiteral("A9_9a")},
        {QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abc_ab")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(challengeId(c.a, c.b), c.id) << c.a.toStdString() << " " << c.b.toStdString();
    // Against the robot the player always comes first. "AAA" shows this: by the rule for two
    // players it would come second, as it sorts before "ROBOT".
    EXPECT_EQ(robotChallengeId(QStringLiteral("zzz")), QStringLiteral("zzz_ROBOT"));
    EXPECT_EQ(robotChallengeId(QStringLiteral("AAA")), QStringLiteral("AAA_ROBOT"));

    const QString me = QStringLiteral("me1");
    // An opponent's id becomes part of a document path, so text with a slash is rejected, as are
    // the player's own id, empty text, null and numbers. All of these give an empty string.
    const struct {
        cloud::Value value;
        QString opponent;
    } opponents[] = {
        {cloud::Value(QStringLiteral("ROBOT")), QStringLiteral("ROBOT")},
        {cloud::Value(QStringLiteral("other")), QStringLiteral("other")},
        {cloud::Value(QStringLiteral("me1")), QString()},
        {cloud::Value(QStringLiteral("users/other")), QString()},
        {cloud::Value(QStringLiteral("../x")), QString()},
        {cloud::Value(QString()), QString()},
        {cloud::Value(), QString()},
        {cloud::Value(12), QString()},
    };
    for (const auto& o : opponents)
        EXPECT_EQ(opponentFrom(&o.value, me), o.opponent) << o.value.toString().toStdString();
    // A null pointer stands for a field that is not in the document at all.
    EXPECT_EQ(opponentFrom(nullptr, me), QString());
}

// Builds a challenge document with field names made from the player ids, such as "annScore" and
// "endann", or "ROBOTScore" and "endROBOT". A negative score leaves the score field out, and a
// false end flag leaves out the flag, since a player who has not finished has no such field.
cloud::ValueMap challengeData(qint64 s1, bool end1, qint64 s2, bool end2, bool robot = false)
{
    const QString u2 = robot ? QStringLiteral("ROBOT") : QStringLiteral("bob");
    cloud::ValueMap c;
    c.insert(QStringLiteral("user1"), QStringLiteral("ann"));
    c.insert(QStringLiteral("user2"), u2);
    if (s1 >= 0)
        c.insert(QStringLiteral("annScore"), s1);
    if (s2 >= 0)
        c.insert(u2 + QStringLiteral("Score"), s2);
    if (end1)
        c.insert(QStringLiteral("endann"), true);
    if (end2)
        c.insert(QStringLiteral("end") + u2, true);
    return c;
}

// The first and second rows belong to user1 and user2, whoever is looking. With 8 to 4 both
// viewers get the first row as winner, but only "ann" is told that she won and gets the
// celebration.
TEST(DuelResult, LinesWinnerAndCelebration)
{
    struct Case {
        const char* name;
        cloud::ValueMap doc;
        QString viewer;
        bool gaveUp;
        ResultLine line;
        bool firstWins, secondWins, celebrate;
        qint64 firstScore, secondScore;
    };
    // While one side has not finished there is no winner, even at 6 to 2. The same document gives
    // Waiting or PartnerGone depending only on gaveUp. A missing score counts as 0, so 0 to 2 is a
    // win for the second player.
    const QList<Case> cases = {
        {"tie", challengeData(6, true, 6, true), QStringLiteral("ann"), false, ResultLine::Tie, false, false, false, 6, 6},
        {"viewer wins", challengeData(8, true, 4, true), QStringLiteral("ann"), false, ResultLine::ViewerWon, true,
         false, true, 8, 4},
        {"opponent wins", challengeData(8, true, 4, true), QStringLiteral("bob"), false, ResultLine::OpponentWon,
         true, false, false, 8, 4},
        {"no score key counts 0", challengeData(-1, true, 2, true), QStringLiteral("ann"), false,
         ResultLine::OpponentWon, false, true, false, 0, 2},
        {"waiting for the other", challengeData(6, true, 2, false), QStringLiteral("ann"), false,
         ResultLine::Waiting, false, false, false, 6, 2},
        {"other gone", challengeData(6, true, 2, false), QStringLiteral("ann"), true, ResultLine::PartnerGone,
         false, false, false, 6, 2},
        {"robot wins", challengeData(4, true, 13, true, true), QStringLiteral("ann"), false,
         ResultLine::OpponentWon, false, true, false, 4, 13},
        {"robot not yet written", challengeData(4, true, -1, false, true), QStringLiteral("ann"), false,
         ResultLine::Waiting, false, false, false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DuelResult r = resultOf(c.doc, c.viewer, c.gaveUp);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.first.winner, c.firstWins);
        EXPECT_EQ(r.second.winner, c.secondWins);
        EXPECT_EQ(r.celebrate, c.celebrate);
        EXPECT_EQ(r.first.score, c.firstScore);
        EXPECT_EQ(r.second.score, c.secondScore);
    }
    // Both languages need 35 names with one fixed entry at index 14. The set has as many members
    // as the list only if no name occurs twice.
    for (const QString& lang : {QStringLiteral("ar"), QStringLiteral("fr")}) {
        const QStringList& names = robotNames(lang);
        EXPECT_EQ(names.size(), 35);
        EXPECT_EQ(names.at(14), QStringLiteral("BAC 2025")); // position 15
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 35);
    }
}

} // namespace
