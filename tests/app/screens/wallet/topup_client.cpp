// topup_client PROJECT UID TAG COUNT: files COUNT top-up requests for UID
// through its own store and file-store connections, as planned for client
// TAG, and prints one line "<payments id>\t<request number>" per request.
#include "topup_plan.h"

#include "cloud/core/wait.h"
#include "cloud/firestore/local/local_firestore.h"
#include "cloud/storage/local/local_storage.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const int tag = args[3].toInt();
    const int count = args[4].toInt();
    try {
        auto store = cloud::local::LocalFirestore::open(args[1]);
        auto files = cloud::local::LocalStorage::open(args[1]);
        for (int i = 0; i < count; ++i) {
            QCoro::Task<topup::Filed> filing = topup::fileRequest(store, files, args[2], wallettest::plannedRequest(tag, i));
            const topup::Filed filed = cloud::blockingWait(std::move(filing));
            std::printf("%s\t%d\n", qPrintable(filed.paymentId), i);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
