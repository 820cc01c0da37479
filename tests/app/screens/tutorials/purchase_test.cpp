// Buying a course: what each outcome writes (and what a failure does not),
// the ledger entries, and six clients buying at once for one account.
#include "courses_support.h"

#include "../wallet/refusing_store.h"

#include "cloud/core/text_format.h"
#include "cloud/core/value_json.h"
#include "resources/course_purchase.h"

#include <QProcess>
#include <QSet>

#include <cmath>
#include <map>
#include "test_paths.h"

using namespace coursetest;
using course_purchase::Outcome;
using course_purchase::Variant;

namespace {

// Runs course_purchase::subscribe on a project loaded from JSON and compares the documents and
// ledger entries with what each outcome should leave. One test body serves a table of cases:
// load() stores the documents, course() builds the course as the buyer saw it, and snapshot() is
// taken before and after. Further tests cover the ledger's texts, a store that refuses ledger
// entries, and six processes competing for one credit. Failure stands beside the four outcomes for
// a purchase that throws instead of returning one.
enum class Expect { Bought, Member, Credit, Changed, Failure };

// Rows are filled by position, so a new field belongs at the end with a default, or the existing
// rows shift. The JSON fields are pasted into the loaded text as they are.
struct PurchaseCase {
    const char* name;
    const char* buyer;   // the buyer's document (JSON), nullptr: none
    // The amounts as shown to the buyer. They are also the stored ones, unless stored gives
    // others.
    double price, teacherShare, platformShare;
    Expect expect;
    // JSON and not a double, so that the kind is checked too: "2000" is a whole number, "500.0" a
    // real.
    const char* creditAfter; // the stored credit afterwards (JSON), nullptr: missing
    const char* teacher = R"({"profit": 0.0})"; // nullptr: none
    bool settings = true;
    const char* members = "[]"; // nullptr: no members key
    Variant variant = Variant::Catalogue;
    const char* stored = nullptr; // the stored course's price and shares (JSON keys), nullptr: the shown ones
};

// GoogleTest finds this by its name and prints the case's name instead of the struct's bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class Purchase : public CourseFixture, public ::testing::WithParamInterface<PurchaseCase> {
protected:
    void load(const PurchaseCase& c)
    {
        QByteArrayList docs;
        if (c.buyer)
            docs << "\"users/b\": " + QByteArray(c.buyer);
        if (c.teacher)
            docs << "\"users/t1\": " + QByteArray(c.teacher);
        // The totals start above zero, so that adding to them can be told from overwriting them.
        if (c.settings)
            docs << R"("settings/tutorial": {"normalfees": 5.0, "budget": 1000.0, "profit": 100.0})";
        QByteArray extra = R"("type": "النظام العادي", "pourecentage": 5.0, "budget": 0.0, "teacherprofit": 0.0)";
        if (c.members)
            extra += ", \"members\": " + QByteArray(c.members);
        // Three ways to fill the amounts: the row's own stored text, the shown amounts, or none.
        // If one shown amount is NaN or infinite, all three are left out here, and the odd value
        // reaches the purchase only through course().
        if (c.stored) {
            extra += ", " + QByteArray(c.stored);
        } else if (std::isfinite(c.price) && std::isfinite(c.teacherShare) && std::isfinite(c.platformShare)) {
            extra += ", \"price\": " + cloud::formatReal(c.price).toUtf8() + ", \"teacherShare\": "
                + cloud::formatReal(c.teacherShare).toUtf8() + ", \"platformShare\": "
                + cloud::formatReal(c.platformShare).toUtf8();
        }
        docs << courseJson("c", extra);
        project.load("{\"documents\": {" + docs.join(",") + "}}");
    }

    Tutorial course(const PurchaseCase& c)
    {
        // Starts from the stored document and then puts the shown amounts over it. Where a row has
        // a stored text the two differ, as when a price of 1500 is shown and 2000 is stored.
        Tutorial t = Tutorial::fromMap(doc("tutorials/c").value_or(cloud::ValueMap{}));
        t.tutorialID = "c";
        t.creatorUid = "t1";
        t.teacher = "Prof";
        t.type = "النظام العادي";
        t.pourecentage = 5;
        t.price = c.price;
        t.teacherShare = c.teacherShare;
        t.platformShare = c.platformShare;
        return t;
    }

