// Several processes, each with its own store connection and its own manager,
// charge one campaign at once; the sums must come out exact.
#include "cloud/core/value.h"
#include "cloud/firestore/firestore.h"
#include "temp_project.h"
#include "wait_for.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "test_paths.h"

namespace {

// Starts several ad_charger programs against one temporary project and checks that no charge is
// lost or counted twice. The parameter sets how many processes run and what budget campaign c1
// starts with. A snapshot listener gathers each budget it is told of while the children write.
// Once they have all ended, the test reads the campaign and the view records back from the store
// and compares them with sums worked out from the prices.
struct ChargeCase {
    const char* name;
    // Must be even: children 2v and 2v + 1 share viewer v, and the expected sums use processes / 2
    // viewers.
    int processes;
    double budget;
};

void PrintTo(const ChargeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Prices every binary real holds exactly, so sums compare with ==.
constexpr double kCpm = 250, kCpu = 2, kCpc = 1.5;
constexpr int kPerProcess = 5; // impressions and clicks recorded by each process

class ChargingProcesses : public ::testing::TestWithParam<ChargeCase> {};

QByteArray campaignJson(double budget)
{
    // The prices here must equal kCpm, kCpu and kCpc, because the expected sums are computed from
    // those constants and not from this text.
    const QByteArray entry = R"({"Name of placement": "%1", "ImageURL": "", "Link": "", "CPM": 250, "CPU": 2,
        "CPC": 1.5, "Number of impressions": 0, "Number of clicks": 0, "current cost for this placement": 0})";
    return R"({"documents": {"advertising/c1": {"active": true, "verified": true, "wilaya": "ALL",
        "Budget": )" + QByteArray::number(budget, 'f', 1) + R"(, "Placement": [)"
           + QByteArray(entry).replace("%1", "square") + ", " + QByteArray(entry).replace("%1", "webbanner")
           + "]}}}";
}

TEST_P(ChargingProcesses, SumsAreExact)
{
    const ChargeCase c = GetParam();
    testing_support::TempProject project;
    project.load(campaignJson(c.budget));
    auto store = project.openStore();

    // Every snapshot another client's write brings must keep the budget at 0 or above.
    std::vector<double> budgetsSeen;
    // The listener writes into budgetsSeen by reference; the list is declared first, so it is
    // destroyed after both this context and the registration.
    QObject context;
    auto registration = store->doc(QStringLiteral("advertising/c1"))
                            .snapshots(&context, [&](const cloud::DocumentSnapshot& snap) {
                                // The fallback of -1 lies below the bound checked at the end, so a
                                // snapshot without a numeric budget fails the test.
                                budgetsSeen.push_back(snap.data().value(QStringLiteral("Budget")).toDouble(-1));
                            });

    // Two processes per viewer, one on each placement: both may record the
    // viewer's first view at the same moment.
    const int viewers = c.processes / 2;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < c.processes; ++i) {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The arguments follow the order ad_charger reads them. With four processes, children 0
        // and 1 are viewer0 on webbanner and square, children 2 and 3 are viewer1.
        child->start(velnor::test::besideProgram(AD_CHARGER),
                     {project.dir(), QStringLiteral("viewer%1").arg(i / 2), QStringLiteral("c1"),
                      i % 2 ? QStringLiteral("square") : QStringLiteral("webbanner"),
                      QString::number(kPerProcess), QString::number(kPerProcess)});
        children.push_back(std::move(child));
    }
    // Waiting begins only after every child has been launched, so that their charges overlap.
    for (auto& child : children)
        ASSERT_TRUE(child->waitForStarted(10000));
    ASSERT_TRUE(WaitFor(
        [&] {
            for (auto& child : children)
                if (child->state() != QProcess::NotRunning)
                    return false;
            return true;
        },
        90000));
    for (auto& child : children) {
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        // The charger exits 1 if any charge threw, so running out of budget must not make a charge
        // fail.
        EXPECT_EQ(child->exitCode(), 0) << "a charge failed";
    }
    WaitFor([] { return false; }, 300); // let the last changes reach the listener

    const cloud::ValueMap campaign = store->readDocument(QStringLiteral("advertising/c1")).data();
    const cloud::ValueList placements = campaign.value(QStringLiteral("Placement")).asList();
    ASSERT_EQ(placements.size(), 2);
    double costs = 0;
    for (const cloud::Value& entry : placements) {
        const cloud::ValueMap& e = entry.asMap();
        SCOPED_TRACE(e.value(QStringLiteral("Name of placement")).toString().toStdString());
        // Holds for both budgets: views and clicks are still counted in full after the money is
        // gone.
        EXPECT_EQ(e.value(QStringLiteral("Number of impressions")), cloud::Value(qint64(viewers * kPerProcess)));
        EXPECT_EQ(e.value(QStringLiteral("Number of clicks")), cloud::Value(qint64(viewers * kPerProcess)));
        EXPECT_TRUE(e.value(QStringLiteral("current cost for this placement")).isReal());
        costs += e.value(QStringLiteral("current cost for this placement")).toDouble();
    }

    const int impressions = c.processes * kPerProcess;
    // Two processes give 1 viewer and 10 impressions and clicks: 2 + 2.5 + 15 = 19.5, leaving
    // 980.5 of 1000 but exhausting 10.
    const double priced = viewers * kCpu + impressions * kCpm / 1000 + impressions * kCpc;
    const cloud::Value budget = campaign.value(QStringLiteral("Budget"));
    if (priced <= c.budget) {
        EXPECT_EQ(costs, priced);
        EXPECT_TRUE(budget.isReal()) << cloud::debugString(budget).toStdString();
        EXPECT_EQ(budget.toDouble(), c.budget - priced);
    } else {
        EXPECT_EQ(budget, cloud::Value(qint64(0))) << "an exhausted budget is the integer 0";
        EXPECT_EQ(costs, c.budget);
    }
    // Whatever left the budget must appear as a placement's cost, in both branches.
    EXPECT_EQ(costs + budget.toDouble(), c.budget);

    for (int v = 0; v < viewers; ++v) {
        const cloud::DocumentSnapshot record =
            store->readDocument(QStringLiteral("advertising/c1/UserViews/viewer%1").arg(v));
        // One record covers both placements, hence 5 views from each of the viewer's two
        // processes.
        EXPECT_EQ(record.data().value(QStringLiteral("viewCount")), cloud::Value(qint64(2 * kPerProcess)))
            << "viewer " << v;
    }

    // Without this the loop below would pass even if the listener had never run.
    EXPECT_FALSE(budgetsSeen.empty());
    for (double seen : budgetsSeen)
        EXPECT_GE(seen, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ChargingProcesses,
                         ::testing::Values(ChargeCase{"two_lasting", 2, 1000}, ChargeCase{"four_lasting", 4, 1000},
                                           ChargeCase{"eight_lasting", 8, 1000},
                                           ChargeCase{"two_running_out", 2, 10},
                                           ChargeCase{"four_running_out", 4, 10},
                                           ChargeCase{"eight_running_out", 8, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
