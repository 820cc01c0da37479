/*
 * Converts between JSON text and Value in two stages on the way in and one on the way out. Reading
 * first turns the bytes into a tree of Node that remembers line numbers, then maps that tree to
 * Values, where an object whose only key begins with '$' stands for a kind that JSON lacks.
 * Writing walks a Value directly and emits the same tagged forms, wrapping any map that would
 * otherwise be mistaken for one. Problems in either direction are reported by throwing Error.
 */
#include "cloud/core/value_json.h"

#include "cloud/core/text_format.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>

namespace cloud::json {

Error::Error(int line, const QString& message)
    : std::runtime_error((line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message).toStdString())
    , m_line(line)
    , m_message(message)
{
}

// Scans the members in document order. The result points into the members vector, so it stays
// valid only until that vector changes.
const Node* Node::member(const QString& key) const
{
    for (const auto& [k, v] : members)
        if (k == key)
            return &v;
    return nullptr;
}

namespace {

// Recursive descent over a single cursor, m_p, which only moves forward. The parser keeps bare
// pointers into the caller's byte array, so that array must outlive it and stay unchanged. A raw
// newline inside a string is rejected, which is why skipSpace() is the only place that has to
// count lines.
class Parser {
public:
    explicit Parser(const QByteArray& text) : m_p(text.constData()), m_end(text.constData() + text.size()) {}

    Node document()
    {
        // A UTF-8 byte order mark is tolerated at the very start only; anywhere else between
        // tokens its bytes are an unexpected character.
        if (m_end - m_p >= 3 && quint8(m_p[0]) == 0xEF && quint8(m_p[1]) == 0xBB && quint8(m_p[2]) == 0xBF)
            m_p += 3;
        skipSpace();
        Node n = value(0);
        skipSpace();
        if (m_p != m_end)
            fail(QStringLiteral("unexpected text after the end of the document"));
        return n;
    }

private:
    const char* m_p;
    const char* m_end;
    int m_line = 1;

    // Reports the line the cursor has reached. Being noreturn, it lets value() end on a call to it
    // without a return statement.
    [[noreturn]] void fail(const QString& message) { throw Error(m_line, message); }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n')) {
            if (*m_p == '\n')
                ++m_line;
            ++m_p;
        }
    }

    void expect(char c)
    {
        skipSpace();
        if (m_p >= m_end || *m_p != c)
            fail(QStringLiteral("expected '%1'").arg(QLatin1Char(c)));
        ++m_p;
    }

    // Consumes the word only on a full match, leaving the cursor alone otherwise. It does not
    // check what follows: in "truex" it takes "true", and the caller then rejects the "x".
    bool literal(const char* word)
    {
        const size_t n = strlen(word);
        if (size_t(m_end - m_p) >= n && memcmp(m_p, word, n) == 0) {
            m_p += n;
            return true;
        }
        return false;
    }

