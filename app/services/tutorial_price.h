#pragma once
// The money of a course as a teacher sets it: the price typed into a form, and
// the platform's fee percentage of each plan from settings/tutorial.
#include "cloud/core/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The highest price a course may have, in DZD. No real course comes near it;
// a larger number is a slip of the keyboard whose shares would be nonsense.
inline constexpr double kMaxTutorialPrice = 10'000'000;

// The price in DZD when the text reads as a finite number from 0 to
// kMaxTutorialPrice ("1000", "0", "1e3", " 1500.5 "); nothing for an empty
// text, letters, a negative number, a number above the bound, NaN or an
// infinity.
std::optional<double> parseTutorialPrice(const QString& text);

// The fee percentage of each course plan.
struct TutorialFees {
    double normal = 5;
    double priority = 40;
    double excellence = 70;

    // The fee of the plan stored under this label; 5 for a label of no plan.
    double forPlan(const QString& label) const;
    friend bool operator==(const TutorialFees&, const TutorialFees&) = default;
};

// The fees of the settings document's data: normalfees, priorityfees and
// superiorfees, each read on its own as a finite number from 0 to 100, whole
// or real. A key that is missing or unusable keeps its value from `current` and is
// logged ("Fee <key> missing or not a number in settings/tutorial; using <value>").
TutorialFees readTutorialFees(const cloud::ValueMap& data, TutorialFees current = {});

// Reads settings/tutorial once. Each of normalfees, priorityfees and
// superiorfees is taken on its own (see readTutorialFees); a missing or
// unusable key keeps its default and is logged. A missing document logs
// "Document does not exist" and gives the defaults. A failed read logs "Error
// getting document: <error>" and gives nothing: no course is priced with fees
// that were never read. Never throws.
QCoro::Task<std::optional<TutorialFees>> fetchTutorialFees();
