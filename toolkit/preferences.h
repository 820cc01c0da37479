#pragma once
// The local key-value preference store of the whole application: texts, lists
// of texts, integers, reals and booleans under free-form keys (any text is a
// valid key; nothing is split on "/" or "\"). Values are kept in one JSON file,
// written atomically after every change.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace toolkit {

class Preferences {
public:
    // The application's store. Its file is $VELNOR_PREFERENCES when set, else
    // preferences.json in the application's local data folder.
    static Preferences& instance();
    // Points the application's store at another file (tests); reloads from it.
    static void useFile(const QString& path);

    explicit Preferences(QString path);

    bool contains(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;

    // Each setter stores the value and writes the file; false when the file
    // could not be written (the value is still kept for this run).
    bool setString(const QString& key, const QString& value);
    bool setStringList(const QString& key, const QStringList& value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setBool(const QString& key, bool value);
    bool remove(const QString& key);

    QStringList keys() const;
    QString path() const { return m_path; }

private:
    void load();
    bool save();
    bool put(const QString& key, const QJsonValue& value);

    QString m_path;
    QJsonObject m_values;
    bool m_writable = true;   // false after a file that could not be read, so it is never overwritten
};

} // namespace toolkit