    // Reads one value of any kind and leaves the cursor just after it. The depth starts at 0 and
    // grows by one per enclosing array or object; the limit bounds the recursion here and
    // therefore also in toValue(), which walks the resulting tree.
    Node value(int depth)
    {
        if (depth > 200)
            fail(QStringLiteral("nesting too deep"));
        skipSpace();
        Node n;
        // Taken after the spaces are skipped, so it is the line where the value itself begins.
        // Later errors about the meaning of the value use it, when the cursor is long gone.
        n.line = m_line;
        if (m_p >= m_end)
            fail(QStringLiteral("unexpected end of the document"));
        const char c = *m_p;
        if (c == '{') {
            ++m_p;
            n.kind = Node::Kind::Object;
            skipSpace();
            if (m_p < m_end && *m_p == '}') {
                ++m_p;
                return n;
            }
            // After a comma the loop demands another key, so a trailing comma as in {"a":1,}
            // fails. The empty object has to be handled before the loop for the same reason.
            for (;;) {
                skipSpace();
                if (m_p >= m_end || *m_p != '"')
                    fail(QStringLiteral("expected a key in double quotes"));
                const int keyLine = m_line;
                QString key = string();
                // Duplicates must be refused here, because ValueMap::insert() would later replace
                // the first value without notice.
                if (n.member(key))
                    throw Error(keyLine, QStringLiteral("duplicate key \"%1\"").arg(key));
                expect(':');
                Node member = value(depth + 1);
                n.members.emplace_back(std::move(key), std::move(member));
                skipSpace();
                if (m_p < m_end && *m_p == ',') {
                    ++m_p;
                    continue;
                }
                if (m_p < m_end && *m_p == '}') {
                    ++m_p;
                    return n;
                }
                fail(QStringLiteral("expected ',' or '}'"));
            }
        }
        if (c == '[') {
            ++m_p;
            n.kind = Node::Kind::Array;
            skipSpace();
            if (m_p < m_end && *m_p == ']') {
                ++m_p;
                return n;
            }
            // As with objects, a comma must be followed by another element: in [1,] the recursive
            // call meets ']' and fails on it.
            for (;;) {
                n.items.push_back(value(depth + 1));
                skipSpace();
                if (m_p < m_end && *m_p == ',') {
                    ++m_p;
                    continue;
                }
                if (m_p < m_end && *m_p == ']') {
                    ++m_p;
                    return n;
                }
                fail(QStringLiteral("expected ',' or ']'"));
            }
        }
        if (c == '"') {
            n.kind = Node::Kind::Text;
            n.text = string();
            return n;
        }
        if (literal("true")) {
            n.kind = Node::Kind::Boolean;
            n.boolean = true;
            return n;
        }
        if (literal("false")) {
            n.kind = Node::Kind::Boolean;
            return n;
        }
        // Returned untouched, so this relies on a fresh Node being of kind Null, just as "false"
        // above relies on its boolean starting out false.
        if (literal("null"))
            return n;
        if (c == '-' || (c >= '0' && c <= '9'))
            return number(n);
        fail(QStringLiteral("unexpected character '%1'").arg(QLatin1Char(c)));
    }