    std::map<QString, std::optional<cloud::ValueMap>> snapshot()
    {
        // A missing document is kept as an empty optional, so "still missing" compares equal as
        // well.
        std::map<QString, std::optional<cloud::ValueMap>> out;
        for (const char* path : {"users/b", "users/t1", "settings/tutorial", "tutorials/c"})
            out[path] = doc(path);
        return out;
    }

    static double number(const std::optional<cloud::ValueMap>& d, const char* key)
    {
        return d ? d->value(key).toDouble() : 0;
    }
};

TEST_P(Purchase, WritesEverythingOrNothing)
{
    const PurchaseCase& c = GetParam();
    load(c);
    // Taken before subscribe() is called, because a QCoro task starts running at the call and not
    // at the wait.
    const auto before = snapshot();
    QCoro::Task<course_purchase::Result> buying =
        course_purchase::subscribe(cloud::firestore(), "b", course(c), c.variant);
    // Stays empty when the purchase throws. The exception is kept in the task and comes out of
    // blockingWait(), so the call itself can stand outside the try.
    std::optional<Outcome> outcome;
    try {
        const course_purchase::Result result = cloud::blockingWait(std::move(buying));
        outcome = result.outcome;
        // The purchase tells the stored amounts, for the page to show.
        const Tutorial stored = Tutorial::fromMap(*doc("tutorials/c"));
        // Holds for refused purchases too: with the price raised since shown, the result carries
        // 2000, 1900 and 100, not the amounts passed in.
        EXPECT_EQ(result.stored.price, stored.price);
        EXPECT_EQ(result.stored.teacherShare, stored.teacherShare);
        EXPECT_EQ(result.stored.platformShare, stored.platformShare);
    } catch (const std::exception& e) {
        // A throw is right only in a Failure row.
        EXPECT_EQ(c.expect, Expect::Failure) << e.what();
    }
    const std::map<Outcome, Expect> expected = {{Outcome::Bought, Expect::Bought},
                                                {Outcome::AlreadyMember, Expect::Member},
                                                {Outcome::NotEnoughCredit, Expect::Credit},
                                                {Outcome::PriceChanged, Expect::Changed}};
    if (outcome) {
        // No outcome maps to Failure, so a Failure row that returns normally is caught here.
        EXPECT_EQ(expected.at(*outcome), c.expect);
    }
    const auto after = snapshot();

    // The buyer's credit, kind included.
    if (c.buyer) {
        const cloud::Value* credit = after.at("users/b")->find("credit");
        if (c.creditAfter) {
            ASSERT_NE(credit, nullptr);
            // Compares kind as well as amount: a whole 2000 stays whole when nothing is bought,
            // and 2000 less 1500 becomes the real 500.0.
            EXPECT_EQ(*credit, cloud::json::read(c.creditAfter)) << cloud::debugString(*credit).toStdString();
        } else {
            EXPECT_EQ(credit, nullptr);
        }
    }
    const auto entries = all("financial_record");
    if (c.expect != Expect::Bought) {
        // The buyer's document is not compared whole, because a refusal may still touch it: the
        // row without a credit key expects a stored 0 afterwards. Its credit is checked above and
        // its subscriptions below.
        for (const char* path : {"users/t1", "settings/tutorial", "tutorials/c"})
            EXPECT_EQ(after.at(path), before.at(path)) << path;
        if (c.buyer) {
            EXPECT_FALSE(after.at("users/b")->contains("subscriptions"));
        }
        EXPECT_TRUE(entries.isEmpty());
        return;
    }

    const Tutorial bought = Tutorial::fromMap(*after.at("tutorials/c"));
    ASSERT_EQ(bought.members.size(), 1);
    EXPECT_EQ(bought.members[0].uid, "b");
    // Equal dates are allowed, since joining may set both to the same moment.
    EXPECT_LE(bought.members[0].dateJoined, bought.members[0].dateLastEntered);
    // The course's own totals start at 0.0, so after one purchase they equal the price and the
    // teacher's share.
    EXPECT_EQ(bought.budget, c.price);
    EXPECT_EQ(bought.teacherprofit, c.teacherShare);
    // For a price of 1500 split into 1425 and 75, the budget goes from 1000 to 2500 and the profit
    // from 100 to 175.
    EXPECT_EQ(number(after.at("settings/tutorial"), "budget"), 1000.0 + c.price);
    EXPECT_EQ(number(after.at("settings/tutorial"), "profit"), 100.0 + c.platformShare);
    // Added to what the teacher had: the row with an earlier profit of 300 and a share of 900 ends
    // at 1200.
    EXPECT_EQ(number(after.at("users/t1"), "profit"), number(before.at("users/t1"), "profit") + c.teacherShare);
    const cloud::ValueList subscriptions = after.at("users/b")->value("subscriptions").toList();
    ASSERT_EQ(subscriptions.size(), 1);
    EXPECT_EQ(subscriptions[0].asMap().keys(), (QStringList{"TutorialID", "dateJoined", "PricePayed"}));
    EXPECT_EQ(subscriptions[0].asMap().value("TutorialID"), cloud::Value("c"));
    EXPECT_EQ(subscriptions[0].asMap().value("PricePayed"), cloud::Value(c.price));

    // A promoted purchase moves the same amounts as a catalogue one, all checked above, but leaves
    // no ledger entries.
    if (c.variant == Variant::Promoted) {
        EXPECT_TRUE(entries.isEmpty());
        return;
    }
    ASSERT_EQ(entries.size(), 3);
    const double creditBefore = number(before.at("users/b"), "credit");
    const double teacherBefore = number(before.at("users/t1"), "profit");
    // One entry for each balance that moved, with its value before and after. With a credit of
    // 2000 and a price of 1500: buyer 2000 to 500, teacher 0 to 1425, platform 100 to 175.
    const struct {
        const char* type;
        double amount, initial, after;
        const char* userId;
        const char* role;
        const char* destination;
    } records[] = {
        {"TUTORIAL SUBSCIPTIONS BY STUDENTS", c.price, creditBefore, creditBefore - c.price, "b", "STUDENT", "t1"},
        {"TUTORIAL BENEFITS TO TEACHER", c.teacherShare, teacherBefore, teacherBefore + c.teacherShare, "t1",
         "TEACHER", "t1"},
        {"TUTORIAL BENEFITS TO PLATFORM", c.platformShare, 100.0, 100.0 + c.platformShare, "PLATFORM", "PLATFORM",
         "PLATFORM"},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.type);
        const cloud::DocumentSnapshot* found = nullptr;
        // Found by type, so the order of the entries does not matter. Three entries and three
        // different types found mean one of each.
        for (const auto& e : entries) {
            if (e.data().value("operationType") == cloud::Value(r.type))
                found = &e;
        }
        ASSERT_NE(found, nullptr);
        const cloud::ValueMap& d = found->data();
        EXPECT_EQ(d.value("amount"), cloud::Value(r.amount));
        EXPECT_EQ(d.value("initialCredit"), cloud::Value(r.initial));
        EXPECT_EQ(d.value("newCredit"), cloud::Value(r.after));
        EXPECT_EQ(d.value("userId"), cloud::Value(r.userId));
        EXPECT_EQ(d.value("userRole"), cloud::Value(r.role));
        EXPECT_EQ(d.value("destinationID"), cloud::Value(r.destination));
        // The buyer is the source in all three entries, including those that belong to the teacher
        // and the platform.
        EXPECT_EQ(d.value("sourceID"), cloud::Value("b"));
        EXPECT_EQ(d.value("relatedEntityId"), cloud::Value("c"));
        EXPECT_EQ(d.value("fileId"), cloud::Value(""));
    }
}

