/*
 * Checks the two kinds of number a course's money depends on, the typed price and the stored fee
 * percentages, before they are used. fetchTutorialFees starts from the default fees and lets
 * readTutorialFees replace the usable ones; forPlan then picks one by its plan label. A caller
 * must tell an empty result, which means the read failed, from default fees, which mean the
 * document does not exist.
 */
#include "services/tutorial_price.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "models/tutorial.h"

#include <cmath>

std::optional<double> parseTutorialPrice(const QString& text)
{
    bool ok = false;
    const double price = text.trimmed().toDouble(&ok);
    // The finite check is needed besides the bounds: NaN compares false with both of them and
    // would pass. Both ends are allowed, so 0 and 10000000 are valid prices.
    if (!ok || !std::isfinite(price) || price < 0 || price > kMaxTutorialPrice)
        return std::nullopt;
    return price == 0 ? 0.0 : price; // "-0" is stored as 0
}

double TutorialFees::forPlan(const QString& label) const
{
    switch (course_plan::fromLabel(label)) {
    case CoursePlan::Normal:
        return normal;
    case CoursePlan::Priority:
        return priority;
    case CoursePlan::Excellence:
        return excellence;
    case CoursePlan::Unknown:
        break;
    }
    return course_plan::defaultFee(CoursePlan::Unknown);
}

TutorialFees readTutorialFees(const cloud::ValueMap& data, TutorialFees current)
{
    // The pointers lead into this function's own copy of `current`, so the loop changes what is
    // returned and not the caller's object.
    const std::pair<CoursePlan, double*> keys[] = {{CoursePlan::Normal, &current.normal},
                                                   {CoursePlan::Priority, &current.priority},
                                                   {CoursePlan::Excellence, &current.excellence}};
    for (const auto& [plan, fee] : keys) {
        const QString key = course_plan::feeKey(plan);
        const cloud::Value* v = data.find(key);
        // A missing key and a value that is no number both become NaN, so the one range test below
        // handles them. With the defaults, a stored priority fee of 120 is refused and 40 stays.
        const double read = (v && v->isNumber()) ? v->toDouble() : NAN;
        // A percentage: above 100 the teacher's share would be negative.
        if (std::isfinite(read) && read >= 0 && read <= 100)
            *fee = read;
        else
            velnor::logLine(QStringLiteral("Fee %1 missing or not a number in settings/tutorial; using %2")
                                .arg(key, QString::number(*fee)));
    }
    return current;
}

QCoro::Task<std::optional<TutorialFees>> fetchTutorialFees()
{
    TutorialFees fees;
    try {
        auto reading = cloud::firestore()->doc(QStringLiteral("settings/tutorial")).get();
        const cloud::DocumentSnapshot snapshot = co_await std::move(reading);
        if (!snapshot.exists()) {
            velnor::logLine(QStringLiteral("Document does not exist"));
            co_return fees;
        }
        fees = readTutorialFees(snapshot.data(), fees);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error getting document: ") + velnor::currentExceptionText());
        co_return std::nullopt;
    }
    co_return fees;
}
