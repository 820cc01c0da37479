#pragma once
// Typed JSON for values, used by the back office's import and export. Plain
// JSON kinds map one to one and keep integers apart from reals by how the
// number is written; the other kinds are objects with one tagged key:
//
//   12                 integer          12.0, 0.5, 1e-7     real
//   "text"             text             null, true, false
//   {"$timestamp": "2024-01-02T03:04:05.123456789Z"}
//   {"$bytes": "<base64>"}              {"$ref": "users/abc"}
//   {"$real": "NaN" | "Infinity" | "-Infinity"}
//   {"$map": {...}}    a map whose only key begins with "$"
#include "cloud/core/value.h"

#include <stdexcept>
#include <vector>

namespace cloud::json {

// A parse or conversion failure; line is 1-based (0 when unknown).
class Error : public std::runtime_error {
public:
    Error(int line, const QString& message);
    int line() const { return m_line; }
    QString message() const { return m_message; }

private:
    int m_line;
    QString m_message;
};

// A parsed JSON document that remembers where each value starts.
struct Node {
    enum class Kind { Null, Boolean, Integer, Real, Text, Array, Object };
    Kind kind = Kind::Null;
    int line = 0;
    bool boolean = false;
    qint64 integer = 0;
    double real = 0;
    QString text;
    std::vector<Node> items;                          // Array
    std::vector<std::pair<QString, Node>> members;    // Object, in file order

    const Node* member(const QString& key) const;
};

// Strict JSON (no comments, no trailing commas, no duplicate keys). Throws Error.
Node parse(const QByteArray& utf8);

// Converts a node to a value; `path` names the node in messages. Throws Error.
Value toValue(const Node& node, const QString& path);

// Reads one typed value from a JSON text.
Value read(const QByteArray& utf8);

// Writes a value as typed JSON, indented by `indent` spaces per level (0: one line).
QByteArray write(const Value& value, int indent = 2);
void write(const Value& value, QByteArray& out, int indent, int level);
void writeString(const QString& text, QByteArray& out);

} // namespace cloud::json