// A member list that already holds "b", the uid the test buys for.
const char* kMember = R"([{"uid": "b", "dateJoined": {"$timestamp": "2025-01-05T10:00:00Z"},
                          "dateLastEntered": {"$timestamp": "2025-01-05T10:00:00Z"}}])";

// A credit equal to the price is enough; 1499.5 against 1500 is not. In the rows with changed
// amounts the credit of 5000 covers both the shown and the stored price, so a lack of credit
// cannot hide the change; one keeps the price at 1500 and moves only the shares, to 900 + 600.
// Tests are named by index because GoogleTest names cannot hold spaces; PrintTo supplies the
// readable name.
INSTANTIATE_TEST_SUITE_P(Cases, Purchase, ::testing::Values(
    PurchaseCase{"credit equal to the price", R"({"credit": 1500})", 1500, 1425, 75, Expect::Bought, "0.0"},
    PurchaseCase{"credit short by half a dinar", R"({"credit": 1499.5})", 1500, 1425, 75, Expect::Credit, "1499.5"},
    PurchaseCase{"no credit key", R"({"uid": "b"})", 1500, 1425, 75, Expect::Credit, "0"},
    PurchaseCase{"whole credit becomes a real", R"({"credit": 2000})", 1500, 1425, 75, Expect::Bought, "500.0"},
    PurchaseCase{"free course with no credit", R"({"uid": "b"})", 0, 0, 0, Expect::Bought, "0.0"},
    PurchaseCase{"teacher with earlier profit", R"({"credit": 5000.0})", 1000, 900, 100, Expect::Bought, "4000.0",
                 R"({"profit": 300.0})"},
    PurchaseCase{"promoted course writes no ledger", R"({"credit": 2000})", 1500, 1425, 75, Expect::Bought, "500.0",
                 R"({"profit": 0.0})", true, "[]", Variant::Promoted},
    PurchaseCase{"already a member", R"({"credit": 2000})", 1500, 1425, 75, Expect::Member, "2000",
                 R"({"profit": 0.0})", true, kMember},
    PurchaseCase{"no settings/tutorial", R"({"credit": 2000})", 1500, 1425, 75, Expect::Failure, "2000",
                 R"({"profit": 0.0})", false},
    PurchaseCase{"no teacher document", R"({"credit": 2000})", 1500, 1425, 75, Expect::Failure, "2000", nullptr},
    PurchaseCase{"no buyer document", nullptr, 1500, 1425, 75, Expect::Failure, nullptr},
    PurchaseCase{"course without a member list", R"({"credit": 2000})", 1500, 1425, 75, Expect::Failure, "2000",
                 R"({"profit": 0.0})", true, nullptr},
    PurchaseCase{"price not a number", R"({"credit": 2000})", std::nan(""), 0, 0, Expect::Failure, "2000"},
    PurchaseCase{"negative price", R"({"credit": 2000})", -1500, -1425, -75, Expect::Failure, "2000"},
    PurchaseCase{"infinite teacher share", R"({"credit": 2000})", 1500, HUGE_VAL, 75, Expect::Failure, "2000"},
    PurchaseCase{"credit not a number", R"({"credit": {"$real": "NaN"}})", 1500, 1425, 75, Expect::Failure,
                 R"({"$real": "NaN"})"},
    PurchaseCase{"price raised since shown", R"({"credit": 5000})", 1500, 1425, 75, Expect::Changed, "5000",
                 R"({"profit": 0.0})", true, "[]", Variant::Catalogue,
                 R"("price": 2000.0, "teacherShare": 1900.0, "platformShare": 100.0)"},
    PurchaseCase{"price lowered since shown", R"({"credit": 5000})", 1500, 1425, 75, Expect::Changed, "5000",
                 R"({"profit": 0.0})", true, "[]", Variant::Promoted,
                 R"("price": 1000.0, "teacherShare": 950.0, "platformShare": 50.0)"},
    PurchaseCase{"shares changed, price kept", R"({"credit": 5000})", 1500, 1425, 75, Expect::Changed, "5000",
                 R"({"profit": 0.0})", true, "[]", Variant::Catalogue,
                 R"("price": 1500.0, "teacherShare": 900.0, "platformShare": 600.0)"},
    PurchaseCase{"stored price not a number", R"({"credit": 5000})", 1500, 1425, 75, Expect::Failure, "5000",
                 R"({"profit": 0.0})", true, "[]", Variant::Catalogue,
                 R"("price": {"$real": "NaN"}, "teacherShare": 1425.0, "platformShare": 75.0)"}),
    [](const ::testing::TestParamInfo<PurchaseCase>& info) { return "case" + std::to_string(info.index); });

