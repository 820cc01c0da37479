#pragma once
// Buying a course with the wallet credit. One transaction reads the buyer and
// the course, checks membership and credit, and makes every write of the
// purchase, so a purchase happens whole or not at all, also with several
// clients buying at once. The catalogue's purchase then writes three ledger
// entries; the promoted course's purchase writes none.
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
};

enum class Variant { Catalogue, Promoted };

// The messages the details screens show.
QString alreadyMemberMessage();   // "أنت مشترك بالفعل في هذا الدرس"
QString notEnoughCreditMessage(); // "رصيدك غير كاف ! الرجاء شحن رصيدك"
QString failureMessage();         // "حدث خطأ. حاول مرة اخرى."

// `uid` buys `course` (the record as the screen loaded it; only its members
// are read again). Fails, writing nothing, when the buyer, the course, its
// members, settings/tutorial or the teacher's document is missing, when the
// price or a share is negative or not a finite number, when the stored credit
// is not a number, or when the store fails. A ledger entry that cannot be
// written after the purchase is logged with its values; the purchase stands.
QCoro::Task<Outcome> subscribe(std::shared_ptr<cloud::Firestore> store, QString uid, Tutorial course,
                               Variant variant);

// The ledger descriptions.
QString studentDescription(const Tutorial& course);
QString buyerDescription(const QString& uid, const Tutorial& course);

} // namespace course_purchase
