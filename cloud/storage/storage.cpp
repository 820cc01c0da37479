/*
 * Turns paths and addresses into references that pair a storage with a normalized object path,
 * then forwards each transfer or deletion to that storage's virtual methods.
 */
#include "cloud/storage/storage.h"

namespace cloud {

StorageReference::StorageReference(std::shared_ptr<Storage> storage, QString path)
    : m_storage(std::move(storage)), m_path(std::move(path))
{
}

// Without a slash, lastIndexOf gives -1 and mid(0) returns the whole path; "posts/u1/a.png" gives
// "a.png".
QString StorageReference::name() const { return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1); }

StorageReference StorageReference::child(const QString& path) const
{
    // Going back through ref() normalizes the joined path again, so a bad child path throws here.
    // An empty parent adds no leading slash.
    return m_storage->ref(m_path.isEmpty() ? path : m_path + QLatin1Char('/') + path);
}

QCoro::Task<TaskSnapshot> StorageReference::putFile(QString localFile, ProgressCallback onProgress) const
{
    return m_storage->putFile(m_path, std::move(localFile), std::move(onProgress));
}

QCoro::Task<TaskSnapshot> StorageReference::putData(QByteArray data, ProgressCallback onProgress) const
{
    return m_storage->putData(m_path, std::move(data), std::move(onProgress));
}

QCoro::Task<QString> StorageReference::getDownloadURL() const { return m_storage->downloadUrl(m_path); }

QCoro::Task<QByteArray> StorageReference::getData(qint64 maxSize) const
{
    return m_storage->getData(m_path, maxSize);
}

QCoro::Task<> StorageReference::del() const { return m_storage->remove(m_path); }

// shared_from_this needs the storage to be owned by a shared_ptr already; the reference then keeps
// it alive.
StorageReference Storage::ref(const QString& path) { return StorageReference(shared_from_this(), normalizePath(path)); }

StorageReference Storage::refFromURL(const QString& url) { return StorageReference(shared_from_this(), pathFromUrl(url)); }

} // namespace cloud
