/*
 * Stores string pairs as one JSON object in a file, with no copy kept in memory. Each lookup reads
 * the whole file, and each change loads it, edits the map and saves it all again.
 */
#include "secure_storage/secure_storage_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

SecureStorageService::SecureStorageService(QString file, QObject* parent) : QObject(parent), file_(std::move(file))
{
    if (file_.isEmpty())
        file_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                + QStringLiteral("/secure_storage.json");
}

bool SecureStorageService::contains(const QString& key) const
{
    return load().contains(key);
}

QString SecureStorageService::read(const QString& key) const
{
    return load().value(key);
}

bool SecureStorageService::write(const QString& key, const QString& value)
{
    QMap<QString, QString> values = load();
    values.insert(key, value);
    return save(values);
}

bool SecureStorageService::remove(const QString& key)
{
    QMap<QString, QString> values = load();
    // An absent key already meets the request, so this succeeds without rewriting the file.
    if (!values.remove(key))
        return true;
    return save(values);
}

QMap<QString, QString> SecureStorageService::load() const
{
    QFile file(file_);
    QMap<QString, QString> values;
    // A file that cannot be opened, as before the first write, counts as holding no values.
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        values.insert(it.key(), it.value().toString());
    return values;
}

bool SecureStorageService::save(const QMap<QString, QString>& values)
{
    // QSaveFile does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile file(file_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrowed before the contents are written, on the temporary file that commit() renames into
    // place.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), it.value());
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // Also returns false if an earlier write failed, and the previous file then stays as it was.
    return file.commit();
}
