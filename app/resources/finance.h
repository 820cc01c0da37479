#pragma once
// The platform's financial ledger: one document of `financial_record` per
// money movement, or per request for one. Entries are only ever added; the
// back office reads them. The top-up request writes one entry per request,
// the course purchase three per purchase.
//
//   FinanceManagement finance(cloud::firestore());
//   const FinancialRecord record{.description = ..., ..., .timestamp = cloud::nowMicros(), ...};
//   co_await finance.saveFinancialRecord(record);
//
// Build the record in a statement of its own: see cloud/firestore/firestore.h.
#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// The twelve values of one entry, in the order of the writer's arguments.
struct FinancialRecord {
    QString description;     // one English sentence for people
    QString destinationID;   // who the money goes to ("PLATFORM" for the platform)
    QString fileId;          // address of a supporting file, "" when none
    QString operationType;   // one of the operation types below
    QString relatedEntityId; // id of the thing bought, "" when none
    double amount = 0;       // the sum moved or requested (DZD)
    double initialCredit = 0; // the account's balance before
    double newCredit = 0;     // the account's balance after
    QString sourceID;        // who the money comes from
    qint64 timestamp = 0;    // local date-time of the movement, microseconds since the epoch
    QString userId;          // the account whose balance the entry concerns
    QString userRole;        // "STUDENT", "TEACHER" or "PLATFORM"
};

namespace ledger {
// Operation types in use ("SUBSCIPTIONS" is spelled as the back office expects it).
inline constexpr const char* kCreditRecharge = "REQUEST A CREDIT RECHARGE";
inline constexpr const char* kSubscriptionByStudent = "TUTORIAL SUBSCIPTIONS BY STUDENTS";
inline constexpr const char* kBenefitsToTeacher = "TUTORIAL BENEFITS TO TEACHER";
inline constexpr const char* kBenefitsToPlatform = "TUTORIAL BENEFITS TO PLATFORM";
} // namespace ledger

class FinanceManagement {
public:
    using UuidSource = std::function<QString()>;

    // `uuid` draws the entries' ids: random version-4 UUIDs.
    explicit FinanceManagement(std::shared_ptr<cloud::Firestore> store, UuidSource uuid = {});

    // Writes a new entry under a fresh id and logs "Financial record saved
    // successfully with ID: <id>". A failure is logged as "Error saving
    // financial record: <failure>" and passed on unchanged; it leaves no entry.
    QCoro::Task<> saveFinancialRecord(FinancialRecord record) const;

    // The same entry together with the caller's writes: adds it to `batch`,
    // commits the batch (all or nothing) and logs as above once the outcome
    // is known. Gives the entry's id.
    QCoro::Task<QString> saveFinancialRecord(cloud::WriteBatch batch, FinancialRecord record) const;

    // Adds the entry to the writes of `txn`, so it is stored with them or not
    // at all; nothing is logged (the caller knows the outcome). Gives the id.
    QString addFinancialRecord(cloud::Transaction& txn, const FinancialRecord& record) const;

    // The stored form of an entry: the fifteen keys in order.
    static cloud::ValueMap toMap(const QString& idRecord, const FinancialRecord& record);

private:
    std::shared_ptr<cloud::Firestore> m_store;
    UuidSource m_uuid;
};

// A user's credit from the user document's data: an integer or a real, 0
// when the key is missing. Any other value (null, text, NaN, an infinity)
// throws cloud::Error("invalid-argument") instead of being converted.
double readCredit(const cloud::ValueMap& user);
