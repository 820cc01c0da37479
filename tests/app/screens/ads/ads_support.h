#pragma once
// Helpers shared by the advertising tests: campaign documents as typed JSON
// for the back-office importer, and a placement entry builder.
#include "cloud/firestore/firestore.h"
#include "forwarding_store.h"

#include <QByteArray>
#include <QCoro/QCoroTimer>
#include <QString>

#include <chrono>

namespace ads_testing {

// A placement entry; `extra` is added inside the braces (", \"CPM\": 250").
inline QByteArray entry(const char* name, const QByteArray& extra = {})
{
    return QByteArray(R"({"Name of placement": ")") + name + R"(", "Number of impressions": 0,
        "Number of clicks": 0, "current cost for this placement": 0)" + extra + "}";
}

// advertising/{id}: active, verified, funded, for every province unless the
// fields say otherwise (`fields` goes first, so it may repeat a key only when
// it is not one of the defaults).
inline QByteArray campaign(const char* id, const QByteArray& placements, const QByteArray& fields = {})
{
    QByteArray body = fields;
    if (!body.contains("\"active\""))
        body += R"("active": true, )";
    if (!body.contains("\"verified\""))
        body += R"("verified": true, )";
    if (!body.contains("\"Budget\""))
        body += R"("Budget": 100, )";
    if (!body.contains("\"wilaya\"") && !body.contains("no-wilaya"))
        body += R"("wilaya": "ALL", )";
    body.replace("\"no-wilaya\": true, ", "");
    return QByteArray("\"advertising/") + id + "\": {" + body + R"("Advertiser Name": "Maker )" + id
           + R"(", "Placement": )" + placements + "}";
}

inline QByteArray views(const char* id, const char* uid, int count)
{
    return QByteArray("\"advertising/") + id + "/UserViews/" + uid + "\": {\"viewCount\": " + QByteArray::number(count)
           + "}";
}

inline QByteArray documents(const QList<QByteArray>& docs)
{
    QByteArray out = "{\"documents\": {";
    for (qsizetype i = 0; i < docs.size(); ++i)
        out += (i ? ", " : "") + docs[i];
    return out + "}}";
}

// A store whose reads answer only after a pause, as a remote store does, so
// that work started one after the other overlaps. Writes go through at once.
class DelayedStore : public testing_support::ForwardingFirestore {
public:
    DelayedStore(std::shared_ptr<cloud::Firestore> inner, std::chrono::milliseconds delay)
        : ForwardingFirestore(std::move(inner)), m_delay(delay)
    {
    }
    int queries = 0;

    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        auto keep = m_inner;
        co_await QCoro::sleepFor(m_delay);
        co_return co_await keep->getDocument(path, transactionId);
    }
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec querySpec) override
    {
        auto keep = m_inner;
        ++queries;
        co_await QCoro::sleepFor(m_delay);
        co_return co_await keep->runQuery(querySpec);
    }

private:
    std::chrono::milliseconds m_delay;
};

} // namespace ads_testing
