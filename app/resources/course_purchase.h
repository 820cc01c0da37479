#pragma once
// Buying a course with the wallet credit. One transaction reads the buyer and
// the course, checks membership, price and credit, and makes every write of
// the purchase, the catalogue's three ledger entries included (the promoted
// course's purchase writes none), so a purchase happens whole or not at all,
// also with several clients buying at once.
//
// Runs without a screen: the details screens map its outcome to their
// messages and pages.
#include "cloud/firestore/firestore.h"
#include "models/tutorial.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace course_purchase {

enum class Outcome {
    Bought,          // the buyer is now a member
    AlreadyMember,   // nothing written
    NotEnoughCredit, // nothing written but a missing credit key, set to 0
    PriceChanged,    // the stored price or shares differ from the shown ones: nothing written
};

// The amounts of a course as stored.
struct Amounts {
    double price = 0;
    double teacherShare = 0;
    double platformShare = 0;
};

struct Result {
    Outcome outcome = Outcome::AlreadyMember;
    Amounts stored; // the stored course's amounts, as read by the purchase
};

enum class Variant { Catalogue, Promoted };

// The messages the details screens show.
QString alreadyMemberMessage();   // "أنت مشترك بالفعل في هذا الدرس"
QString notEnoughCreditMessage(); // "رصيدك غير كاف ! الرجاء شحن رصيدك"
QString failureMessage();         // "حدث خطأ. حاول مرة اخرى."

// `uid` buys `course` (the record as the screen showed it). The amounts
// charged are the stored course's, read in the transaction; when they differ
// from the shown ones nothing is charged (PriceChanged). Fails, writing
// nothing, when the buyer, the course, its members, settings/tutorial or the
// teacher's document is missing, when the price or a share is negative or not
// a finite number, when the stored credit is not a number, or when the store
// fails (a ledger entry included).
QCoro::Task<Result> subscribe(std::shared_ptr<cloud::Firestore> store, QString uid, Tutorial course,
                               Variant variant);

// The ledger descriptions.
QString studentDescription(const Tutorial& course);
QString buyerDescription(const QString& uid, const Tutorial& course);

} // namespace course_purchase
