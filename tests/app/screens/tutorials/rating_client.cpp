// rating_client PROJECT UID COURSE_ID STARS: sends UID's stars for the course
// through its own store connection. A failure prints its text on standard
// error and exits with 1.
#include "cloud/core/text_format.h"
#include "cloud/core/wait.h"
#include "cloud/firestore/local/local_firestore.h"
#include "resources/course_rating.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    try {
        std::shared_ptr<cloud::Firestore> store = cloud::local::LocalFirestore::open(args[1]);
        QCoro::Task<> rating = course_rating::submit(store, args[3], QStringLiteral("t1"), args[2], args[4].toDouble(),
                                                     cloud::isoLocalTextShort(cloud::nowMicros()));
        cloud::blockingWait(std::move(rating));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
