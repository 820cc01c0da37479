#pragma once
// A date and time with microseconds. QDateTime keeps milliseconds; the
// microseconds within that millisecond are kept beside it, so a stored task's
// date reads back to the microsecond.
#include <QDateTime>
#include <optional>

struct MicroDateTime {
    QDateTime time;        // local time, or UTC when it was read from a text with a zone designator
    int microsecond = 0;   // 0..999: the microseconds below time's millisecond

    MicroDateTime() = default;
    MicroDateTime(QDateTime t, int micro = 0) : time(std::move(t)), microsecond(micro) {}

    bool isValid() const { return time.isValid(); }
    // The calendar day in the date's own time zone.
    QDate date() const { return time.date(); }
    bool operator==(const MicroDateTime& other) const
    {
        return time == other.time && time.timeSpec() == other.time.timeSpec() && microsecond == other.microsecond;
    }
};

// Reads an ISO-8601 date or date and time: "2025-06-01", "2025-06-01T08:30",
// "2025-06-01 08:30:15.123456", "20250601T083015", optionally followed by "Z"
// or an offset ("+01:00", "-0330", "+01"). Without a zone designator the text is
// local time; with one the result is the same moment in UTC. Fractions beyond
// six digits are dropped. Nothing when the text is not such a date or names a
// day or time that does not exist.
std::optional<MicroDateTime> parseIsoDateTime(const QString& text);

// "2025-06-01T00:00:00.000" for a local time, three further digits when it has
// microseconds ("2025-06-01T00:00:00.000250"), and "Z" after a UTC time.
QString toIsoString(const MicroDateTime& value);
