#pragma once
// The disk cache of downloaded pictures: one file per address in one folder,
// bounded in total size. Reading an entry renews its time; when the folder
// grows past its bound, the entries used longest ago are deleted first.
// Safe to use from several threads.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace toolkit {

class ImageDiskCache {
public:
    ImageDiskCache(QString directory, qint64 maxBytes);

    // The bytes stored for `key`, or nullopt; a hit renews the entry's time.
    std::optional<QByteArray> get(const QString& key);
    // Stores the bytes (atomically), then trims the folder to its bound. An entry
    // larger than the whole bound is not stored. False when nothing was stored.
    bool put(const QString& key, const QByteArray& bytes);
    void remove(const QString& key);

    qint64 maxBytes() const;
    void setMaxBytes(qint64 maxBytes);
    QString directory() const { return m_directory; }
    // Bytes held by the entries (as last counted).
    qint64 totalBytes();

private:
    struct Entry {
        qint64 size = 0;
        QDateTime used;
    };
    QString fileName(const QString& key) const;
    void scanLocked();
    void trimLocked(const QString& newest);

    const QString m_directory;
    qint64 m_maxBytes;
    QMutex m_mutex;
    bool m_scanned = false;
    QHash<QString, Entry> m_entries;   // by file name
    qint64 m_total = 0;
};

} // namespace toolkit
