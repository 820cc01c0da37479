#pragma once
// Numbers inside right-to-left text. A number on its own in an Arabic line is
// laid out right to left, so its sign drifts after the digits ("30-"). Wrapped
// in a left-to-right isolate it keeps its own order (sign, digits, decimals)
// and the text around it keeps its direction.
#include <QString>

namespace bidi {

// `text` (a number as written, with its sign) between a left-to-right isolate
// and its closing mark.
QString isolateNumber(const QString& text);
QString isolateNumber(qint64 value);

// `text` without the isolate marks (what a reader sees, character for character).
QString withoutIsolates(QString text);

} // namespace bidi