    // Expects the cursor on '-' or a digit. It first walks the JSON grammar by hand, since
    // from_chars alone is laxer (it would take "01"), and then converts exactly the span that was
    // checked. The node is passed in to keep its line.
    Node number(Node n)
    {
        const char* start = m_p;
        auto digit = [&] { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; };
        if (*m_p == '-')
            ++m_p;
        if (!digit())
            fail(QStringLiteral("malformed number"));
        if (*m_p == '0') {
            ++m_p;
            if (digit())
                fail(QStringLiteral("malformed number (leading zero)"));
        } else {
            while (digit())
                ++m_p;
        }
        // The spelling decides the kind, not the numeric value: 40 is an integer, while 40.0 and
        // 4e1 are reals. Value treats the two as distinct, so this must not be normalised.
        bool real = false;
        if (m_p < m_end && *m_p == '.') {
            real = true;
            ++m_p;
            if (!digit())
                fail(QStringLiteral("malformed number"));
            while (digit())
                ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            real = true;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digit())
                fail(QStringLiteral("malformed number"));
            while (digit())
                ++m_p;
        }
        if (real) {
            n.kind = Node::Kind::Real;
            auto res = std::from_chars(start, m_p, n.real);
            if (res.ec == std::errc::result_out_of_range)
                fail(QStringLiteral("number out of range"));
        } else {
            // An integer too large for the field is refused rather than quietly turned into a
            // real, which would change its kind and could lose digits.
            n.kind = Node::Kind::Integer;
            auto res = std::from_chars(start, m_p, n.integer);
            if (res.ec == std::errc::result_out_of_range)
                fail(QStringLiteral("integer out of range (write it as a real, with a decimal point)"));
        }
        return n;
    }

    // Collects the content as UTF-8 bytes, with escapes already resolved, and decodes the whole at
    // the end. Decoding byte by byte would break characters that take several bytes. The cursor
    // must be on the opening quote.
    QString string()
    {
        ++m_p; // opening quote
        QByteArray raw;
        for (;;) {
            if (m_p >= m_end)
                fail(QStringLiteral("unterminated string"));
            const char c = *m_p++;
            if (c == '"')
                break;
            if (quint8(c) < 0x20)
                fail(QStringLiteral("control character in a string"));
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (m_p >= m_end)
                fail(QStringLiteral("unterminated string"));
            const char e = *m_p++;
            switch (e) {
            case '"': raw += '"'; break;
            case '\\': raw += '\\'; break;
            case '/': raw += '/'; break;
            case 'b': raw += '\b'; break;
            case 'f': raw += '\f'; break;
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (!(m_end - m_p >= 2 && m_p[0] == '\\' && m_p[1] == 'u'))
                        fail(QStringLiteral("unpaired surrogate in \\u escape"));
                    m_p += 2;
                    const char32_t lo = hex4();
                    if (lo < 0xDC00 || lo > 0xDFFF)
                        fail(QStringLiteral("unpaired surrogate in \\u escape"));
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail(QStringLiteral("unpaired surrogate in \\u escape"));
                }
                raw += QString::fromUcs4(&cp, 1).toUtf8();
                break;
            }
            default: fail(QStringLiteral("unknown escape '\\%1'").arg(QLatin1Char(e)));
            }
        }
        // Stateless makes a sequence cut off at the end of the string count as an error instead of
        // being held back for a next call. hasError() is meaningful only after the conversion to
        // QString has run.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = decoder.decode(raw);
        if (decoder.hasError())
            fail(QStringLiteral("string is not valid UTF-8"));
        return s;
    }

    // Reads exactly four hex digits, the first being the most significant: "00e9" builds 0, 0,
    // 0xe, 0xe9. The length is checked up front, so the loop can advance without testing for the
    // end.
    char32_t hex4()
    {
        if (m_end - m_p < 4)
            fail(QStringLiteral("malformed \\u escape"));
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= char32_t(c - 'A' + 10);
            else
                fail(QStringLiteral("malformed \\u escape"));
        }
        return v;
    }
};

[[noreturn]] void badValue(const Node& n, const QString& path, const QString& message)
{
    throw Error(n.line, path + QStringLiteral(": ") + message);
}

