#pragma once
// The program's settings: one INI file read at start. Its path is the
// environment variable VELNOR_SETTINGS, else "velnor.ini" beside the program;
// without a file every setting has its default, and the default back end
// (the local project under the user's data folder) needs none. No secret has
// a built-in value, and settings are never written to the log.
//
//   [backend]  kind=local|cloud
//   [local]    project=<folder>   session=<name of this client's session>
//   [cloud]    apiKey appId messagingSenderId projectId authDomain storageBucket measurementId
//              databaseId authEmulatorHost firestoreEmulatorHost storageEmulatorHost
//              documentPollMs queryPollMs listen (kind=cloud needs apiKey, projectId and storageBucket)
//   [cdn]      storageHost zoneName accessKey publicBaseUrl
//              (storageHost is a host name reached over HTTPS, or a base address
//              with its scheme; with host, zone and key set the zone is the storage
//              host, else the local project's folder cdn/<zone>, whose file URL is
//              the default public base)
//   [video]    libraryId apiKey apiBase playerBase
//   [push]     serviceAccountFile sendHost
//   [links]    advertiserConsole supportPhone customerServiceChat appStorePage linksPage
//              defaultPostAvatarUrl howToUseVideoUrl
//   [info]     contactAddress developerCredit donationAccount donationKey authorName
//   [app]      defaultAvatarUrl version wideVersion
//   (an unset or empty defaultAvatarUrl or defaultPostAvatarUrl is the
//   picture shipped with the program, kShippedAvatarUrl)
// Read by the screens that use them, through value("group/key"):
//   [signup]   publicIpUrl (answers the device's IPv4 address as text)
//              geoIpBase ("/json/<address>" is appended; answers {"country_name": ...})
//              lookupTimeoutMs (default 8000); without the two addresses the
//              country is chosen by hand
//   [tools]    studyResourceFolder (web address of the shared study resources)
//              examStart (ISO 8601, local time unless an offset is given;
//              default 2025-06-09T08:00) examYear (default: examStart's year)
//   [wallet]   paymentReceiverName paymentReceiverCcp paymentReceiverKey
//              paymentReceiverProvince paymentReceiverRip: the account that
//              receives top-up payments (holder, postal account, its key and
//              province, RIP for mobile payment), shown on the top-up form
//   [ads]      squareAvatarUrl (the placeholder avatar of the square ad's card)
//   [pdf]      maxBytes: the largest PDF the viewers fetch (default 104857600)
// Any other key can be read with value("group/key").
#include <QHash>
#include <QString>

namespace cloud {

// The picture shipped inside the program (toolkit/pictures) that stands in
// for the two avatar settings when they are unset or empty, so that new
// accounts and posts never carry a blank picture.
inline const QString kShippedAvatarUrl = QStringLiteral("qrc:/velnor/pictures/default_avatar.png");

struct CloudOptions {
    QString apiKey, appId, messagingSenderId, projectId, authDomain, storageBucket, measurementId;
    QString databaseId = QStringLiteral("(default)");
    // Emulators of the services: "host:port" on the loopback interface, over plain http.
    QString authEmulatorHost, firestoreEmulatorHost, storageEmulatorHost;
    int documentPollMs = 1000; // listened documents are read this often
    int queryPollMs = 2000;    // each listened query runs this often
    // How listeners follow the project: "auto" (the Listen stream, polling when
    // it cannot be used), "stream" or "poll".
    QString listen = QStringLiteral("auto");
};

struct CdnSettings {
    QString storageHost, zoneName, accessKey, publicBaseUrl;
};

struct VideoLibrarySettings {
    QString libraryId, apiKey, apiBase, playerBase;
};

struct LinkSettings {
    QString advertiserConsole;   // the advertisers' web console
    QString supportPhone;        // a "tel:" link to the support telephone number
    QString customerServiceChat; // the customer-service chat channel
    QString appStorePage;        // the program's page in the mobile app store
    QString linksPage;           // the program's page of links
    QString defaultPostAvatarUrl = kShippedAvatarUrl;
    QString howToUseVideoUrl;
};

struct InfoSettings {
    QString contactAddress;  // the maker's contact address
    QString developerCredit; // the developer's credit line
    QString donationAccount;
    QString donationKey;
};

struct Settings {
    QString backend = QStringLiteral("local");
    QString projectDir;      // default: defaultProjectDir()
    QString session = QStringLiteral("default");
    CloudOptions cloud;
    CdnSettings cdn;
    VideoLibrarySettings video;
    QString pushServiceAccountFile; // the service-account key record (JSON); no push without it
    QString pushSendHost = QStringLiteral("https://fcm.googleapis.com"); // the push service's send host
    LinkSettings links;
    InfoSettings info;
    QString defaultAvatarUrl = kShippedAvatarUrl;
    QString version = QStringLiteral("1.0.95");     // the version the narrow shell asks about
    QString wideVersion = QStringLiteral("1.0.94"); // the version the wide shell asks about

    QString sourceFile; // the file read, empty when none

    // Any key of the file ("group/key"), or the fallback.
    QString value(const QString& key, const QString& fallback = {}) const;

    // Reads the file named by VELNOR_SETTINGS, else velnor.ini beside the
    // program, else gives the defaults. Throws Error("core/invalid-settings")
    // when VELNOR_SETTINGS names a file that cannot be read.
    static Settings load();
    static Settings fromFile(const QString& path);
    static QString defaultProjectDir(); // <application data folder>/project

    QHash<QString, QString> raw;
};

} // namespace cloud
