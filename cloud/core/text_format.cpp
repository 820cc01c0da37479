/*
 * Turns numbers and times into fixed text forms that do not depend on the locale's number format.
 * formatReal takes the shortest round-trip digits and places the decimal point itself. The time
 * functions build on one another, from nowMicros through isoLocalText to the short form.
 */
#include "cloud/core/text_format.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace cloud {

QString formatReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // -0.0 compares equal to 0, so only the sign bit tells them apart.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    // From here digits and exponent describe the number: 123.45 is "12345" with exponent 2.
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int n = int(digits.size());

    std::string out;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        if (exponent >= 0) {
            // Whole numbers are padded with zeros: 1500 is "15" with exponent 3, so two zeros and
            // ".0" follow.
            if (n <= exponent + 1) {
                out = digits + std::string(size_t(exponent + 1 - n), '0') + ".0";
            } else {
                out = digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
            }
        } else {
            // 0.05 is "5" with exponent -2, so one zero goes between the point and the digit.
            out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
        }
    } else {
        out = digits.substr(0, 1);
        if (n > 1)
            out += "." + digits.substr(1);
        out += exponent >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString isoLocalText(qint64 us)
{
    qint64 ms = us / 1000;
    int micro = int(us % 1000);
    // Division truncates towards zero, so times before 1970 need a borrow: -1 gives millisecond -1
    // and 999 microseconds.
    if (micro < 0) {
        micro += 1000;
        --ms;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QString::asprintf("%03d", micro);
}

QString isoLocalNow() { return isoLocalText(nowMicros()); }

QString isoLocalTextShort(qint64 us)
{
    const QString text = isoLocalText(us);
    // The text ends in six fraction digits, so the last three are the microseconds.
    return text.endsWith(QLatin1String("000")) ? text.chopped(3) : text;
}

} // namespace cloud
