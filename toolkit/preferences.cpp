/*
 * Holds all preferences in one in-memory JSON object and mirrors it to a file. The constructor
 * loads the file once; after that the getters read memory alone. The setters wrap the value with a
 * one-letter kind and pass it to put(), which changes memory first and then rewrites the whole
 * file through save(). A getter answers only when the stored kind is its own, so a missing key and
 * a key of another kind both give nullopt.
 */
#include "toolkit/preferences.h"

#include "common/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <memory>

namespace toolkit {
namespace {

// Every value is stored with its kind, so integers and reals and texts that look
// like numbers come back as they went in.
QJsonObject tagged(const QString& kind, const QJsonValue& value)
{
    return QJsonObject{{QStringLiteral("t"), kind}, {QStringLiteral("v"), value}};
}

// A missing key arrives here as an undefined value, whose toObject() is empty, so the kind comes
// out as an empty string and matches no getter.
QString kindOf(const QJsonValue& entry)
{
    return entry.toObject().value(QStringLiteral("t")).toString();
}

QJsonValue valueOf(const QJsonValue& entry)
{
    return entry.toObject().value(QStringLiteral("v"));
}

QString defaultPath()
{
    const QString env = qEnvironmentVariable("VELNOR_PREFERENCES");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/preferences.json");
}

std::unique_ptr<Preferences>& appStore()
{
    static std::unique_ptr<Preferences> store;
    return store;
}

} // namespace

Preferences& Preferences::instance()
{
    auto& store = appStore();
    if (!store)
        store = std::make_unique<Preferences>(defaultPath());
    return *store;
}

// Replacing the pointer destroys the previous store, so a reference obtained earlier from
// instance() must not be used after this call.
void Preferences::useFile(const QString& path)
{
    appStore() = std::make_unique<Preferences>(path);
}

Preferences::Preferences(QString path)
    : m_path(std::move(path))
{
    load();
}

void Preferences::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    // The file exists but cannot be opened: the store starts empty, and every later save() is
    // refused, while values set in this run still live in memory.
    if (!file.open(QIODevice::ReadOnly)) {
        m_writable = false;
        velnor::logLine(QStringLiteral("Error reading preferences: ") + file.errorString());
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON with something other than an object at the top, such as an array, is treated like
    // a parse error.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the unreadable file aside instead of overwriting it.
        const QString aside = m_path + QStringLiteral(".unreadable");
        // Closed before the rename, because some platforms, Windows among them, do not rename a
        // file that is open.
        file.close();
        // QFile::rename() does not replace an existing file, so an earlier set-aside copy has to
        // go first; only the latest one is kept.
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        velnor::logLine(QStringLiteral("Error reading preferences: ") + error.errorString());
        return;
    }
    m_values = doc.object();
}

bool Preferences::save()
{
    if (!m_writable)
        return false;
    // The folder may not exist yet on a first run, and QSaveFile does not create it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        velnor::logLine(QStringLiteral("Error saving preferences: ") + file.errorString());
        return false;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    // QSaveFile writes to a temporary file and replaces the real one only here. An error during
    // write() also makes commit() fail, which is why write() is not checked; the old file then
    // stays as it was.
    if (!file.commit()) {
        velnor::logLine(QStringLiteral("Error saving preferences: ") + file.errorString());
        return false;
    }
    return true;
}

bool Preferences::put(const QString& key, const QJsonValue& value)
{
    // An entry of another kind under the same key is replaced: after setInt("a", 5) over a text,
    // getString("a") gives nullopt.
    m_values.insert(key, value);
    return save();
}

bool Preferences::contains(const QString& key) const
{
    return m_values.contains(key);
}

std::optional<QString> Preferences::getString(const QString& key) const
{
    const QJsonValue e = m_values.value(key);
    if (kindOf(e) != QLatin1String("s"))
        return std::nullopt;
    return valueOf(e).toString();
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const QJsonValue e = m_values.value(key);
    if (kindOf(e) != QLatin1String("l"))
        return std::nullopt;
    QStringList list;
    // An element that is not a text becomes an empty string, so the list keeps its length.
    for (const QJsonValue& v : valueOf(e).toArray())
        list.append(v.toString());
    return list;
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const QJsonValue e = m_values.value(key);
    if (kindOf(e) != QLatin1String("i"))
        return std::nullopt;
    // Integers are kept as text so that all 64 bits survive.
    bool ok = false;
    const qint64 v = valueOf(e).toString().toLongLong(&ok);
    // Stored text that is not a whole number within 64 bits gives nullopt rather than 0.
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const QJsonValue e = m_values.value(key);
    if (kindOf(e) != QLatin1String("d"))
        return std::nullopt;
    return valueOf(e).toDouble();
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const QJsonValue e = m_values.value(key);
    if (kindOf(e) != QLatin1String("b"))
        return std::nullopt;
    return valueOf(e).toBool();
}

bool Preferences::setString(const QString& key, const QString& value)
{
    return put(key, tagged(QStringLiteral("s"), value));
}

bool Preferences::setStringList(const QString& key, const QStringList& value)
{
    return put(key, tagged(QStringLiteral("l"), QJsonArray::fromStringList(value)));
}

bool Preferences::setInt(const QString& key, qint64 value)
{
    // A JSON number is commonly read as a double, which is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992. As text it keeps its last digit.
    return put(key, tagged(QStringLiteral("i"), QString::number(value)));
}

bool Preferences::setDouble(const QString& key, double value)
{
    // JSON cannot express infinity or NaN. The value is turned away before put(), so the earlier
    // entry stays both in memory and in the file.
    if (!std::isfinite(value))
        return false;
    return put(key, tagged(QStringLiteral("d"), value));
}

bool Preferences::setBool(const QString& key, bool value)
{
    return put(key, tagged(QStringLiteral("b"), value));
}

// Removing a missing key succeeds without touching the file. When save() fails the key is still
// gone from memory for this run.
bool Preferences::remove(const QString& key)
{
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    return save();
}

// The keys come in the sorted order of QJsonObject, not in the order they were set.
QStringList Preferences::keys() const
{
    return m_values.keys();
}

} // namespace toolkit
