/*
 * Sells a course for the buyer's credit. subscribe checks the input and runs book in one
 * transaction, which reads the four documents involved, decides the outcome and queues the
 * membership and money changes together. The Booking it returns carries the totals read before the
 * change, and from these subscribe builds three ledger entries for student, teacher and platform.
 * The entries are written after the transaction, one by one, and a failed one does not undo the
 * purchase. Promoted purchases change the same documents but get no entries.
 */
#include "resources/course_purchase.h"

#include "cloud/core/text_format.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/finance.h"

#include <cmath>

namespace course_purchase {
namespace {

// What the transaction found, passed out so that the ledger can show the totals before and after.
// The two profit fields are filled only on the way to Bought; for the other outcomes they stay 0.
struct Booking {
    Outcome outcome = Outcome::AlreadyMember;
    double creditBefore = 0;   // the buyer's
    double teacherBefore = 0;  // the teacher's profit
    double platformBefore = 0; // settings/tutorial profit
};

cloud::Error missing(const QString& what)
{
    return cloud::storeError(QStringLiteral("not-found"), what + QStringLiteral(" does not exist."));
}

// A stored running total: a finite number of either kind, 0 when missing.
double total(const cloud::ValueMap& data, const QString& key, const QString& where)
{
    const cloud::Value* v = data.find(key);
    if (!v)
        return 0;
    // The throw leaves book before any purchase change is queued, so a damaged total stops the
    // sale instead of being built upon.
    if (!v->isNumber() || !std::isfinite(v->asDouble()))
        throw cloud::Error(QStringLiteral("invalid-argument"), where + QStringLiteral(" is not a number."));
    return v->asDouble();
}

// A transaction may run its step again when a document changes meanwhile, so this keeps no state
// outside itself: everything it learns goes into the returned Booking, made afresh on each run.
QCoro::Task<Booking> book(cloud::Transaction txn, std::shared_ptr<cloud::Firestore> store, QString uid,
                          Tutorial course)
{
    const cloud::DocumentReference buyerRef = store->doc(QStringLiteral("users/") + uid);
    const cloud::DocumentReference courseRef = store->doc(QStringLiteral("tutorials/") + course.tutorialID);
    const cloud::DocumentReference settingsRef = store->doc(QStringLiteral("settings/tutorial"));
    const cloud::DocumentReference teacherRef = store->doc(QStringLiteral("users/") + course.creatorUid);

    // All four reads come before the first update, as Firestore transactions demand. They also
    // make the checks below and the written values rest on one consistent state.
    const cloud::DocumentSnapshot buyer = co_await txn.get(buyerRef);
    const cloud::DocumentSnapshot stored = co_await txn.get(courseRef);
    const cloud::DocumentSnapshot settings = co_await txn.get(settingsRef);
    const cloud::DocumentSnapshot teacher = co_await txn.get(teacherRef);
    if (!buyer.exists())
        throw missing(QStringLiteral("The buyer's account"));
    // A course document without a "members" field is treated like a missing course.
    if (!stored.exists() || !stored.data().contains(QStringLiteral("members")))
        throw missing(QStringLiteral("The course's member list"));
    if (!settings.exists())
        throw missing(QStringLiteral("settings/tutorial"));
    if (!teacher.exists())
        throw missing(QStringLiteral("The teacher's account"));

    Booking booking;
    // Membership is checked before credit, so a member with too little credit is told about the
    // membership, and a repeated purchase charges nothing.
    if (membersInclude(stored.data().value(QStringLiteral("members")), uid)) {
        booking.outcome = Outcome::AlreadyMember;
        co_return booking;
    }
    const bool hasCredit = buyer.data().contains(QStringLiteral("credit"));
    booking.creditBefore = readCredit(buyer.data());
    // Credit equal to the price is enough: 300 against a price of 300 goes through and leaves 0.
    if (booking.creditBefore < course.price) {
        // A buyer without the field gets a stored 0 although the purchase is refused. This works
        // because the refusal is a normal return, which lets the transaction commit; an exception
        // would drop the write.
        if (!hasCredit) {
            cloud::ValueMap zero;
            zero.insert(QStringLiteral("credit"), 0);
            txn.update(buyerRef, zero);
        }
        booking.outcome = Outcome::NotEnoughCredit;
        co_return booking;
    }
    booking.teacherBefore = total(teacher.data(), QStringLiteral("profit"), QStringLiteral("The teacher's profit"));
    booking.platformBefore = total(settings.data(), QStringLiteral("profit"), QStringLiteral("The platform's profit"));

    // One time serves both the buyer's subscription and the course's member entry, so the two
    // records of a purchase agree.
    const cloud::Timestamp joined = cloud::Timestamp::now();
    const cloud::Timestamp entered = cloud::Timestamp::now();
    cloud::ValueMap subscription;
    subscription.insert(QStringLiteral("TutorialID"), course.tutorialID);
    subscription.insert(QStringLiteral("dateJoined"), joined);
    subscription.insert(QStringLiteral("PricePayed"), double(course.price));
    cloud::ValueMap member;
    member.insert(QStringLiteral("uid"), uid);
    member.insert(QStringLiteral("dateJoined"), joined);
    member.insert(QStringLiteral("dateLastEntered"), entered);

    // The credit is written as the value read less the price: a real from the first purchase on.
    cloud::ValueMap buyerChange;
    // Credit is written as a plain value, which holds because the same transaction read it; the
    // other totals use increments. With credit 1000, price 300 and shares of 210 and 90, credit
    // becomes 700, both budgets grow by 300, the course's teacherprofit and the teacher's profit
    // by 210, and the platform's profit by 90.
    buyerChange.insert(QStringLiteral("credit"), double(booking.creditBefore - course.price));
    buyerChange.insert(QStringLiteral("subscriptions"), cloud::FieldValue::arrayUnion({cloud::Value(subscription)}));
    cloud::ValueMap courseChange;
    // arrayUnion leaves out only an equal element, and the times differ from one purchase to the
    // next. What prevents a second entry for the same buyer is the membership check above.
    courseChange.insert(QStringLiteral("members"), cloud::FieldValue::arrayUnion({cloud::Value(member)}));
    courseChange.insert(QStringLiteral("budget"), cloud::FieldValue::increment(double(course.price)));
    courseChange.insert(QStringLiteral("teacherprofit"), cloud::FieldValue::increment(double(course.teacherShare)));
    cloud::ValueMap settingsChange;
    settingsChange.insert(QStringLiteral("budget"), cloud::FieldValue::increment(double(course.price)));
    settingsChange.insert(QStringLiteral("profit"), cloud::FieldValue::increment(double(course.platformShare)));
    cloud::ValueMap teacherChange;
    teacherChange.insert(QStringLiteral("profit"), cloud::FieldValue::increment(double(course.teacherShare)));
    // The four updates take effect together or not at all, so no money moves without the
    // membership.
    txn.update(buyerRef, buyerChange);
    txn.update(courseRef, courseChange);
    txn.update(settingsRef, settingsChange);
    txn.update(teacherRef, teacherChange);
    booking.outcome = Outcome::Bought;
    co_return booking;
}

// Refuses NaN, infinities and negative amounts; a negative price would raise the buyer's credit.
// Zero passes, so a course may be free.
bool usable(double amount) { return std::isfinite(amount) && amount >= 0; }

// The ending shared by both descriptions. Values stand in quotes with a space on each side:
// creatorUid t1 gives of ID : " t1 ".
QString tail(const Tutorial& course)
{
    const QChar q = QLatin1Char('"');
    return QStringLiteral(" of ID : ") + q + QLatin1Char(' ') + course.creatorUid + QLatin1Char(' ') + q
        + QStringLiteral(" with a type of ") + q + QLatin1Char(' ') + course.type + QLatin1Char(' ') + q
        + QStringLiteral(" and pourcentage of ") + cloud::formatReal(course.pourecentage) + QStringLiteral(" %");
}

// Swallows standard exceptions so that subscribe goes on to the next entry and still reports the
// purchase.
QCoro::Task<> writeEntry(std::shared_ptr<cloud::Firestore> store, FinancialRecord record)
{
    try {
        const FinanceManagement finance(store);
        co_await finance.saveFinancialRecord(record);
    } catch (const std::exception&) {
        // The purchase stands; the entry's values stay in the log for the back office.
        velnor::logLine(QStringLiteral("Ledger entry not saved: %1 amount %2 from %3 to %4 user %5 course %6 source %7")
                            .arg(record.operationType, cloud::formatReal(record.amount),
                                 cloud::formatReal(record.initialCredit), cloud::formatReal(record.newCredit),
                                 record.userId, record.relatedEntityId, record.sourceID));
    }
}

} // namespace

// The three Arabic texts tell the user that they are already subscribed to this lesson, that the
// credit is too low and should be topped up, and that an error occurred and they should try again.
QString alreadyMemberMessage() { return QStringLiteral("أنت مشترك بالفعل في هذا الدرس"); }
QString notEnoughCreditMessage() { return QStringLiteral("رصيدك غير كاف ! الرجاء شحن رصيدك"); }
QString failureMessage() { return QStringLiteral("حدث خطأ. حاول مرة اخرى."); }

QString studentDescription(const Tutorial& course)
{
    return QStringLiteral("The user subscribed to the tutorial of the teacher ") + course.teacher + tail(course);
}

// Used for the teacher's and the platform's entries; it names the buyer, which the student's own
// description does not.
QString buyerDescription(const QString& uid, const Tutorial& course)
{
    return QStringLiteral("The user ID : ") + uid + QStringLiteral(" subscribed to the tutorial of the teacher ")
        + course.teacher + tail(course);
}

// Refusals come back as outcomes, while unusable input, missing documents and store failures are
// thrown.
QCoro::Task<Outcome> subscribe(std::shared_ptr<cloud::Firestore> store, QString uid, Tutorial course,
                               Variant variant)
{
    // The ids become parts of document paths, and an empty one would leave a path such as "users/"
    // that names no document.
    if (uid.isEmpty() || course.tutorialID.isEmpty() || course.creatorUid.isEmpty())
        throw cloud::Error(QStringLiteral("invalid-argument"), QStringLiteral("The purchase lacks a buyer or a course."));
    if (!usable(course.price) || !usable(course.teacherShare) || !usable(course.platformShare))
        throw cloud::Error(QStringLiteral("invalid-argument"),
                           QStringLiteral("The course's price or shares are not usable amounts."));

    // The lambda owns copies, so it can be called again for another attempt. It only passes them
    // by value to book, whose coroutine therefore does not depend on the captures.
    auto step = [store, uid, course](cloud::Transaction txn) { return book(txn, store, uid, course); };
    QCoro::Task<Booking> booking_ = store->runTransaction(step);
    const Booking booking = co_await std::move(booking_);
    if (booking.outcome != Outcome::Bought || variant == Variant::Promoted)
        co_return booking.outcome;

    const qint64 now = cloud::nowMicros();
    // The amount is positive although the credit falls; the direction shows in the two credit
    // fields. From 1000 at a price of 300 they read 1000 and 700, the same value that book stored.
    const FinancialRecord student{
        .description = studentDescription(course),
        .destinationID = course.creatorUid,
        .fileId = QString(),
        .operationType = QString::fromLatin1(ledger::kSubscriptionByStudent),
        .relatedEntityId = course.tutorialID,
        .amount = course.price,
        .initialCredit = booking.creditBefore,
        .newCredit = booking.creditBefore - course.price,
        .sourceID = uid,
        .timestamp = now,
        .userId = uid,
        .userRole = QStringLiteral("STUDENT"),
    };
    co_await writeEntry(store, student);
    // Here userId is the account whose total changes, the teacher, while sourceID remains the
    // buyer. The credit fields hold the teacher's profit: 50 before and a share of 210 give 260.
    const FinancialRecord toTeacher{
        .description = buyerDescription(uid, course),
        .destinationID = course.creatorUid,
        .fileId = QString(),
        .operationType = QString::fromLatin1(ledger::kBenefitsToTeacher),
        .relatedEntityId = course.tutorialID,
        .amount = course.teacherShare,
        .initialCredit = booking.teacherBefore,
        .newCredit = booking.teacherBefore + course.teacherShare,
        .sourceID = uid,
        .timestamp = cloud::nowMicros(),
        .userId = course.creatorUid,
        .userRole = QStringLiteral("TEACHER"),
    };
    co_await writeEntry(store, toTeacher);
    // The platform has no user id in this entry, so a fixed word fills the destination, the user
    // and the role; its totals come from settings/tutorial.
    const FinancialRecord toPlatform{
        .description = buyerDescription(uid, course),
        .destinationID = QStringLiteral("PLATFORM"),
        .fileId = QString(),
        .operationType = QString::fromLatin1(ledger::kBenefitsToPlatform),
        .relatedEntityId = course.tutorialID,
        .amount = course.platformShare,
        .initialCredit = booking.platformBefore,
        .newCredit = booking.platformBefore + course.platformShare,
        .sourceID = uid,
        .timestamp = cloud::nowMicros(),
        .userId = QStringLiteral("PLATFORM"),
        .userRole = QStringLiteral("PLATFORM"),
    };
    co_await writeEntry(store, toPlatform);
    // Reached even when entries could not be saved, since the transaction has already been
    // committed.
    co_return Outcome::Bought;
}

} // namespace course_purchase
