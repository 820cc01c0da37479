#pragma once
// A store connection that hands every operation to another one after a few
// turns of the event loop, chosen by a seeded generator. Several clients on
// their own connections of one project, each behind one of these, interleave
// their reads, queries and commits as separate processes would, and the same
// seed gives the same interleaving. A transaction's pause before its next
// attempt is seeded too and runs on the active clock (toolkit/clock.h): with
// a fake clock it is one more timer the test moves through, in time order,
// not a wait on real time while the fake clock jumps ahead.
#include "cloud/firestore/firestore.h"
#include "toolkit/clock.h"
#include "toolkit/timer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRandomGenerator>

#include <algorithm>
#include <coroutine>
#include <optional>

namespace testing_support {

class JitterStore : public cloud::Firestore {
public:
    JitterStore(std::shared_ptr<cloud::Firestore> inner, quint32 seed, int* inFlight)
        : m_inner(std::move(inner)), m_random(seed), m_inFlight(inFlight)
    {
    }

    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString transactionId) override
    {
        Busy busy(m_inFlight);
        co_await turns();
        co_return co_await m_inner->getDocument(path, transactionId);
    }
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec querySpec) override
    {
        Busy busy(m_inFlight);
        co_await turns();
        co_return co_await m_inner->runQuery(querySpec);
    }
    QCoro::Task<qint64> runCount(cloud::QuerySpec querySpec) override
    {
        Busy busy(m_inFlight);
        co_await turns();
        co_return co_await m_inner->runCount(querySpec);
    }
    QCoro::Task<> commit(QList<cloud::Write> writes, QString transactionId) override
    {
        Busy busy(m_inFlight);
        co_await turns();
        if (m_failCommits > 0) {
            --m_failCommits;
            throw cloud::Error(QStringLiteral("unavailable"), QStringLiteral("The service is unavailable."));
        }
        co_await m_inner->commit(writes, transactionId);
    }
    // The next `n` commits fail as an unreachable service would.
    void failNextCommits(int n) { m_failCommits = n; }
    QCoro::Task<QString> beginTransaction() override
    {
        Busy busy(m_inFlight);
        co_await turns();
        co_return co_await m_inner->beginTransaction();
    }
    void rollback(const QString& transactionId) override { m_inner->rollback(transactionId); }
    QCoro::Task<> retryPause(int attempt) override
    {
        // On the system clock the pause ends by itself, so it is work in flight like the turns: a test that
        // waits for the connections to go quiet also waits for the next attempt, instead of ending with a
        // transaction still to resume. On a fake clock it is a timer the test moves through.
        std::optional<Busy> busy;
        if (!toolkit::activeClock())
            busy.emplace(m_inFlight);
        // The same bounds as the store's own pause: up to 20 ms, doubling with each attempt.
        const int cap = 20 << std::min(attempt - 1, 4);
        co_await Pause{int(m_random.bounded(cap + 1))};
    }
    cloud::ListenerRegistration listenDocument(QString path, QObject* context, cloud::DocumentCallback onNext,
                                               cloud::ErrorCallback onError) override
    {
        return m_inner->listenDocument(path, context, std::move(onNext), std::move(onError));
    }
    cloud::ListenerRegistration listenQuery(cloud::QuerySpec querySpec, QObject* context,
                                            cloud::QueryCallback onNext, cloud::ErrorCallback onError) override
    {
        return m_inner->listenQuery(querySpec, context, std::move(onNext), std::move(onError));
    }

private:
    struct Busy {
        explicit Busy(int* n) : n(n) { ++*n; }
        ~Busy() { --*n; }
        int* n;
    };
    // Resumes the awaiting coroutine from the event loop.
    struct Turn {
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
        void await_resume() const {}
    };
    // Resumes the awaiting coroutine once `ms` have gone by on the active clock.
    struct Pause {
        int ms;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            toolkit::Timer::singleShot(ms, QCoreApplication::instance(), [h] { h.resume(); });
        }
        void await_resume() const {}
    };
    QCoro::Task<> turns()
    {
        const int n = int(m_random.bounded(4));
        for (int i = 0; i < n; ++i)
            co_await Turn{};
    }

    std::shared_ptr<cloud::Firestore> m_inner;
    QRandomGenerator m_random;
    int* m_inFlight;
    int m_failCommits = 0;
};

} // namespace testing_support
