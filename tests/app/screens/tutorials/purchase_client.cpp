// purchase_client PROJECT UID COURSE_ID: buys the course for UID (catalogue
// variant) through its own store connection and prints the outcome:
// "bought", "member", "credit" or "changed". A failure prints its text on standard
// error and exits with 1.
#include "cloud/core/wait.h"
#include "cloud/firestore/local/local_firestore.h"
#include "resources/course_purchase.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    try {
        std::shared_ptr<cloud::Firestore> store = cloud::local::LocalFirestore::open(args[1]);
        const Tutorial course =
            Tutorial::fromMap(cloud::blockingWait(store->doc(QStringLiteral("tutorials/") + args[3]).get()).data());
        QCoro::Task<course_purchase::Result> buying =
            course_purchase::subscribe(store, args[2], course, course_purchase::Variant::Catalogue);
        const course_purchase::Outcome outcome = cloud::blockingWait(std::move(buying)).outcome;
        const char* text = outcome == course_purchase::Outcome::Bought          ? "bought"
            : outcome == course_purchase::Outcome::AlreadyMember               ? "member"
            : outcome == course_purchase::Outcome::NotEnoughCredit             ? "credit"
                                                                                : "changed";
        std::printf("%s\n", text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
