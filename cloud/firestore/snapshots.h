#pragma once
#include "cloud/firestore/references.h"

namespace cloud {

class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(DocumentReference reference, bool exists, ValueMap data)
        : m_reference(std::move(reference)), m_exists(exists), m_data(std::move(data))
    {
    }

    bool exists() const { return m_exists; }
    QString id() const { return m_reference.id(); }
    const DocumentReference& reference() const { return m_reference; }
    // The fields in stored order; empty when the document does not exist.
    const ValueMap& data() const { return m_data; }
    // The field at a dotted path, or nullptr when absent.
    const Value* field(const QString& fieldPath) const;
    bool contains(const QString& fieldPath) const { return field(fieldPath) != nullptr; }
    // The field at a dotted path; throws Error("invalid-argument") when absent.
    Value get(const QString& fieldPath) const;

private:
    DocumentReference m_reference;
    bool m_exists = false;
    ValueMap m_data;
};

class QuerySnapshot {
public:
    QuerySnapshot() = default;
    explicit QuerySnapshot(QList<DocumentSnapshot> docs) : m_docs(std::move(docs)) {}

    const QList<DocumentSnapshot>& docs() const { return m_docs; }
    qsizetype size() const { return m_docs.size(); }
    bool isEmpty() const { return m_docs.isEmpty(); }

private:
    QList<DocumentSnapshot> m_docs;
};

} // namespace cloud
