#pragma once
// Texts that the program writes the way the original platform printed them.
#include <QDateTime>
#include <QString>

namespace cloud {

// A real number as the original platform prints it: the shortest digits that
// read back to the same value, with ".0" for whole values ("40.0", "0.5",
// "-0.0", "1e+21", "1e-7", "NaN", "Infinity", "-Infinity").
QString formatReal(double value);

// Local date and time as "YYYY-MM-DDTHH:MM:SS.mmmuuu" (microseconds, no offset).
QString isoLocalText(qint64 usecSinceEpoch);
QString isoLocalNow();
// The same with three fraction digits, and six only when the microseconds are
// not zero ("2025-01-05T14:07:09.120", "2025-01-05T14:07:09.120005").
QString isoLocalTextShort(qint64 usecSinceEpoch);

// Microseconds since the epoch, now.
qint64 nowMicros();

} // namespace cloud
