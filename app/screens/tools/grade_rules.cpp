/*
 * Decides which text a grade field may hold and turns the accepted texts into a weighted average,
 * keeping no grades between calls.
 */
#include "screens/tools/grade_rules.h"

#include <QRegularExpression>

namespace studytools {

QString filterGradeEdit(const QString& previous, const QString& edited)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,2}(\\.[0-9]{0,1})?$"));
    static const QRegularExpression tooHigh(QStringLiteral("^2[1-9]|[3-9][0-9]"));

    QString text = shape.match(edited).hasMatch() ? edited : QString();
    text.remove(tooHigh);
    if (text.isEmpty())
        return text;
    bool ok = false;
    // Of the texts that reach this test only 20 with a decimal can exceed the limit: 20.5 fits the
    // pattern, parses as 20.5 and brings back the previous text.
    const double value = text.toDouble(&ok);
    if (!ok || value < 0 || value > 20)
        return previous;
    return text;
}

double weightedAverage(const QList<SubjectCoefficient>& subjects, const QHash<QString, QString>& grades,
                       const QHash<QString, bool>& included)
{
    double weighted = 0;
    int coefficients = 0;
    for (const SubjectCoefficient& subject : subjects) {
        if (!included.value(subject.name, true))
            continue;
        bool ok = false;
        const double grade = grades.value(subject.name).toDouble(&ok);
        // A blank grade pulls the average down: 15 with coefficient 2 and a blank with coefficient
        // 3 give 30 / 5 = 6.
        weighted += (ok ? grade : 0.0) * subject.coefficient;
        coefficients += subject.coefficient;
    }
    return coefficients == 0 ? 0.0 : weighted / coefficients;
}

} // namespace studytools
