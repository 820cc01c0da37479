/*
 * Adds and strips the invisible marks around a number: -30 becomes U+2066, its three characters
 * and U+2069, and withoutIsolates drops both marks wherever they occur.
 */
#include "utils/bidi_text.h"

namespace bidi {
namespace {

constexpr QChar leftToRightIsolate(0x2066);
constexpr QChar popDirectionalIsolate(0x2069);

} // namespace

QString isolateNumber(const QString& text)
{
    return leftToRightIsolate + text + popDirectionalIsolate;
}

QString isolateNumber(qint64 value)
{
    return isolateNumber(QString::number(value));
}

QString withoutIsolates(QString text)
{
    text.remove(leftToRightIsolate);
    text.remove(popDirectionalIsolate);
    return text;
}

} // namespace bidi
