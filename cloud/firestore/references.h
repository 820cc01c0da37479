#pragma once
// Addresses of documents and collections, and queries over a collection. All
// are cheap values that keep their store alive; every operation that waits is
// a QCoro::Task and fails with cloud::Error.
#include "cloud/firestore/listener.h"
#include "cloud/firestore/query_spec.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace cloud {

class Firestore;
class CollectionReference;

struct SetOptions {
    bool merge = false; // merge into the existing document instead of replacing it
};

class DocumentReference {
public:
    DocumentReference() = default;
    DocumentReference(std::shared_ptr<Firestore> firestore, QString path);

    QString id() const;
    const QString& path() const { return m_path; }
    CollectionReference parent() const;
    CollectionReference collection(const QString& path) const;
    const std::shared_ptr<Firestore>& firestore() const { return m_firestore; }
    bool isValid() const { return m_firestore != nullptr; }

    QCoro::Task<DocumentSnapshot> get() const;
    QCoro::Task<> set(ValueMap data, SetOptions options = {}) const;
    // Keys are field paths ("a.b"); fails with "not-found" when the document does not exist.
    QCoro::Task<> update(ValueMap data) const;
    QCoro::Task<> del() const;

    ListenerRegistration snapshots(QObject* context, DocumentCallback onNext, ErrorCallback onError = {}) const;

    friend bool operator==(const DocumentReference& a, const DocumentReference& b)
    {
        return a.m_firestore == b.m_firestore && a.m_path == b.m_path;
    }

private:
    std::shared_ptr<Firestore> m_firestore;
    QString m_path;
};

class Query {
public:
    Query() = default;
    Query(std::shared_ptr<Firestore> firestore, QuerySpec querySpec);

    // op: "==", "!=", "<", "<=", ">", ">=", "array-contains", "array-contains-any", "in", "not-in".
    Query where(const QString& field, const QString& op, Value value) const;
    Query where(const FieldPath& field, FilterOp op, Value value) const;
    Query orderBy(const QString& field, bool descending = false) const;
    Query limit(qint64 count) const;
    // Cursors: values for the order fields in order, or a document snapshot. A
    // later start (or end) cursor replaces an earlier one.
    Query startAt(ValueList values) const;
    Query startAfter(ValueList values) const;
    Query endAt(ValueList values) const;
    Query endBefore(ValueList values) const;
    Query startAt(const DocumentSnapshot& document) const;
    Query startAfter(const DocumentSnapshot& document) const;
    Query endAt(const DocumentSnapshot& document) const;
    Query endBefore(const DocumentSnapshot& document) const;

    QCoro::Task<QuerySnapshot> get() const;
    QCoro::Task<qint64> count() const;
    ListenerRegistration snapshots(QObject* context, QueryCallback onNext, ErrorCallback onError = {}) const;

    const QuerySpec& querySpec() const { return m_querySpec; }
    const std::shared_ptr<Firestore>& firestore() const { return m_firestore; }

protected:
    std::shared_ptr<Firestore> m_firestore;
    QuerySpec m_querySpec;

private:
    Query withBound(bool start, Bound bound) const;
};

class CollectionReference : public Query {
public:
    CollectionReference() = default;
    CollectionReference(std::shared_ptr<Firestore> firestore, QString path);

    QString id() const;
    const QString& path() const { return m_querySpec.collectionPath; }
    // The document that holds this sub-collection; invalid for a root collection.
    DocumentReference parent() const;
    // A document of this collection; without an id, a new random 20-character id.
    DocumentReference doc(const QString& path = {}) const;
    // Creates a document with a random id.
    QCoro::Task<DocumentReference> add(ValueMap data) const;
};

// A random document id: 20 letters and digits.
QString autoId();

} // namespace cloud