// Decodes an object that toValue() has found to have exactly one member, with a key beginning with
// '$'; front() depends on that. Each tag either returns a value or throws, so an unknown tag never
// falls back to an ordinary map.
Value taggedValue(const Node& n, const QString& path)
{
    const auto& [tag, inner] = n.members.front();
    const QString innerPath = path + QLatin1Char('.') + tag;
    if (tag == QLatin1String("$timestamp")) {
        if (inner.kind != Node::Kind::Text)
            badValue(inner, innerPath, QStringLiteral("expected a text like \"2024-01-31T12:00:00.000000Z\""));
        const auto ts = Timestamp::fromIsoString(inner.text);
        if (!ts)
            badValue(inner, innerPath,
                     QStringLiteral("\"%1\" is not a timestamp between the years 1 and 9999 "
                                    "(like \"2024-01-31T12:00:00.000000Z\")")
                         .arg(inner.text));
        return *ts;
    }
    if (tag == QLatin1String("$bytes")) {
        if (inner.kind != Node::Kind::Text)
            badValue(inner, innerPath, QStringLiteral("expected base64 text"));
        // Characters outside Latin-1 become '?', which is not in the base64 alphabet, so the
        // strict decoding option rejects them too.
        auto decoded = QByteArray::fromBase64Encoding(inner.text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            badValue(inner, innerPath, QStringLiteral("not valid base64"));
        return Value::bytes(*decoded);
    }
    if (tag == QLatin1String("$ref")) {
        if (inner.kind != Node::Kind::Text || inner.text.isEmpty())
            badValue(inner, innerPath, QStringLiteral("expected a document path"));
        // A document path alternates collection and document, so it has an even number of
        // segments: "users/abc" passes and "users" does not. The search for an empty segment
        // catches doubled, leading and trailing slashes.
        const QStringList segs = inner.text.split(QLatin1Char('/'));
        if (segs.size() % 2 != 0 || segs.contains(QString()))
            badValue(inner, innerPath, QStringLiteral("\"%1\" is not a document path").arg(inner.text));
        return Reference{inner.text};
    }
    if (tag == QLatin1String("$real")) {
        if (inner.kind == Node::Kind::Real)
            return inner.real;
        // A whole number is accepted under this tag and still becomes a real, so {"$real": 1}
        // yields 1.0 and not the integer 1.
        if (inner.kind == Node::Kind::Integer)
            return double(inner.integer);
        if (inner.kind == Node::Kind::Text) {
            if (inner.text == QLatin1String("NaN"))
                return std::numeric_limits<double>::quiet_NaN();
            if (inner.text == QLatin1String("Infinity"))
                return std::numeric_limits<double>::infinity();
            if (inner.text == QLatin1String("-Infinity"))
                return -std::numeric_limits<double>::infinity();
        }
        badValue(inner, innerPath, QStringLiteral("expected a number, \"NaN\", \"Infinity\" or \"-Infinity\""));
    }
    if (tag == QLatin1String("$map")) {
        if (inner.kind != Node::Kind::Object)
            badValue(inner, innerPath, QStringLiteral("expected an object"));
        // The inner object is copied member by member instead of being passed to toValue(), which
        // would take its key for a tag again. Its values do go through toValue(), so tags deeper
        // down still work: {"$map": {"$ref": 1}} is a map with the key "$ref".
        ValueMap m;
        for (const auto& [k, v] : inner.members)
            m.insert(k, toValue(v, innerPath + QLatin1Char('.') + k));
        return m;
    }
    badValue(n, path,
             QStringLiteral("unknown tag \"%1\" (known: $timestamp, $bytes, $ref, $real, $map; "
                            "wrap a map whose only key begins with '$' in {\"$map\": ...})")
                 .arg(tag));
}

} // namespace

Node parse(const QByteArray& utf8) { return Parser(utf8).document(); }

// The path serves only error messages; it grows by ".key" or "[index]" on the way down, for
// example "value.tags[2]".
Value toValue(const Node& n, const QString& path)
{
    switch (n.kind) {
    case Node::Kind::Null: return Value();
    case Node::Kind::Boolean: return n.boolean;
    case Node::Kind::Integer: return n.integer;
    case Node::Kind::Real: return n.real;
    case Node::Kind::Text: return n.text;
    case Node::Kind::Array: {
        ValueList list;
        list.reserve(qsizetype(n.items.size()));
        for (size_t i = 0; i < n.items.size(); ++i)
            list.append(toValue(n.items[i], path + QStringLiteral("[%1]").arg(i)));
        return list;
    }
    case Node::Kind::Object: {
        // Only a lone '$' key marks a tag. {"$a": 1, "b": 2} is a plain map, and write() applies
        // the same test to decide when to wrap.
        if (n.members.size() == 1 && n.members.front().first.startsWith(QLatin1Char('$')))
            return taggedValue(n, path);
        ValueMap m;
        for (const auto& [k, v] : n.members)
            m.insert(k, toValue(v, path + QLatin1Char('.') + k));
        return m;
    }
    }
    // Each case above returns, so this is reached only for a kind that none of them names.
    return {};
}

Value read(const QByteArray& utf8) { return toValue(parse(utf8), QStringLiteral("value")); }

// Appends the text in quotes, working on UTF-8 bytes. Bytes of non-ASCII characters are copied as
// they are, since everything that needs an escape is a single ASCII byte.
void writeString(const QString& text, QByteArray& out)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (quint8(c) < 0x20)
                out += QByteArray("\\u") + QByteArray::number(int(c), 16).rightJustified(4, '0');
            else
                out += c;
        }
    }
    out += '"';
}

