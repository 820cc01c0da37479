#pragma once
// The subjects of each stream with their coefficients in the exam average.
#include <QList>
#include <QString>
#include <QStringList>

namespace studytools {

struct SubjectCoefficient {
    QString name;
    int coefficient = 0;
};

// The six stream labels in the order the stream page lists them.
QStringList calculatorStreams();
// The subjects of a stream in display order; empty for a label not in the table.
QList<SubjectCoefficient> coefficientsOf(const QString& stream);
// Physical education and Amazigh count only when the candidate ticks them.
bool isOptionalSubject(const QString& name);

} // namespace studytools
