/*
 * Converts between ISO-8601 text and MicroDateTime. One pattern splits the text into day, clock
 * and zone, then QDate and QTime reject values that do not exist. The fraction is divided between
 * QTime's milliseconds and the separate microsecond field.
 */
#include "models/micro_date_time.h"

#include <QRegularExpression>

std::optional<MicroDateTime> parseIsoDateTime(const QString& text)
{
    // Groups 1-3 are the day, 4-7 hour, minute, second and fraction, 8 the whole zone, 9-11 its
    // sign, hours and minutes.
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-][0-9]{6}|[0-9]{4})-?([0-9][0-9])-?([0-9][0-9])"                       // day
        "(?:[T ]([0-9][0-9])(?::?([0-9][0-9])(?::?([0-9][0-9])(?:[.,]([0-9]+))?)?)?"  // time of day
        "( ?[zZ]| ?([-+])([0-9][0-9])(?::?([0-9][0-9]))?)?)?$"));                    // zone
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;

    int micros = 0;
    // Padding gives the digits their place value: "5" becomes 500000, and "1234567" is cut to
    // 123456, that is 123 ms and 456 µs.
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        micros = fraction.left(6).leftJustified(6, QLatin1Char('0')).toInt();
    // Groups that took no part are empty and read as 0, so a date alone means midnight.
    const QTime clock(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), micros / 1000);
    if (!clock.isValid())
        return std::nullopt;

    if (m.captured(8).isEmpty())
        return MicroDateTime(QDateTime(day, clock, Qt::LocalTime), micros % 1000);

    int offsetSeconds = 0;
    // "Z" leaves the sign group empty and the offset at 0.
    if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    QDateTime utc(day, clock, Qt::UTC);
    // Subtracted, because the text is ahead of UTC by the offset: 08:30+01:00 is 07:30 UTC.
    utc = utc.addSecs(-offsetSeconds);
    return MicroDateTime(utc, micros % 1000);
}

QString toIsoString(const MicroDateTime& value)
{
    QString text = value.time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (value.microsecond != 0)
        text += QStringLiteral("%1").arg(value.microsecond, 3, 10, QLatin1Char('0'));
    if (value.time.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}
