/*
 * Turns dotted text into a list of segments and back, and follows such a list through nested maps
 * to read, write or remove one field. fromDotted and toString share the same quoting and escaping,
 * so a path written by one can be read by the other. The map methods go down one map per segment
 * and act on the key named by the last.
 */
#include "cloud/firestore/field_path.h"

#include "cloud/core/error.h"

namespace cloud {

FieldPath FieldPath::fromDotted(const QString& dotted)
{
    QStringList segments;
    QString current;
    bool quoted = false;
    // Tells an empty segment written as a pair of backticks, which is accepted, from one with
    // nothing written at all, as at the end of "a.", which throws.
    bool wasQuoted = false;
    auto fail = [&] {
        throw storeError(QStringLiteral("invalid-argument"),
                         QStringLiteral("Invalid field path (%1). Paths must not be empty, begin with '.', end "
                                        "with '.', or contain '..'")
                             .arg(dotted));
    };
    for (qsizetype i = 0; i < dotted.size(); ++i) {
        const QChar c = dotted[i];
        if (c == QLatin1Char('`')) {
            quoted = !quoted;
            wasQuoted = true;
        } else if (c == QLatin1Char('\\') && quoted && i + 1 < dotted.size()) {
            // The next character is taken as it is, so an escaped backtick does not end the
            // quotes. Outside quotes a backslash is an ordinary character.
            current += dotted[++i];
        } else if (c == QLatin1Char('.') && !quoted) {
            if (current.isEmpty() && !wasQuoted)
                fail();
            segments << current;
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    if (quoted || (current.isEmpty() && !wasQuoted))
        fail();
    segments << current;
    return FieldPath(segments);
}

bool FieldPath::isDocumentId() const
{
    return m_segments.size() == 1 && m_segments.front() == QLatin1String("__name__");
}

QString FieldPath::toString() const
{
    QStringList parts;
    for (const QString& s : m_segments) {
        bool simple = !s.isEmpty() && !s.front().isDigit();
        for (const QChar c : s)
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
                simple = false;
        if (simple) {
            parts << s;
        } else {
            QString q = s;
            // Backslashes are doubled first. In the other order, those added before backticks
            // would be doubled as well, and fromDotted would then read the backtick as a closing
            // one.
            q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('`'), QLatin1String("\\`"));
            parts << QLatin1Char('`') + q + QLatin1Char('`');
        }
    }
    return parts.join(QLatin1Char('.'));
}

const Value* FieldPath::lookup(const ValueMap& data) const
{
    const ValueMap* map = &data;
    const Value* v = nullptr;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        v = map->find(m_segments[i]);
        if (!v)
            return nullptr;
        if (i + 1 < m_segments.size()) {
            if (!v->isMap())
                return nullptr;
            map = &v->asMap();
        }
    }
    return v;
}

void FieldPath::set(ValueMap& data, Value value) const
{
    ValueMap* map = &data;
    // Stops one short of the end, as the last segment is the key to write. The path must have at
    // least one segment.
    for (qsizetype i = 0; i + 1 < m_segments.size(); ++i)
        map = &(*map)[m_segments[i]].mapRef();
    map->insert(m_segments.back(), std::move(value));
}

bool FieldPath::remove(ValueMap& data) const
{
    ValueMap* map = &data;
    for (qsizetype i = 0; i + 1 < m_segments.size(); ++i) {
        // Uses find rather than [] so that a removal that fails adds no maps on the way. Maps that
        // become empty stay: removing a.b from {a: {b: 1}} leaves {a: {}}.
        Value* v = map->find(m_segments[i]);
        if (!v || !v->isMap())
            return false;
        map = &v->mapRef();
    }
    return map->remove(m_segments.back());
}

} // namespace cloud
