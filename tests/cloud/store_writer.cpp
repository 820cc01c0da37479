// store_writer PROJECT DOC_PATH KEY TEXT: sets DOC_PATH to {KEY: TEXT} and exits.
#include "cloud/firestore/local/local_firestore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    try {
        auto store = cloud::local::LocalFirestore::open(args[1]);
        store->commitNow({cloud::Write{cloud::Write::Kind::Set, args[2], {{args[3], args[4]}}, false}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
