#pragma once
// A path to a field inside a document: "a.b.c" names key c of map b of map a.
// A segment written in backticks may hold dots ("`x.y`.z"). "__name__" names
// the document id.
#include "cloud/core/value.h"

#include <QStringList>

namespace cloud {

class FieldPath {
public:
    FieldPath() = default;
    explicit FieldPath(QStringList segments) : m_segments(std::move(segments)) {}

    // Throws Error("invalid-argument") for an empty path or segment.
    static FieldPath fromDotted(const QString& dotted);
    static FieldPath documentId() { return FieldPath({QStringLiteral("__name__")}); }

    const QStringList& segments() const { return m_segments; }
    bool isEmpty() const { return m_segments.isEmpty(); }
    bool isDocumentId() const;
    QString toString() const; // dotted, with backticks where a segment needs them

    // The value at this path, or nullptr when a key on the way is missing.
    const Value* lookup(const ValueMap& data) const;
    // Sets the value, creating (or replacing non-map values by) maps on the way.
    void set(ValueMap& data, Value value) const;
    // Removes the field; false when it was not there.
    bool remove(ValueMap& data) const;

    friend bool operator==(const FieldPath&, const FieldPath&) = default;

private:
    QStringList m_segments;
};

} // namespace cloud
