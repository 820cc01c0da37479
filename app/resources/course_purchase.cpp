#include "resources/course_purchase.h"

#include "cloud/core/text_format.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/finance.h"

#include <cmath>

namespace course_purchase {
namespace {

// A purchase's transaction loses an attempt only to another client's commit
// on the same documents; this many attempts outlast a handful of purchases
// of one account, or of one course, at the same moment.
constexpr int kAttempts = 10;

struct Booking {
    Result result;
    QStringList entries; // the ledger entries' ids
};

cloud::Error missing(const QString& what)
{
    return cloud::storeError(QStringLiteral("not-found"), what + QStringLiteral(" does not exist."));
}

bool usable(double amount) { return std::isfinite(amount) && amount >= 0; }

// A stored running total: a finite number of either kind, 0 when missing.
double total(const cloud::ValueMap& data, const QString& key, const QString& where)
{
    const cloud::Value* v = data.find(key);
    if (!v)
        return 0;
    if (!v->isNumber() || !std::isfinite(v->asDouble()))
        throw cloud::Error(QStringLiteral("invalid-argument"), where + QStringLiteral(" is not a number."));
    return v->asDouble();
}

QCoro::Task<Booking> book(cloud::Transaction txn, std::shared_ptr<cloud::Firestore> store, QString uid,
                          Tutorial shown, Variant variant)
{
    const cloud::DocumentReference buyerRef = store->doc(QStringLiteral("users/") + uid);
    const cloud::DocumentReference courseRef = store->doc(QStringLiteral("tutorials/") + shown.tutorialID);
    const cloud::DocumentReference settingsRef = store->doc(QStringLiteral("settings/tutorial"));
    const cloud::DocumentReference teacherRef = store->doc(QStringLiteral("users/") + shown.creatorUid);

    const cloud::DocumentSnapshot buyer = co_await txn.get(buyerRef);
    const cloud::DocumentSnapshot stored = co_await txn.get(courseRef);
    const cloud::DocumentSnapshot settings = co_await txn.get(settingsRef);
    const cloud::DocumentSnapshot teacher = co_await txn.get(teacherRef);
    if (!buyer.exists())
        throw missing(QStringLiteral("The buyer's account"));
    if (!stored.exists() || !stored.data().contains(QStringLiteral("members")))
        throw missing(QStringLiteral("The course's member list"));
    if (!settings.exists())
        throw missing(QStringLiteral("settings/tutorial"));
    if (!teacher.exists())
        throw missing(QStringLiteral("The teacher's account"));

    Booking booking;
    // What is charged is what the course holds now, never what a page kept.
    const Tutorial course = Tutorial::fromMap(stored.data());
    booking.result.stored = Amounts{course.price, course.teacherShare, course.platformShare};
    if (!usable(course.price) || !usable(course.teacherShare) || !usable(course.platformShare))
        throw cloud::Error(QStringLiteral("invalid-argument"),
                           QStringLiteral("The stored course's price or shares are not usable amounts."));
    if (membersInclude(stored.data().value(QStringLiteral("members")), uid)) {
        booking.result.outcome = Outcome::AlreadyMember;
        co_return booking;
    }
    if (course.price != shown.price || course.teacherShare != shown.teacherShare
        || course.platformShare != shown.platformShare) {
        booking.result.outcome = Outcome::PriceChanged;
        co_return booking;
    }
    const bool hasCredit = buyer.data().contains(QStringLiteral("credit"));
    const double creditBefore = readCredit(buyer.data());
    if (creditBefore < course.price) {
        if (!hasCredit) {
            cloud::ValueMap zero;
            zero.insert(QStringLiteral("credit"), 0);
            txn.update(buyerRef, zero);
        }
        booking.result.outcome = Outcome::NotEnoughCredit;
        co_return booking;
    }
    const double teacherBefore = total(teacher.data(), QStringLiteral("profit"), QStringLiteral("The teacher's profit"));
    const double platformBefore =
        total(settings.data(), QStringLiteral("profit"), QStringLiteral("The platform's profit"));

    const cloud::Timestamp joined = cloud::Timestamp::now();
    const cloud::Timestamp entered = cloud::Timestamp::now();
    cloud::ValueMap subscription;
    subscription.insert(QStringLiteral("TutorialID"), shown.tutorialID);
    subscription.insert(QStringLiteral("dateJoined"), joined);
    subscription.insert(QStringLiteral("PricePayed"), double(course.price));
    cloud::ValueMap member;
    member.insert(QStringLiteral("uid"), uid);
    member.insert(QStringLiteral("dateJoined"), joined);
    member.insert(QStringLiteral("dateLastEntered"), entered);

    // The credit is written as the value read less the price: a real from the first purchase on.
    cloud::ValueMap buyerChange;
    buyerChange.insert(QStringLiteral("credit"), double(creditBefore - course.price));
    buyerChange.insert(QStringLiteral("subscriptions"), cloud::FieldValue::arrayUnion({cloud::Value(subscription)}));
    cloud::ValueMap courseChange;
    courseChange.insert(QStringLiteral("members"), cloud::FieldValue::arrayUnion({cloud::Value(member)}));
    courseChange.insert(QStringLiteral("budget"), cloud::FieldValue::increment(double(course.price)));
    courseChange.insert(QStringLiteral("teacherprofit"), cloud::FieldValue::increment(double(course.teacherShare)));
    cloud::ValueMap settingsChange;
    settingsChange.insert(QStringLiteral("budget"), cloud::FieldValue::increment(double(course.price)));
    settingsChange.insert(QStringLiteral("profit"), cloud::FieldValue::increment(double(course.platformShare)));
    cloud::ValueMap teacherChange;
    teacherChange.insert(QStringLiteral("profit"), cloud::FieldValue::increment(double(course.teacherShare)));
    txn.update(buyerRef, buyerChange);
    txn.update(courseRef, courseChange);
    txn.update(settingsRef, settingsChange);
    txn.update(teacherRef, teacherChange);
    booking.result.outcome = Outcome::Bought;
    if (variant == Variant::Promoted)
        co_return booking;

    // The ledger entries go with the purchase's writes: all of them or none.
    const FinanceManagement finance(store);
    const FinancialRecord student{
        .description = studentDescription(shown),
        .destinationID = shown.creatorUid,
        .fileId = QString(),
        .operationType = QString::fromLatin1(ledger::kSubscriptionByStudent),
        .relatedEntityId = shown.tutorialID,
        .amount = course.price,
        .initialCredit = creditBefore,
        .newCredit = creditBefore - course.price,
        .sourceID = uid,
        .timestamp = cloud::nowMicros(),
        .userId = uid,
        .userRole = QStringLiteral("STUDENT"),
    };
    booking.entries << finance.addFinancialRecord(txn, student);
    const FinancialRecord toTeacher{
        .description = buyerDescription(uid, shown),
        .destinationID = shown.creatorUid,
        .fileId = QString(),
        .operationType = QString::fromLatin1(ledger::kBenefitsToTeacher),
        .relatedEntityId = shown.tutorialID,
        .amount = course.teacherShare,
        .initialCredit = teacherBefore,
        .newCredit = teacherBefore + course.teacherShare,
        .sourceID = uid,
        .timestamp = cloud::nowMicros(),
        .userId = shown.creatorUid,
        .userRole = QStringLiteral("TEACHER"),
    };
    booking.entries << finance.addFinancialRecord(txn, toTeacher);
    const FinancialRecord toPlatform{
        .description = buyerDescription(uid, shown),
        .destinationID = QStringLiteral("PLATFORM"),
        .fileId = QString(),
        .operationType = QString::fromLatin1(ledger::kBenefitsToPlatform),
        .relatedEntityId = shown.tutorialID,
        .amount = course.platformShare,
        .initialCredit = platformBefore,
        .newCredit = platformBefore + course.platformShare,
        .sourceID = uid,
        .timestamp = cloud::nowMicros(),
        .userId = QStringLiteral("PLATFORM"),
        .userRole = QStringLiteral("PLATFORM"),
    };
    booking.entries << finance.addFinancialRecord(txn, toPlatform);
    co_return booking;
}

QString tail(const Tutorial& course)
{
    const QChar q = QLatin1Char('"');
    return QStringLiteral(" of ID : ") + q + QLatin1Char(' ') + course.creatorUid + QLatin1Char(' ') + q
        + QStringLiteral(" with a type of ") + q + QLatin1Char(' ') + course.type + QLatin1Char(' ') + q
        + QStringLiteral(" and pourcentage of ") + cloud::formatReal(course.pourecentage) + QStringLiteral(" %");
}

} // namespace

QString alreadyMemberMessage() { return QStringLiteral("أنت مشترك بالفعل في هذا الدرس"); }
QString notEnoughCreditMessage() { return QStringLiteral("رصيدك غير كاف ! الرجاء شحن رصيدك"); }
QString failureMessage() { return QStringLiteral("حدث خطأ. حاول مرة اخرى."); }

QString studentDescription(const Tutorial& course)
{
    return QStringLiteral("The user subscribed to the tutorial of the teacher ") + course.teacher + tail(course);
}

QString buyerDescription(const QString& uid, const Tutorial& course)
{
    return QStringLiteral("The user ID : ") + uid + QStringLiteral(" subscribed to the tutorial of the teacher ")
        + course.teacher + tail(course);
}

QCoro::Task<Result> subscribe(std::shared_ptr<cloud::Firestore> store, QString uid, Tutorial course, Variant variant)
{
    if (uid.isEmpty() || course.tutorialID.isEmpty() || course.creatorUid.isEmpty())
        throw cloud::Error(QStringLiteral("invalid-argument"), QStringLiteral("The purchase lacks a buyer or a course."));
    if (!usable(course.price) || !usable(course.teacherShare) || !usable(course.platformShare))
        throw cloud::Error(QStringLiteral("invalid-argument"),
                           QStringLiteral("The course's price or shares are not usable amounts."));

    auto step = [store, uid, course, variant](cloud::Transaction txn) { return book(txn, store, uid, course, variant); };
    QCoro::Task<Booking> booking_ = store->runTransaction(step, kAttempts);
    const Booking booking = co_await std::move(booking_);
    for (const QString& id : booking.entries)
        velnor::logLine(QStringLiteral("Financial record saved successfully with ID: ") + id);
    co_return booking.result;
}

} // namespace course_purchase