TEST(PurchaseTexts, LedgerDescriptions)
{
    Tutorial t;
    t.teacher = "Prof Amine";
    t.creatorUid = "t1";
    t.type = "نظام الاولوية";
    // A whole percentage is written with one decimal, as "40.0"; the 12.5 below keeps its
    // fraction.
    t.pourecentage = 40;
    // An exact match, down to the spaces inside the quotes and the spelling of the words.
    EXPECT_EQ(course_purchase::studentDescription(t),
              QStringLiteral("The user subscribed to the tutorial of the teacher Prof Amine of ID : \" t1 \" with a "
                             "type of \" نظام الاولوية \" and pourcentage of 40.0 %"));
    t.pourecentage = 12.5;
    EXPECT_EQ(course_purchase::buyerDescription("b1", t),
              QStringLiteral("The user ID : b1 subscribed to the tutorial of the teacher Prof Amine of ID : \" t1 \" "
                             "with a type of \" نظام الاولوية \" and pourcentage of 12.5 %"));
}

// The ledger entries are written with the purchase: an entry the store
// refuses leaves no purchase at all.
TEST_F(CourseFixture, ARefusedLedgerEntryLeavesNoPurchase)
{
    project.load(QByteArray(R"({"documents": {"users/b": {"credit": 2000}, "users/t1": {"profit": 0.0},
        "settings/tutorial": {"budget": 0.0, "profit": 0.0}, )")
                 + courseJson("c", R"("type": "النظام العادي", "pourecentage": 5.0, "price": 1500.0,
                     "teacherShare": 1425.0, "platformShare": 75.0, "members": [])") + "}}");
    // Read before the purchase starts, for the same reason as the snapshot in the table test.
    const std::map<QString, std::optional<cloud::ValueMap>> before = {
        {"users/b", doc("users/b")}, {"users/t1", doc("users/t1")},
        {"settings/tutorial", doc("settings/tutorial")}, {"tutorials/c", doc("tutorials/c")}};
    // Wraps the same store and is given the ledger's collection to refuse. The purchase has to be
    // a catalogue one, since a promoted one writes no ledger entry to refuse.
    auto store = std::make_shared<wallettest::RefusingStore>(cloud::firestore(), QStringLiteral("financial_record"));
    const Tutorial course = Tutorial::fromMap(*doc("tutorials/c"));
    QCoro::Task<course_purchase::Result> buying = course_purchase::subscribe(store, "b", course, Variant::Catalogue);
    EXPECT_THROW(cloud::blockingWait(std::move(buying)), cloud::Error);
    // Shows that the error came from the refusal, and that the refused commit was not tried again.
    EXPECT_EQ(store->refusedCommits(), 1);
    for (const auto& [path, data] : before)
        EXPECT_EQ(doc(path), data) << path.toStdString();
    EXPECT_TRUE(all("financial_record").isEmpty());
}

