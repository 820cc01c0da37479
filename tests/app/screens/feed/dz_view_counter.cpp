// dz_view_counter PROJECT POST_ID UID...
// Opens the project with its own store connection and counts each UID as a
// viewer of the post, one after another. Exits 0 when every count went
// through (counted or rightly skipped), 1 when one failed, 2 on bad arguments.
#include "cloud/core/wait.h"
#include "cloud/firestore/local/local_firestore.h"
#include "common/spawn.h"
#include "services/dz_feed_data.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    try {
        auto store = cloud::local::LocalFirestore::open(args[1]);
        for (int i = 3; i < args.size(); ++i)
            cloud::blockingWait(dz_feed::countView(store, args[2], args[i]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
