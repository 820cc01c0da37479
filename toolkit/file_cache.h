#pragma once
// A size-bounded cache of downloaded files in a folder that only this user
// can read. Entries are named by their key (letters, digits, '.', '_' and
// '-' only); each is written whole to a temporary file and then renamed, so a
// broken write leaves nothing under the key. When the total passes the bound
// the least recently used entries go first.
#include <QByteArray>
#include <QString>

#include <optional>

namespace toolkit {

class FileCache {
public:
    // `directory` is created (owner-only) when missing.
    FileCache(QString directory, qint64 maxBytes);

    // The process-wide cache of downloads, under the user's cache folder.
    static FileCache& instance();

    // The entry's file when it is cached (it counts as used now).
    std::optional<QString> getFile(const QString& key) const;
    // Stores `bytes` under `key` and gives the entry's file; throws
    // std::runtime_error when the key is not usable or the write fails.
    QString putFile(const QString& key, const QByteArray& bytes);
    void removeFile(const QString& key);

    QString directory() const { return m_directory; }
    qint64 maxBytes() const { return m_maxBytes; }
    qint64 totalBytes() const;
    static bool isUsableKey(const QString& key);

private:
    void trim(const QString& keep);
    QString m_directory;
    qint64 m_maxBytes;
};

} // namespace toolkit
