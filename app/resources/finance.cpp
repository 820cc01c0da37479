/*
 * Turns financial records into documents of one collection and stores them alone, with a caller's
 * batch or inside a caller's transaction. All three ways draw an id through newId and build the
 * document with toMap. The batch ways commit and log the outcome themselves; the transaction way
 * leaves both to the caller. readCredit stands apart and reads a balance strictly from a user's
 * data.
 */
#include "resources/finance.h"

#include "cloud/core/text_format.h"
#include "cloud/core/uuid.h"
#include "common/log.h"
#include "common/spawn.h"

#include <cmath>

namespace {

const QString kCollection = QStringLiteral("financial_record");

// An unset source falls back to uuidV4. An empty id is refused before any write is added.
QString newId(const FinanceManagement::UuidSource& uuid)
{
    const QString id = uuid ? uuid() : cloud::uuidV4();
    if (id.isEmpty())
        throw cloud::Error(QStringLiteral("invalid-argument"), QStringLiteral("No id for the financial record."));
    return id;
}

} // namespace

FinanceManagement::FinanceManagement(std::shared_ptr<cloud::Firestore> store, UuidSource uuid)
    : m_store(std::move(store))
    , m_uuid(std::move(uuid))
{
}

// The id is stored inside the document as well as naming it, so callers must pass the same one for
// both.
cloud::ValueMap FinanceManagement::toMap(const QString& idRecord, const FinancialRecord& r)
{
    // Amounts stay reals even when whole: Value(double) never becomes an integer.
    return cloud::ValueMap{
        {QStringLiteral("idRecord"), idRecord},
        {QStringLiteral("timestamp"), cloud::isoLocalTextShort(r.timestamp)},
        {QStringLiteral("userId"), r.userId},
        {QStringLiteral("userRole"), r.userRole},
        {QStringLiteral("country"), QStringLiteral("DZ")},
        {QStringLiteral("initialCredit"), double(r.initialCredit)},
        {QStringLiteral("operationType"), r.operationType},
        {QStringLiteral("amount"), double(r.amount)},
        {QStringLiteral("currency"), QStringLiteral("DZD")},
        {QStringLiteral("newCredit"), double(r.newCredit)},
        {QStringLiteral("description"), r.description},
        {QStringLiteral("relatedEntityId"), r.relatedEntityId},
        {QStringLiteral("fileId"), r.fileId},
        {QStringLiteral("sourceID"), r.sourceID},
        {QStringLiteral("destinationID"), r.destinationID},
    };
}

QCoro::Task<> FinanceManagement::saveFinancialRecord(FinancialRecord record) const
{
    // A fresh batch makes the entry its only write. The other overload logs and rethrows, so a
    // failure passes through here.
    cloud::WriteBatch batch = m_store->batch();
    QCoro::Task<QString> saving = saveFinancialRecord(std::move(batch), std::move(record));
    co_await std::move(saving);
}

QCoro::Task<QString> FinanceManagement::saveFinancialRecord(cloud::WriteBatch batch, FinancialRecord record) const
{
    // This copy keeps the store alive while the commit is awaited; no member is touched after that
    // point.
    const std::shared_ptr<cloud::Firestore> store = m_store;
    try {
        // Drawn inside the try, so a failure to get an id is logged like a failed commit.
        const QString id = newId(m_uuid);
        batch.set(store->collection(kCollection).doc(id), toMap(id, record));
        co_await batch.commit();
        velnor::logLine(QStringLiteral("Financial record saved successfully with ID: ") + id);
        co_return id;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error saving financial record: ") + velnor::currentExceptionText());
        throw;
    }
}

QString FinanceManagement::addFinancialRecord(cloud::Transaction& txn, const FinancialRecord& record) const
{
    // Each call draws a new id, so a transaction step that runs again names its entry afresh.
    const QString id = newId(m_uuid);
    txn.set(m_store->collection(kCollection).doc(id), toMap(id, record));
    return id;
}

double readCredit(const cloud::ValueMap& user)
{
    const cloud::Value* credit = user.find(QStringLiteral("credit"));
    // Only a missing key means 0; a key holding null goes on to the throw below.
    if (!credit)
        return 0;
    if (credit->isNumber()) {
        const double value = credit->asDouble();
        if (std::isfinite(value))
            return value;
    }
    throw cloud::Error(QStringLiteral("invalid-argument"),
                       QStringLiteral("The stored credit is not a number: %1").arg(cloud::debugString(*credit)));
}