// Six clients, each a process with its own store connection, buy at once for
// one account whose credit covers three of their five courses (two clients
// on one course).
TEST_F(CourseFixture, ConcurrentPurchasesNeverOverdrawOrDoubleAMembership)
{
    // At 500 a course, 1500 pays for exactly three.
    QByteArrayList docs = {R"("users/b": {"credit": 1500})", R"("users/t1": {"profit": 0.0})",
                           R"("settings/tutorial": {"normalfees": 5.0, "budget": 0.0, "profit": 0.0})"};
    const QStringList courses = {"c1", "c2", "c3", "c4", "c5"};
    for (const QString& id : courses)
        docs << courseJson(id.toUtf8(), R"("type": "النظام العادي", "pourecentage": 5.0, "price": 500.0,
            "teacherShare": 475.0, "platformShare": 25.0, "budget": 0.0, "teacherprofit": 0.0, "members": [])");
    project.load("{\"documents\": {" + docs.join(",") + "}}");

    // The two clients on c1 compete for one membership, and all six for the same credit, teacher
    // and platform totals.
    const QStringList targets = {"c1", "c1", "c2", "c3", "c4", "c5"};
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const QString& target : targets) {
        // Held by pointer because a QProcess can be neither copied nor moved.
        auto p = std::make_unique<QProcess>();
        // All clients are started before the first is waited for, so that their purchases overlap.
        // They share only the project's folder, no memory.
        p->start(velnor::test::besideProgram(PURCHASE_CLIENT), {project.dir(), "b", target});
        ASSERT_TRUE(p->waitForStarted());
        clients.push_back(std::move(p));
    }
    // Every client ends with an outcome: a purchase that lost to the others
    // tries again, it does not give up.
    QStringList outcomes;
    for (auto& p : clients) {
        ASSERT_TRUE(p->waitForFinished(60000));
        // The client exits with 0 for a refused purchase as well; 1 means that it threw, and its
        // error text is shown here.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The outcome is the last line, after the log's lines.
        outcomes << QString::fromUtf8(p->readAllStandardOutput().trimmed().split('\n').last());
    }
    // Which client wins differs from run to run, so the outcomes are sorted and compared with
    // lists written in alphabetical order.
    outcomes.sort();
    // Three courses fit the credit; the fourth and fifth find it spent, and
    // one of the two clients on c1 finds the account a member (or, when the
    // credit ran out first, finds it spent too).
    const QStringList ledOut = {"bought", "bought", "bought", "credit", "credit", "member"};
    const QStringList spentFirst = {"bought", "bought", "bought", "credit", "credit", "credit"};
    EXPECT_TRUE(outcomes == ledOut || outcomes == spentFirst) << outcomes.join(' ').toStdString();
    // Counted from the courses' member lists and used for the sums below, so buyer, teacher,
    // platform and ledger must all agree with the courses.
    int memberships = 0;
    for (const QString& id : courses) {
        SCOPED_TRACE(id.toStdString());
        const Tutorial t = Tutorial::fromMap(*doc("tutorials/" + id));
        EXPECT_LE(t.members.size(), 1); // no course twice
        memberships += int(t.members.size());
        // Also holds for a course nobody got: no members, and totals of 0.
        EXPECT_EQ(t.budget, 500.0 * t.members.size());
        EXPECT_EQ(t.teacherprofit, 475.0 * t.members.size());
    }
    EXPECT_EQ(memberships, 3);
    const auto buyer = doc("users/b");
    // 1500 - 3 * 500 = 0. If two clients had both started from the same credit and one write had
    // covered the other, more would be left.
    EXPECT_EQ(buyer->value("credit"), cloud::Value(1500.0 - 500.0 * memberships));
    EXPECT_GE(buyer->value("credit").toDouble(), 0.0);
    const cloud::ValueList subscriptions = buyer->value("subscriptions").toList();
    EXPECT_EQ(int(subscriptions.size()), memberships);
    // The set drops repeats, so an equal size means that each subscription is for a different
    // course.
    QSet<QString> subscribed;
    for (const cloud::Value& s : subscriptions)
        subscribed.insert(s.asMap().value("TutorialID").toString());
    EXPECT_EQ(int(subscribed.size()), memberships);
    // For three purchases: 1500 in the budget, 75 for the platform and 1425 for the teacher, where
    // 75 + 1425 is again 1500.
    EXPECT_EQ(doc("settings/tutorial")->value("budget"), cloud::Value(500.0 * memberships));
    EXPECT_EQ(doc("settings/tutorial")->value("profit"), cloud::Value(25.0 * memberships));
    EXPECT_EQ(doc("users/t1")->value("profit"), cloud::Value(475.0 * memberships));
    // Nine entries, three for each purchase: an attempt that lost and was tried again must leave
    // none behind.
    EXPECT_EQ(int(all("financial_record").size()), 3 * memberships);
}

} // namespace
