#pragma once
// The planner's streams, the subjects it offers for each, and the kinds of study.
#include <QStringList>

namespace studytools {

// The six stream labels in the order the stream dialog lists them.
QStringList plannerStreams();
// The subjects of a stream, in order; none for any other text (the empty one included).
QStringList getMaterialsForSpecialty(const QString& stream);
// "دراسة درس", "حل تمارين", "مراجعة و حفظ و تكرار".
QStringList studyTypes();
// The kind given to a task when none was chosen.
QString defaultStudyType();

} // namespace studytools
