#pragma once
// The grade fields of the average calculator and the average itself.
#include "screens/tools/coefficient_tables.h"

#include <QHash>
#include <QString>

namespace studytools {

// What a grade field holds after the user changed its text from `previous` to
// `edited`: a text that is not one or two digits with at most one decimal
// becomes empty, a leading 21-29 and any digit 3-9 followed by a digit are
// removed, and a result above 20 is refused (the field keeps `previous`).
QString filterGradeEdit(const QString& previous, const QString& edited);

// The weighted average over the subjects whose flag is set (a missing flag
// counts as set); a grade that is not a number counts 0 and its coefficient
// still counts. 0 when no coefficient counts.
double weightedAverage(const QList<SubjectCoefficient>& subjects, const QHash<QString, QString>& grades,
                       const QHash<QString, bool>& included);

} // namespace studytools
