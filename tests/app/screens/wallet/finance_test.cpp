// The ledger writer: the stored form of an entry, its id, and what a refused
// write leaves behind.
#include "refusing_store.h"
#include "temp_project.h"

#include "cloud/core/text_format.h"
#include "cloud/core/wait.h"
#include "common/log.h"
#include "resources/finance.h"

#include <QDateTime>
#include <cmath>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Gives each test its own project and store. The members are built in this order and destroyed in
// reverse, so the store is opened from a live project and released before it. The log capture
// spans the whole test body.
class Ledger : public ::testing::Test {
protected:
    testing_support::TempProject project;
    std::shared_ptr<cloud::Firestore> store = project.openStore();
    velnor::LogCapture log;

    // A valid entry that tests adjust field by field. Both credits are 0 because a recharge
    // request does not itself change the credit. The designated initializers must follow the order
    // in which the struct declares its fields.
    static FinancialRecord sample()
    {
        const FinancialRecord record{
            .description = QStringLiteral("The user requested a credit recharge."),
            .destinationID = QStringLiteral("PLATFORM"),
            .fileId = QStringLiteral("file:///receipt.jpg"),
            .operationType = QStringLiteral("REQUEST A CREDIT RECHARGE"),
            .relatedEntityId = QString(),
            .amount = 1500,
            .initialCredit = 0,
            .newCredit = 0,
            .sourceID = QStringLiteral("u1"),
            .timestamp = cloud::nowMicros(),
            .userId = QStringLiteral("u1"),
            .userRole = QStringLiteral("STUDENT"),
        };
        return record;
    }

    // Reads through the plain store even when the writer under test was given a refusing one, so
    // it shows what was really kept.
    QList<cloud::DocumentSnapshot> entries()
    {
        return cloud::blockingWait(store->collection(QStringLiteral("financial_record")).get()).docs();
    }
};

// Microseconds since the epoch of a local date-time.
qint64 localMicros(int y, int mo, int d, int h, int mi, int s, int ms, int us)
{
    // Without a zone argument QDateTime means local time. QTime stops at milliseconds, so the
    // microseconds are added afterwards: 120 ms and 5 µs end in 120005.
    const QDateTime t(QDate(y, mo, d), QTime(h, mi, s, ms));
    return t.toMSecsSinceEpoch() * 1000 + us;
}

TEST_F(Ledger, StoresFifteenKeysInOrderWithRealAmountsAndConstants)
{
    // The writer stores the three amounts as given and does not check that they add up: the last
    // case takes 1e6 from 2000 and claims 1000. Negative credits are kept too.
    const struct {
        double amount, before, after;
    } cases[] = {{1500, 0, 0}, {0, 1499.75, 1499.75}, {500.5, -20.5, -521}, {1e6, 2000, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        FinancialRecord record = sample();
        record.amount = c.amount;
        record.initialCredit = c.before;
        record.newCredit = c.after;
        const FinanceManagement finance(store);
        QCoro::Task<> saving = finance.saveFinancialRecord(record);
        cloud::blockingWait(std::move(saving));
    }
    const auto docs = entries();
    ASSERT_EQ(docs.size(), 4);
    const QStringList order = {"idRecord", "timestamp", "userId", "userRole", "country", "initialCredit",
                               "operationType", "amount", "currency", "newCredit", "description",
                               "relatedEntityId", "fileId", "sourceID", "destinationID"};
    for (const auto& doc : docs) {
        const cloud::ValueMap& d = doc.data();
        // Compared as lists, so a key in the wrong place fails just like a missing or an extra
        // one.
        EXPECT_EQ(d.keys(), order);
        // Whole amounts such as 0 and 1500 must be stored as reals too, never as integers.
        for (const char* key : {"amount", "initialCredit", "newCredit"})
            EXPECT_TRUE(d.value(key).isReal()) << key << " " << cloud::debugString(d.value(key)).toStdString();
        EXPECT_EQ(d.value("country"), cloud::Value("DZ"));
        EXPECT_EQ(d.value("currency"), cloud::Value("DZD"));
        EXPECT_EQ(d.value("relatedEntityId"), cloud::Value(""));
        EXPECT_EQ(d.value("userRole"), cloud::Value("STUDENT"));
        EXPECT_EQ(d.value("operationType"), cloud::Value("REQUEST A CREDIT RECHARGE"));
        EXPECT_EQ(d.value("fileId"), cloud::Value("file:///receipt.jpg"));
    }
    QList<double> amounts;
    for (const auto& doc : docs)
        amounts << doc.data().value("amount").asDouble();
    // The ids are random, so the order in which the documents come back says nothing about the
    // order of writing; sorting makes the comparison stable.
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, (QList<double>{0, 500.5, 1500, 1e6}));
}

