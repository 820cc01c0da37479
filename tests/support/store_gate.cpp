/*
 * Puts a store in front of the default app's own that makes each overridden operation pass a
 * StoreGate first. A call waits in passGate, then either throws the set failure or goes on to the
 * inner store. The gate must outlive neither the store nor its calls, since the store holds it
 * through a QPointer.
 */
#include "store_gate.h"

#include "forwarding_store.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace testing_support {
namespace {

class GatedFirestore : public ForwardingFirestore {
public:
    GatedFirestore(std::shared_ptr<cloud::Firestore> inner, StoreGate* gate)
        : ForwardingFirestore(std::move(inner)), m_gate(gate)
    {
    }

    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        // Copied into the coroutine frame before the first suspension, so the inner store stays
        // alive even if this wrapper is destroyed during the wait.
        auto inner = m_inner;
        co_await passGate(QStringLiteral("read"));
        co_return co_await inner->getDocument(std::move(path), std::move(transactionId));
    }
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec querySpec) override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("query"));
        co_return co_await inner->runQuery(std::move(querySpec));
    }
    QCoro::Task<qint64> runCount(cloud::QuerySpec querySpec) override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("count"));
        co_return co_await inner->runCount(std::move(querySpec));
    }
    QCoro::Task<> commit(QList<cloud::Write> writes, QString transactionId) override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("write"));
        co_await inner->commit(std::move(writes), std::move(transactionId));
    }

private:
    QCoro::Task<> passGate(QString kind)
    {
        QPointer<StoreGate> gate(m_gate);
        // With the gate gone, the operation goes straight through.
        if (gate)
            co_await gate->pass(std::move(kind));
    }

    QPointer<StoreGate> m_gate;
};

} // namespace

StoreGate::StoreGate() : m_previous(cloud::defaultApp())
{
    auto gated = std::make_shared<GatedFirestore>(m_previous->firestore(), this);
    cloud::setDefaultApp(
        std::make_shared<cloud::App>(m_previous->settings(), gated, m_previous->auth(), m_previous->storage()));
}

StoreGate::~StoreGate()
{
    // Held operations are released before the previous app returns.
    open();
    cloud::setDefaultApp(m_previous);
}

QCoro::Task<> StoreGate::pass(QString kind)
{
    QCoro::Task<bool> waiting = waitWhileClosed();
    if (!co_await std::move(waiting))
        co_return;
    // Checked after the wait, so a failure set while the gate is closed also hits operations
    // already waiting. Failed ones are not recorded.
    if (m_failure)
        throw *m_failure;
    record(kind);
}

} // namespace testing_support