namespace {

// With an indent of 0 or less nothing is written, which makes the output compact on one line.
// Otherwise the next line starts with indent times level spaces.
void newline(QByteArray& out, int indent, int level)
{
    if (indent <= 0)
        return;
    out += '\n';
    out += QByteArray(indent * level, ' ');
}

// Here innerJson must already be finished JSON, quotes and escapes included, because it is
// inserted unchanged.
void writeTagged(const char* tag, const QByteArray& innerJson, QByteArray& out, int indent, int level)
{
    out += '{';
    newline(out, indent, level + 1);
    out += '"';
    out += tag;
    out += indent > 0 ? "\": " : "\":";
    out += innerJson;
    newline(out, indent, level);
    out += '}';
}

} // namespace

// Appends to out without indenting the first line, as the caller has already placed it. The level
// is that of the line holding the value; children go one deeper and closing brackets return to it.
void write(const Value& v, QByteArray& out, int indent, int level)
{
    switch (v.type()) {
    case Value::Type::Null: out += "null"; return;
    case Value::Type::Boolean: out += v.asBool() ? "true" : "false"; return;
    case Value::Type::Integer: out += QByteArray::number(v.asInt()); return;
    case Value::Type::Real: {
        const double d = v.asDouble();
        // JSON has no notation for NaN or the infinities, so they go out as text under $real. To
        // read back as the same kind, the output of formatReal() needs a point or exponent for
        // finite values and one of the spellings taggedValue() knows for the others.
        if (std::isfinite(d)) {
            out += formatReal(d).toLatin1();
        } else {
            QByteArray inner;
            writeString(formatReal(d), inner);
            writeTagged("$real", inner, out, indent, level);
        }
        return;
    }
    case Value::Type::Text: writeString(v.asText(), out); return;
    case Value::Type::Timestamp: {
        QByteArray inner;
        writeString(v.asTimestamp().toIsoString(), inner);
        writeTagged("$timestamp", inner, out, indent, level);
        return;
    }
    case Value::Type::Bytes: {
        // The base64 alphabet contains neither quotes nor backslashes, so plain quotes suffice
        // without writeString().
        writeTagged("$bytes", '"' + v.asBytes().toBase64() + '"', out, indent, level);
        return;
    }
    case Value::Type::Reference: {
        QByteArray inner;
        writeString(v.asReference().path, inner);
        writeTagged("$ref", inner, out, indent, level);
        return;
    }
    case Value::Type::List: {
        const ValueList& list = v.asList();
        if (list.isEmpty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            newline(out, indent, level + 1);
            write(list[i], out, indent, level + 1);
        }
        newline(out, indent, level);
        out += ']';
        return;
    }
    case Value::Type::Map: {
        const ValueMap& map = v.asMap();
        if (map.isEmpty()) {
            out += "{}";
            return;
        }
        // Without the wrapper, a map such as {"$ref": 1} would be read back as a tag. The wrapper
        // adds a nesting level, so at level 0 the entries stand at level 2, the inner brace closes
        // at level 1 and the outer one at 0.
        const bool wrap = map.size() == 1 && map.begin()->first.startsWith(QLatin1Char('$'));
        const int inner = wrap ? level + 1 : level;
        if (wrap) {
            out += '{';
            newline(out, indent, level + 1);
            out += indent > 0 ? "\"$map\": " : "\"$map\":";
        }
        out += '{';
        bool first = true;
        for (const auto& [k, e] : map) {
            if (!first)
                out += ',';
            first = false;
            newline(out, indent, inner + 1);
            writeString(k, out);
            out += indent > 0 ? ": " : ":";
            write(e, out, indent, inner + 1);
        }
        newline(out, indent, inner);
        out += '}';
        if (wrap) {
            newline(out, indent, level);
            out += '}';
        }
        return;
    }
    // Sentinels have no JSON form. When one sits inside a list or map, the text appended before it
    // stays in out, so a caller that passes its own buffer must discard it after the exception.
    case Value::Type::Sentinel: throw Error(0, QStringLiteral("a field transform cannot be written as JSON"));
    }
}

QByteArray write(const Value& v, int indent)
{
    QByteArray out;
    write(v, out, indent, 0);
    return out;
}

} // namespace cloud::json
