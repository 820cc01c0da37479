/*
 * Numbers each page read and, by that number, holds it, fails it or passes it to the store.
 */
#include "page_reads_support.h"

#include "cloud/core/error.h"

#include <QCoro/QCoroSignal>

namespace posts_test {

QCoro::Task<cloud::QuerySnapshot> Reads::read(cloud::Query query)
{
    // Kept in a local because later reads raise calls while this one waits.
    const int call = ++calls;
    if (held.contains(call))
        co_await qCoro(&gate, &Gate::released);
    if (failing.contains(call))
        throw cloud::Error(QStringLiteral("unavailable"), QStringLiteral("The store is offline."),
                           QStringLiteral("firestore"));
    QCoro::Task<cloud::QuerySnapshot> page = query.get();
    co_return co_await std::move(page);
}

} // namespace posts_test
