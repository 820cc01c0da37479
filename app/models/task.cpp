/*
 * Writes a Task as JSON text with a fixed key order and reads it back with strict checks. fromJson
 * lets Qt parse the text first, then has numberTokens scan the same text again for the written
 * form of its numbers. That scan relies on the earlier parse and reports no syntax errors itself.
 * The Task is filled only after the checks have passed, so a failure returns nothing but a reason.
 */
#include "models/task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

QString jsonString(const QString& text)
{
    // Let the JSON writer do the escaping: ["…"] -> "…".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the two brackets: the five bytes ["a"] become the three of "a", quotes included.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// End of the JSON string that starts at `from` (the opening quote); the index
// just past its closing quote.
qsizetype skipString(const QString& json, qsizetype from)
{
    qsizetype i = from + 1;
    while (i < json.size() && json[i] != QLatin1Char('"'))
        i += json[i] == QLatin1Char('\\') ? 2 : 1;
    return i + 1;
}

qsizetype skipSpace(const QString& json, qsizetype i)
{
    while (i < json.size() && json[i].isSpace())
        ++i;
    return i;
}

// Key -> written form of each top-level number of a JSON object text already
// known to be valid. The parsed document no longer tells 90 from 90.0, the
// written form does.
QHash<QString, QString> numberTokens(const QString& json)
{
    QHash<QString, QString> tokens;
    qsizetype i = skipSpace(json, 0) + 1;   // past '{'
    // One pass per key. An empty object leaves at once, because '}' is not a quote.
    while (true) {
        i = skipSpace(json, i);
        if (i >= json.size() || json[i] != QLatin1Char('"'))
            break;
        const qsizetype keyEnd = skipString(json, i);
        const QString rawKey = json.mid(i, keyEnd - i);
        // Wrapping the raw key in an array lets the JSON parser resolve its escapes, so the token
        // is stored under the same key that the parsed object uses.
        const QString key = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(rawKey).toUtf8()).array().at(0).toString();
        i = skipSpace(json, skipSpace(json, keyEnd) + 1);   // past ':'
        const qsizetype valueStart = i;
        // Counts open brackets inside the value, so that only a comma or closing bracket at depth
        // 0 ends it: in {"a":[1,2],"b":3} the value of a is [1,2], not [1.
        int depth = 0;
        while (i < json.size()) {
            const QChar c = json[i];
            if (c == QLatin1Char('"')) {
                // Strings are skipped whole; a comma or bracket inside one must not count.
                i = skipString(json, i);
                continue;
            }
            if (c == QLatin1Char('{') || c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == QLatin1Char(',') && depth == 0)
                break;
            ++i;
        }
        const QString value = json.mid(valueStart, i - valueStart).trimmed();
        // A JSON number starts with a digit or a minus sign, so this leaves out strings, literals,
        // arrays and objects.
        if (!value.isEmpty() && (value[0].isDigit() || value[0] == QLatin1Char('-')))
            tokens.insert(key, value);
        if (i >= json.size() || json[i] != QLatin1Char(','))
            break;
        ++i;
    }
    return tokens;
}

// Judges the spelling, not the value: 90 passes, while 90.0 and 9e1 do not.
bool isIntegerToken(const QString& token)
{
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    return integer.match(token).hasMatch();
}

} // namespace

QString Task::toJson() const
{
    // The arguments go into a single arg() call, which replaces the markers in one pass; with
    // chained calls, a title containing "%2" would itself be substituted. The text markers have no
    // quotes around them because jsonString supplies them.
    return QStringLiteral("{\"title\":%1,\"material\":%2,\"chapter\":%3,\"duration\":%4,\"date\":%5,"
                          "\"isCompleted\":%6,\"accumulatedStudyTime\":%7,\"studyType\":%8}")
        .arg(jsonString(title), jsonString(material), jsonString(chapter),
             QString::number(duration.count()), jsonString(toIsoString(date)),
             isCompleted ? QStringLiteral("true") : QStringLiteral("false"),
             QString::number(accumulatedStudyTime), jsonString(studyType));
}

std::optional<Task> Task::fromJson(const QString& json, QString* error)
{
    // `error` may be null, and it is left untouched on success.
    auto fail = [error](const QString& why) -> std::optional<Task> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!doc.isObject())
        return fail(QStringLiteral("not a JSON object"));
    const QJsonObject object = doc.object();

    // value() gives an undefined value for an absent key, so the one test covers both a missing
    // key and a wrong kind.
    for (const char* key : {"title", "material", "chapter", "date", "studyType"})
        if (!object.value(QLatin1String(key)).isString())
            return fail(QStringLiteral("\"%1\" is missing or not a string").arg(QLatin1String(key)));
    if (!object.value(QLatin1String("isCompleted")).isBool())
        return fail(QStringLiteral("\"isCompleted\" is missing or not a boolean"));
    const QHash<QString, QString> numbers = numberTokens(json);
    for (const char* key : {"duration", "accumulatedStudyTime"}) {
        const QString k = QLatin1String(key);
        // isDouble() alone would let 90.0 through; the written token settles it. A key without a
        // token yields an empty text, which fails as well.
        if (!object.value(k).isDouble() || !isIntegerToken(numbers.value(k)))
            return fail(QStringLiteral("\"%1\" is missing or not an integer").arg(k));
    }

    const std::optional<MicroDateTime> date = parseIsoDateTime(object.value(QLatin1String("date")).toString());
    if (!date)
        return fail(QStringLiteral("\"date\" is not an ISO-8601 date"));

    Task task;
    task.title = object.value(QLatin1String("title")).toString();
    task.material = object.value(QLatin1String("material")).toString();
    task.chapter = object.value(QLatin1String("chapter")).toString();
    task.duration = std::chrono::minutes(object.value(QLatin1String("duration")).toInteger());
    task.date = *date;
    task.isCompleted = object.value(QLatin1String("isCompleted")).toBool();
    task.accumulatedStudyTime = object.value(QLatin1String("accumulatedStudyTime")).toInteger();
    task.studyType = object.value(QLatin1String("studyType")).toString();
    return task;
}
