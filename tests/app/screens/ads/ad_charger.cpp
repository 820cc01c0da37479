// ad_charger PROJECT UID AD_ID PLACEMENT IMPRESSIONS CLICKS
// Opens the project with its own store connection, makes an advertising
// manager for the viewer UID and records the impressions and clicks on one
// placement of one campaign, all started at once. Exits 0 when every charge
// went through, 1 when one failed (its text on standard error), 2 on bad
// arguments.
#include "cloud/core/wait.h"
#include "cloud/firestore/local/local_firestore.h"
#include "common/spawn.h"
#include "resources/ad_manager.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <vector>

namespace {

QCoro::Task<> recordAll(std::shared_ptr<AdManager> manager, QString adId, QString placement, int impressions,
                        int clicks, int* failures)
{
    std::vector<QCoro::Task<>> charges;
    auto guarded = [](QCoro::Task<> charge, int* failed) -> QCoro::Task<> {
        try {
            co_await std::move(charge);
        } catch (...) {
            ++*failed;
            std::fprintf(stderr, "%s\n", qPrintable(velnor::currentExceptionText()));
        }
    };
    for (int i = 0; i < std::max(impressions, clicks); ++i) {
        if (i < impressions)
            charges.push_back(guarded(manager->trackImpression(adId, placement, i == 0), failures));
        if (i < clicks)
            charges.push_back(guarded(manager->trackClick(adId, placement), failures));
    }
    for (QCoro::Task<>& charge : charges)
        co_await std::move(charge);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    int failures = 0;
    try {
        auto store = cloud::local::LocalFirestore::open(args[1]);
        auto manager = AdManager::create(store, args[2]);
        cloud::blockingWait(recordAll(manager, args[3], args[4], args[5].toInt(), args[6].toInt(), &failures));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
