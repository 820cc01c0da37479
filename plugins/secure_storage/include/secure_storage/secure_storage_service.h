#pragma once
// Small secret values kept for this user: a file readable by the user alone,
// replaced whole on every write. Values are never logged.
#include <QMap>
#include <QObject>
#include <QString>

class SecureStorageService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "secure_storage";

    // Keeps its values in file (by default a file of the user's application data).
    explicit SecureStorageService(QString file = {}, QObject* parent = nullptr);

    bool contains(const QString& key) const;
    QString read(const QString& key) const;
    // False when the file could not be written (the value is then not kept).
    bool write(const QString& key, const QString& value);
    bool remove(const QString& key);

private:
    QMap<QString, QString> load() const;
    bool save(const QMap<QString, QString>& values);

    QString file_;
};