TEST_F(Ledger, TimeIsLocalWithThreeOrSixFractionDigitsAndNoZone)
{
    // The fraction has three digits when there are no microseconds beyond the millisecond and six
    // otherwise: 120 ms gives ".120", 120 ms and 5 µs give ".120005", and 100 µs alone give
    // ".000100". A time on the full second keeps its ".000".
    const struct {
        qint64 micros;
        const char* text;
    } cases[] = {
        {localMicros(2025, 1, 5, 14, 7, 9, 120, 0), "2025-01-05T14:07:09.120"},
        {localMicros(2025, 1, 5, 14, 7, 9, 120, 5), "2025-01-05T14:07:09.120005"},
        {localMicros(2025, 1, 5, 0, 0, 0, 0, 0), "2025-01-05T00:00:00.000"},
        {localMicros(2024, 12, 31, 23, 59, 59, 999, 999), "2024-12-31T23:59:59.999999"},
        {localMicros(2025, 6, 1, 8, 30, 0, 0, 100), "2025-06-01T08:30:00.000100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FinancialRecord record = sample();
        record.timestamp = c.micros;
        // Puts the last twelve decimal digits of the time, padded with zeros, into the final group
        // of a UUID. Each case thus gets a document of its own in the shared store.
        const QString id = QStringLiteral("00000000-0000-4000-8000-%1").arg(c.micros % 1000000000000LL, 12, 10,
                                                                           QLatin1Char('0'));
        // The second argument replaces the writer's id source, so the test can fetch the entry by
        // a known id.
        const FinanceManagement finance(store, [id] { return id; });
        QCoro::Task<> saving = finance.saveFinancialRecord(record);
        cloud::blockingWait(std::move(saving));
        const auto snap = cloud::blockingWait(store->doc("financial_record/" + id).get());
        ASSERT_TRUE(snap.exists());
        EXPECT_EQ(snap.data().value("timestamp"), cloud::Value(c.text));
    }
}

TEST_F(Ledger, IdsAreFreshVersionFourUuidsEqualToTheDocumentId)
{
    // Two entries of one instant from one writer are both kept.
    const FinancialRecord record = sample();
    const FinanceManagement finance(store);
    for (int i = 0; i < 2; ++i) {
        QCoro::Task<> saving = finance.saveFinancialRecord(record);
        cloud::blockingWait(std::move(saving));
    }
    const auto docs = entries();
    ASSERT_EQ(docs.size(), 2);
    // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the
    // variant. Hex digits are lower case.
    const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (const auto& doc : docs) {
        EXPECT_TRUE(v4.match(doc.id()).hasMatch()) << doc.id().toStdString();
        EXPECT_EQ(doc.data().value("idRecord"), cloud::Value(doc.id()));
        EXPECT_TRUE(log.contains("Financial record saved successfully with ID: " + doc.id()));
    }
    EXPECT_NE(docs[0].id(), docs[1].id());
    EXPECT_EQ(docs[0].data().value("timestamp"), docs[1].data().value("timestamp"));
}

TEST_F(Ledger, RefusedWriteIsLoggedPassedOnAndLeavesNothing)
{
    // Wraps the same store and turns down writes to financial_record, so the refusal can be
    // checked against the real contents.
    auto refusing = std::make_shared<wallettest::RefusingStore>(store, QStringLiteral("financial_record"));
    const FinanceManagement finance(refusing);
    QCoro::Task<> saving = finance.saveFinancialRecord(sample());
    try {
        cloud::blockingWait(std::move(saving));
        // FAIL() returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "the refused write was reported as done";
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.code(), "permission-denied");
        EXPECT_TRUE(log.contains("Error saving financial record: " + e.text())) << log.joined().toStdString();
    }
    EXPECT_FALSE(log.contains("saved successfully"));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(Ledger, BatchFormCommitsTheEntryWithTheCallersWritesOrNothing)
{
    // The refused pass must come first: both passes share one store, and the checks for no payment
    // and no entry would fail once the accepting pass had written them.
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        std::shared_ptr<cloud::Firestore> target = store;
        if (refuse)
            target = std::make_shared<wallettest::RefusingStore>(store, QStringLiteral("financial_record"));
        cloud::WriteBatch batch = target->batch();
        batch.set(target->doc(QStringLiteral("payments/p1")), {{"status", "pending"}});
        const FinanceManagement finance(target);
        // The writer adds its entry to the caller's batch and commits it; the test never commits.
        // In the refused pass the payment is lost along with the entry, which shows that they
        // stand or fall together.
        QCoro::Task<QString> saving = finance.saveFinancialRecord(batch, sample());
        QString id;
        try {
            id = cloud::blockingWait(std::move(saving));
            EXPECT_FALSE(refuse);
        } catch (const cloud::Error& e) {
            EXPECT_TRUE(refuse) << e.what();
            EXPECT_TRUE(log.contains("Error saving financial record: " + e.text()));
        }
        const bool paid = cloud::blockingWait(store->doc(QStringLiteral("payments/p1")).get()).exists();
        EXPECT_EQ(paid, !refuse);
        EXPECT_EQ(entries().size(), refuse ? 0 : 1);
        if (!refuse) {
            EXPECT_TRUE(log.contains("Financial record saved successfully with ID: " + id));
        }
    }
}

TEST(Credit, ReadsEitherKindOfNumberAndRefusesTheRest)
{
    const struct {
        const char* name;
        // No value here means that the user has no credit key at all, which reads as 0. That
        // differs from a stored null, which is refused like text, NaN and infinity.
        std::optional<cloud::Value> stored;
        std::optional<double> read; // nullopt: a failure
    } cases[] = {
        {"integer 0", cloud::Value(0), 0.0},
        {"integer", cloud::Value(2500), 2500.0},
        {"real", cloud::Value(1499.75), 1499.75},
        {"negative", cloud::Value(-20.5), -20.5},
        {"missing", std::nullopt, 0.0},
        {"null", cloud::Value(nullptr), std::nullopt},
        {"text", cloud::Value("1500"), std::nullopt},
        {"NaN", cloud::Value(std::nan("")), std::nullopt},
        {"infinity", cloud::Value(HUGE_VAL), std::nullopt},
        {"huge but finite", cloud::Value(1e300), 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud::ValueMap user{{"uid", "u1"}};
        if (c.stored)
            user.insert("credit", *c.stored);
        if (c.read) {
            EXPECT_EQ(readCredit(user), *c.read);
        } else {
            EXPECT_THROW(readCredit(user), cloud::Error);
        }
    }
}

} // namespace
