#pragma once
// The rules of the course creation form that need no widget: the choices it
// offers, the fee percentages read from settings/tutorial, the price, the
// texts of the fee lines and the checks a submission passes before anything
// is uploaded.
#include "cloud/core/value.h"
#include "models/tutorial.h"
#include "services/tutorial_price.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace course_form {

// The subjects (stored as `module`), plans (stored as `type`) and streams
// offered, in the form's order.
const QStringList& subjects();
const QStringList& plans();
const QStringList& streams();

// The platform's fee percentage per plan.
using FeePercentages = TutorialFees;

// The percentages of the settings document's data, each key read on its own
// (see readTutorialFees); unusable keys keep their value from `current`.
FeePercentages readFeePercentages(const cloud::ValueMap& data, FeePercentages current = {});

// The fee of a plan label: the three plans' own, 5 for any other label.
double feeForPlan(const FeePercentages& fees, const QString& planLabel);

// The three fee lines of the form, normal, priority, excellence
// ("- تقتطع المنصة 5.0 % من كل اشتراك ...").
QStringList feeLines(const FeePercentages& fees);

// A price text read as a finite number from 0 to kMaxTutorialPrice; nothing otherwise.
std::optional<double> parsePrice(const QString& text);

// The messages under the title, description, notes and price fields (empty
// for a valid field), in that order.
QStringList fieldMessages(const QString& title, const QString& description, const QString& notes,
                          const QString& price);

// One lesson or file entry of the form: its name and the chosen local file.
struct EntryDraft {
    QString name;
    QString file; // empty: none chosen
};

// What the submission checks look at.
struct Draft {
    bool fieldsValid = false;
    QString streams;
    bool hasCover = false;
    QList<EntryDraft> lessons; // entry 0: the introduction
    QList<EntryDraft> files;   // entry 0: optional
};

// The message of the first check the draft fails, or the empty text when it passes them all.
QString firstFailedCheck(const Draft& draft);

} // namespace course_form
