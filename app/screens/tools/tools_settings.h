#pragma once
// Values of the study tools taken from the settings file ([tools] group), each
// with its built-in default when unset or unreadable.
#include <QDateTime>
#include <QString>

namespace studytools {

// tools/studyResourceFolder: web address of the shared folder of study
// resources; empty while none is set.
QString studyResourceFolderAddress();
// tools/examStart: the moment the exam starts, an ISO 8601 date and time
// ("2025-06-09T08:00", local time unless an offset is given); default
// 9 June 2025, 08:00 on the machine's local clock.
QDateTime examStartMoment();
// tools/examYear: the exam year shown in the countdown's title; default the
// year of the exam's start.
int examYear();

} // namespace studytools
