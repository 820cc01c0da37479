// backoffice_accept PROJECT COUNT: accepts COUNT pending top-up requests as
// they arrive, one transaction each: the request becomes "accepted" and its
// whole amount is added to the user's credit (an integer credit stays an
// integer). Prints "<payments id>" per acceptance; gives up after a minute.
#include "cloud/core/wait.h"
#include "cloud/firestore/firestore.h"
#include "cloud/firestore/local/local_firestore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cstdio>

namespace {

// Whether this call accepted the request (another may have been first).
QCoro::Task<bool> accept(cloud::Transaction txn, cloud::DocumentReference payment)
{
    // The request is read again inside the transaction because the query's snapshot may be stale:
    // another client can have accepted it since.
    const cloud::DocumentSnapshot p = co_await txn.get(payment);
    if (p.data().value(QStringLiteral("status")).toString() != QLatin1String("pending"))
        co_return false;
    const cloud::DocumentReference user =
        payment.firestore()->doc(QStringLiteral("users/") + p.data().value(QStringLiteral("uid")).toString());
    // Both reads come before the first update, as Firestore transactions require.
    const cloud::DocumentSnapshot u = co_await txn.get(user);
    // Stays false for text such as "12.5" or an empty string. The throw then comes before either
    // update, so neither document changes.
    bool whole = false;
    const qint64 amount = p.data().value(QStringLiteral("total_price")).toString().toLongLong(&whole);
    if (!whole)
        throw std::runtime_error("amount is not whole");
    // A missing credit counts as integer 0, so accepting 1500 stores the integer 1500; a credit of
    // 20.5 becomes the real 1520.5.
    const cloud::Value credit = u.data().value(QStringLiteral("credit"), cloud::Value(0));
    const cloud::Value raised = credit.isInteger() ? cloud::Value(credit.asInt() + amount)
                                                   : cloud::Value(credit.asDouble() + double(amount));
    txn.update(payment, {{QStringLiteral("status"), QStringLiteral("accepted")}});
    txn.update(user, {{QStringLiteral("credit"), raised}});
    co_return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const int wanted = args[2].toInt();
    try {
        std::shared_ptr<cloud::Firestore> store = cloud::local::LocalFirestore::open(args[1]);
        // Accepted requests drop out of this query, so fetching it again brings up the next ones,
        // at most four per pass.
        const cloud::Query pending = store->collection(QStringLiteral("payments"))
                                         .where(QStringLiteral("status"), QStringLiteral("=="), QStringLiteral("pending"))
                                         .limit(4);
        QDeadlineTimer deadline(60000);
        int accepted = 0;
        while (accepted < wanted) {
            if (deadline.hasExpired())
                return 3;
            const cloud::QuerySnapshot found = cloud::blockingWait(pending.get());
            if (found.isEmpty())
                QThread::msleep(2);
            for (const cloud::DocumentSnapshot& doc : found.docs()) {
                // The last pass may find more than is needed: with COUNT 5, the second pass
                // accepts one request and leaves the others pending.
                if (accepted == wanted)
                    break;
                const cloud::DocumentReference ref = doc.reference();
                // Captures ref by value, since a transaction body can be run again after a
                // conflict.
                auto step = [ref](cloud::Transaction txn) { return accept(txn, ref); };
                if (cloud::blockingWait(store->runTransaction(step))) {
                    ++accepted;
                    std::printf("%s\n", qPrintable(doc.id()));
                    // Output to a pipe is block-buffered, so without the flush a waiting reader
                    // would not see the id until exit.
                    std::fflush(stdout);
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
