/*
 * Finds the INI file, copies all its keys as text into a raw table, then fills the typed fields
 * from that table. Fields whose key is absent keep the defaults of the struct. Numbers and the
 * listen mode are checked on the way, and a bad one throws instead of falling back. Callers
 * normally enter through load(), which picks the file and hands it to fromFile().
 */
#include "cloud/core/settings.h"

#include "cloud/core/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace cloud {

// Looks in the raw table only, so the text is not trimmed and the defaults of typed fields are not
// seen. The fallback serves absent keys; a key present with an empty value gives the empty text.
QString Settings::value(const QString& key, const QString& fallback) const { return raw.value(key, fallback); }

QString Settings::defaultProjectDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("project"));
}

Settings Settings::fromFile(const QString& path)
{
    // QSettings takes a missing file for an empty one and reports no error, so without this test a
    // wrong path would quietly give the defaults.
    if (!QFileInfo(path).isReadable())
        throw Error(QStringLiteral("core/invalid-settings"), QStringLiteral("Cannot read the settings file %1").arg(path));
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Error(QStringLiteral("core/invalid-settings"), QStringLiteral("The settings file %1 is malformed").arg(path));

    Settings s;
    s.sourceFile = QFileInfo(path).absoluteFilePath();
    // The table must be filled before the helpers below run, since they read from it and not from
    // the INI object.
    for (const QString& key : ini.allKeys())
        s.raw.insert(key, ini.value(key).toString());
    // A key that is present replaces the default even when its value is blank: "cloud/databaseId="
    // leaves an empty id, not "(default)".
    auto get = [&](const char* key, QString& field) {
        const QString k = QString::fromLatin1(key);
        if (s.raw.contains(k))
            field = s.raw.value(k).trimmed();
    };
    get("backend/kind", s.backend);
    get("local/project", s.projectDir);
    get("local/session", s.session);
    get("cloud/apiKey", s.cloud.apiKey);
    get("cloud/appId", s.cloud.appId);
    get("cloud/messagingSenderId", s.cloud.messagingSenderId);
    get("cloud/projectId", s.cloud.projectId);
    get("cloud/authDomain", s.cloud.authDomain);
    get("cloud/storageBucket", s.cloud.storageBucket);
    get("cloud/measurementId", s.cloud.measurementId);
    get("cloud/databaseId", s.cloud.databaseId);
    get("cloud/authEmulatorHost", s.cloud.authEmulatorHost);
    get("cloud/firestoreEmulatorHost", s.cloud.firestoreEmulatorHost);
    get("cloud/storageEmulatorHost", s.cloud.storageEmulatorHost);
    // An absent key keeps the default interval. Otherwise " 250 " is read as 250, while "50",
    // "1.5", an empty value or a number too large for int throws.
    auto getMs = [&](const char* key, int& field) {
        const QString k = QString::fromLatin1(key);
        if (!s.raw.contains(k))
            return;
        bool ok = false;
        const int ms = s.raw.value(k).trimmed().toInt(&ok);
        if (!ok || ms < 100)
            throw Error(QStringLiteral("core/invalid-settings"),
                        QStringLiteral("%1 must be a whole number of milliseconds, at least 100.").arg(k));
        field = ms;
    };
    getMs("cloud/documentPollMs", s.cloud.documentPollMs);
    getMs("cloud/queryPollMs", s.cloud.queryPollMs);
    // The mode is stored in lower case, so "Stream" becomes "stream" and readers can compare
    // exactly. An empty value is rejected like any other unknown word.
    if (s.raw.contains(QStringLiteral("cloud/listen"))) {
        const QString listen = s.raw.value(QStringLiteral("cloud/listen")).trimmed().toLower();
        if (listen != QLatin1String("auto") && listen != QLatin1String("stream") && listen != QLatin1String("poll"))
            throw Error(QStringLiteral("core/invalid-settings"),
                        QStringLiteral("cloud/listen must be auto, stream or poll."));
        s.cloud.listen = listen;
    }
    get("cdn/storageHost", s.cdn.storageHost);
    get("cdn/zoneName", s.cdn.zoneName);
    get("cdn/accessKey", s.cdn.accessKey);
    get("cdn/publicBaseUrl", s.cdn.publicBaseUrl);
    get("video/libraryId", s.video.libraryId);
    get("video/apiKey", s.video.apiKey);
    get("video/apiBase", s.video.apiBase);
    get("video/playerBase", s.video.playerBase);
    get("push/serviceAccountFile", s.pushServiceAccountFile);
    get("push/sendHost", s.pushSendHost);
    get("links/advertiserConsole", s.links.advertiserConsole);
    get("links/supportPhone", s.links.supportPhone);
    get("links/customerServiceChat", s.links.customerServiceChat);
    get("links/appStorePage", s.links.appStorePage);
    get("links/linksPage", s.links.linksPage);
    get("links/defaultPostAvatarUrl", s.links.defaultPostAvatarUrl);
    get("links/howToUseVideoUrl", s.links.howToUseVideoUrl);
    get("info/contactAddress", s.info.contactAddress);
    get("info/developerCredit", s.info.developerCredit);
    get("info/donationAccount", s.info.donationAccount);
    get("info/donationKey", s.info.donationKey);
    get("app/defaultAvatarUrl", s.defaultAvatarUrl);
    get("app/version", s.version);
    get("app/wideVersion", s.wideVersion);

    // Runs after the keys are read, because a blank avatar key has by then overwritten the default
    // with an empty text.
    for (QString* avatar : {&s.defaultAvatarUrl, &s.links.defaultPostAvatarUrl})
        if (avatar->isEmpty())
            *avatar = kShippedAvatarUrl;

    // A relative project folder is relative to the settings file.
    if (!s.projectDir.isEmpty() && QDir::isRelativePath(s.projectDir))
        s.projectDir = QFileInfo(path).absoluteDir().filePath(s.projectDir);
    // Covers both an absent and a blank local/project, as the struct itself leaves this field
    // empty.
    if (s.projectDir.isEmpty())
        s.projectDir = defaultProjectDir();
    return s;
}

// The environment variable wins outright: if it names an unreadable file, fromFile throws and
// velnor.ini is not tried.
Settings Settings::load()
{
    const QString fromEnv = qEnvironmentVariable("VELNOR_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromFile(fromEnv);
    // The program's folder is known only once the application object exists; before that this step
    // is skipped.
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velnor.ini"));
        if (QFileInfo::exists(beside))
            return fromFile(beside);
    }
    Settings s;
    s.projectDir = defaultProjectDir();
    return s;
}

} // namespace cloud
