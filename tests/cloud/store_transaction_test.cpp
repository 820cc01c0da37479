/*
 * Runs read-then-write functions as store transactions, mostly while a second client of the same
 * project writes the same document in between. The shared coroutine counts its runs through a
 * pointer, so a test can assert both how often the function ran and what the document holds at the
 * end. The later tests cover the returned result, failures inside the function and the rule that
 * reads come before writes.
 */
#include "store_fixture.h"

namespace {

// The store, reference and callback are taken by value, so the coroutine frame owns them across
// suspensions. The counter is a raw pointer and must outlive the task, which holds because the
// callers block until it is done.
QCoro::Task<> incrementInTransaction(std::shared_ptr<cloud::Firestore> fs, cloud::DocumentReference ref,
                                     std::function<QCoro::Task<>()> betweenReadAndWrite, int* attempts)
{
    // Named first: GCC 12 destroys a capturing lambda twice when it is a
    // temporary of the co_await expression.
    auto bump = [ref, betweenReadAndWrite, attempts](cloud::Transaction t) -> QCoro::Task<> {
        // Counted before the first suspension, so a run that later loses to a conflict is counted
        // too.
        ++*attempts;
        const auto snap = co_await t.get(ref);
        // A missing document counts as 0, so without a conflict the first increment creates it
        // with n = 1.
        const qint64 n = snap.exists() ? snap.get(QStringLiteral("n")).asInt() : 0;
        // The other client's write lands here, after the read and before the commit, which makes
        // the value in n stale.
        co_await betweenReadAndWrite();
        t.set(ref, {{QStringLiteral("n"), n + 1}});
    };
    co_await fs->runTransaction(bump);
}

} // namespace

TEST_F(StoreTest, TransactionRetriesWhenAnotherClientWroteWhatItRead)
{
    auto other = project.openStore(); // a second client of the same project
    set("c/counter", {{QStringLiteral("n"), 10}});
    int attempts = 0;
    bool interfered = false;
    // Interferes with the first run only: that run reads 10, the other client raises the field to
    // 15, and the second run reads 15 and writes 16.
    auto interfere = [&]() -> QCoro::Task<> {
        if (!interfered) {
            interfered = true;
            const ValueMap data{{QStringLiteral("n"), FieldValue::increment(5)}};
            co_await other->doc(QStringLiteral("c/counter")).update(data);
        }
    };
    cloud::blockingWait(incrementInTransaction(store, store->doc("c/counter"), interfere, &attempts));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(get("c/counter").get(QStringLiteral("n")), Value(16)); // neither write is lost
}

TEST_F(StoreTest, TransactionSeesACreationAsAConflict)
{
    auto other = project.openStore();
    int attempts = 0;
    bool interfered = false;
    auto interfere = [&]() -> QCoro::Task<> {
        if (!interfered) {
            interfered = true;
            const ValueMap data{{QStringLiteral("n"), 100}};
            co_await other->doc(QStringLiteral("c/new")).set(data);
        }
    };
    // The first run finds no document and would write 1. The other client creates it with 100
    // meanwhile, so the second run reads 100 and writes 101.
    cloud::blockingWait(incrementInTransaction(store, store->doc("c/new"), interfere, &attempts));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(get("c/new").get(QStringLiteral("n")), Value(101));
}

TEST_F(StoreTest, TransactionGivesUpAfterFiveAttempts)
{
    auto other = project.openStore();
    set("c/hot", {{QStringLiteral("n"), 0}});
    int attempts = 0;
    // Has no flag, unlike the tests above: each run meets a fresh write, so none can commit. Five
    // runs leave five increments of 1.
    auto alwaysInterfere = [&]() -> QCoro::Task<> {
        const ValueMap data{{QStringLiteral("n"), FieldValue::increment(1)}};
        co_await other->doc(QStringLiteral("c/hot")).update(data);
    };
    try {
        cloud::blockingWait(incrementInTransaction(store, store->doc("c/hot"), alwaysInterfere, &attempts));
        FAIL();
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.code(), "aborted");
    }
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(get("c/hot").get(QStringLiteral("n")), Value(5)); // only the other client's writes
}

TEST_F(StoreTest, TransactionReturnsItsResultAndWritesAtomically)
{
    set("a/1", {{QStringLiteral("v"), 1}});
    const auto ref1 = store->doc("a/1"), ref2 = store->doc("a/2");
    // The first snapshot keeps the value read before the update, 1, and a/2 does not exist yet, so
    // the result is 1 + 0 even though the commit stores 2 and 3.
    const qint64 sum = cloud::blockingWait(store->runTransaction([ref1, ref2](cloud::Transaction t) -> QCoro::Task<qint64> {
        const auto a = co_await t.get(ref1);
        const auto b = co_await t.get(ref2);
        t.update(ref1, {{QStringLiteral("v"), 2}}).set(ref2, {{QStringLiteral("v"), 3}});
        co_return a.get(QStringLiteral("v")).asInt() + (b.exists() ? 1 : 0);
    }));
    EXPECT_EQ(sum, 1);
    EXPECT_EQ(get("a/1").get(QStringLiteral("v")), Value(2));
    EXPECT_EQ(get("a/2").get(QStringLiteral("v")), Value(3));

    // A failure inside the function writes nothing and is not retried.
    int attempts = 0;
    // Throws after the update was queued, so finding v still at 2 shows that queued writes are
    // dropped. The exception reaches the caller with its own type.
    auto failing = [ref1, &attempts](cloud::Transaction t) -> QCoro::Task<> {
        ++attempts;
        co_await t.get(ref1);
        t.update(ref1, {{QStringLiteral("v"), 99}});
        throw std::runtime_error("stop");
    };
    EXPECT_THROW(cloud::blockingWait(store->runTransaction(failing)), std::runtime_error);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(get("a/1").get(QStringLiteral("v")), Value(2));

    // An update of a missing document fails the whole transaction.
    EXPECT_EQ(failureOf([&] {
                  cloud::blockingWait(store->runTransaction([ref1](cloud::Transaction t) -> QCoro::Task<> {
                      co_await t.get(ref1);
                      t.set(ref1, {{QStringLiteral("v"), 50}}).update(ref1.parent().doc(QStringLiteral("missing")), {{QStringLiteral("v"), 1}});
                  }));
              }),
              "not-found");
    EXPECT_EQ(get("a/1").get(QStringLiteral("v")), Value(2));
}

TEST_F(StoreTest, TransactionReadsComeBeforeWrites)
{
    const auto ref = store->doc("a/1");
    EXPECT_EQ(failureOf([&] {
                  cloud::blockingWait(store->runTransaction([ref](cloud::Transaction t) -> QCoro::Task<> {
                      // The write is queued before the read on purpose. The refusal also discards
                      // that write, so a/1 stays missing.
                      t.set(ref, {{QStringLiteral("v"), 1}});
                      co_await t.get(ref);
                  }));
              }),
              "invalid-argument");
    EXPECT_FALSE(get("a/1").exists());
}
