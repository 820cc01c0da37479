#pragma once
// Values of the study tools that will come from the settings file. Until then
// each returns its built-in default.
#include <QDateTime>
#include <QString>

namespace studytools {

// Web address of the shared folder of study resources; empty while none is set.
QString studyResourceFolderAddress();
// The moment the exam starts, on the machine's local clock.
QDateTime examStartMoment();
// The exam year shown in the countdown's title.
int examYear();

} // namespace studytools
