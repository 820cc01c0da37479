// The cloud back end's settings: what it needs, where its services are, and
// which emulator hosts it accepts.
#include "rest_fixture.h"

#include "cloud/app.h"
#include "cloud/auth/rest/rest_auth.h"
#include "cloud/rest/endpoints.h"
#include "cloud/storage/rest/rest_storage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A complete set of settings that endpointsFor accepts, with no emulator host. It is returned by
// value, so each case spoils a copy of its own.
cloud::Settings cloudSettings()
{
    cloud::Settings s;
    s.backend = "cloud";
    s.cloud.apiKey = QString::fromLatin1(kApiKey);
    s.cloud.projectId = "demo-p";
    s.cloud.storageBucket = "demo-p.appspot.com";
    return s;
}

} // namespace

// Each case makes one change to good settings and expects one exact message. Two missing keys are
// reported together in a single error, not one per attempt.
TEST(CloudSettings, MissingKeysAreNamedNeverTheirValues)
{
    struct Case {
        std::function<void(cloud::Settings&)> change;
        QString message;
    };
    const Case cases[] = {
        {[](cloud::Settings& s) { s.cloud.apiKey.clear(); }, "The cloud back end needs [cloud] apiKey."},
        {[](cloud::Settings& s) { s.cloud.projectId.clear(), s.cloud.storageBucket.clear(); },
         "The cloud back end needs [cloud] projectId, storageBucket."},
        {[](cloud::Settings& s) { s.cloud.firestoreEmulatorHost = "10.0.0.5:8080"; },
         "[cloud] firestoreEmulatorHost must be host:port on this machine (127.0.0.1, ::1 or localhost)."},
    };
    for (const Case& c : cases) {
        cloud::Settings s = cloudSettings();
        c.change(s);
        try {
            cloud::rest::endpointsFor(s);
            // Reached just when endpointsFor did not throw, so settings that pass unnoticed count
            // as a failure.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const cloud::Error& e) {
            EXPECT_EQ(e.code(), QStringLiteral("core/invalid-settings"));
            EXPECT_EQ(e.message(), c.message);
            // In the second and third cases the key is still set, so this would catch an error
            // text that printed the settings along with the complaint.
            EXPECT_FALSE(e.text().contains(QString::fromLatin1(kApiKey)));
        }
    }
}

TEST(CloudSettings, EmulatorHostsAreLoopbackHostAndPortOnly)
{
    struct Case {
        const char* host;
        const char* base; // nullptr: refused
    };
    // A host passes when it names the local machine and carries a port. A missing port, a user
    // part and a trailing path are each refused even though the address itself is loopback.
    const Case cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"localhost:9099", "http://localhost:9099"},
        {"[::1]:8080", "http://[::1]:8080"},
        {"127.0.0.1", nullptr},
        {"example.com:80", nullptr},
        {"192.168.1.2:8080", nullptr},
        {"user@127.0.0.1:80", nullptr},
        {"127.0.0.1:80/path", nullptr},
    };
    for (const Case& c : cases) {
        cloud::Settings s = cloudSettings();
        s.cloud.firestoreEmulatorHost = c.host;
        s.cloud.authEmulatorHost = c.host;
        try {
            const cloud::rest::Endpoints e = cloud::rest::endpointsFor(s);
            // Getting here means the host was accepted, so the case must have a base. ASSERT
            // leaves the test at once, before the null pointer could be used as text below.
            ASSERT_NE(c.base, nullptr) << c.host;
            EXPECT_EQ(e.firestore, QString::fromLatin1(c.base));
            EXPECT_EQ(e.identityToolkit, QString::fromLatin1(c.base) + "/identitytoolkit.googleapis.com/v1");
            EXPECT_EQ(e.secureToken, QString::fromLatin1(c.base) + "/securetoken.googleapis.com/v1/token");
        } catch (const cloud::Error& e) {
            EXPECT_EQ(c.base, nullptr) << c.host << ": " << e.text().toStdString();
        }
    }
    // Without emulator hosts the same call yields the public https addresses.
    const cloud::rest::Endpoints live = cloud::rest::endpointsFor(cloudSettings());
    EXPECT_EQ(live.firestore, QStringLiteral("https://firestore.googleapis.com"));
    EXPECT_EQ(live.storage, QStringLiteral("https://firebasestorage.googleapis.com/v0"));
}

TEST(CloudSettings, InitializeAppBuildsTheRestClients)
{
    QTemporaryDir dir;
    cloud::Settings s = cloudSettings();
    s.projectDir = dir.path();
    auto app = cloud::blockingWait(cloud::initializeApp(s));
    // The app hands out its services through base types. The cast gives null for any other
    // concrete class, so these checks tell the REST clients from another back end's.
    EXPECT_NE(std::dynamic_pointer_cast<cloud::rest::RestFirestore>(app->firestore()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<cloud::rest::RestAuth>(app->auth()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<cloud::rest::RestStorage>(app->storage()), nullptr);
    EXPECT_FALSE(app->auth()->currentUser());
    cloud::resetDefaultApp();
}

TEST(CloudSettings, ListeningSettingsAreReadAndChecked)
{
    QTemporaryDir dir;
    int files = 0;
    // A new file each time: QSettings keeps a file's values while its size and
    // time stamp look unchanged, and two same-sized texts written within one
    // tick of the clock would read as the first.
    auto load = [&](const QByteArray& text) {
        QFile f(dir.filePath(QStringLiteral("velnor-%1.ini").arg(++files)));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        // Closing writes out what QFile still buffers; fromFile opens the file by name and might
        // otherwise read it empty.
        f.close();
        return cloud::Settings::fromFile(f.fileName());
    };
    // A file with nothing but a project id, so the values checked next are the defaults.
    const cloud::Settings defaults = load("[cloud]\nprojectId=p\n");
    EXPECT_EQ(defaults.cloud.documentPollMs, 1000);
    EXPECT_EQ(defaults.cloud.queryPollMs, 2000);
    EXPECT_EQ(defaults.cloud.databaseId, QStringLiteral("(default)"));
    EXPECT_EQ(defaults.cloud.listen, QStringLiteral("auto"));
    for (const char* listen : {"stream", "poll", "auto"})
        EXPECT_EQ(load(QByteArray("[cloud]\nlisten=") + listen + "\n").cloud.listen, QLatin1String(listen));
    const cloud::Settings set = load("[cloud]\ndocumentPollMs=500\nqueryPollMs=4000\ndatabaseId=other\n");
    EXPECT_EQ(set.cloud.documentPollMs, 500);
    EXPECT_EQ(set.cloud.queryPollMs, 4000);
    EXPECT_EQ(set.cloud.databaseId, QStringLiteral("other"));
    // One bad value of each sort: a number that is too small, a word where a number belongs, and a
    // listening mode that does not exist.
    for (const QByteArray& bad : {QByteArray("documentPollMs=50"), QByteArray("queryPollMs=soon"), QByteArray("listen=push")}) {
        try {
            load("[cloud]\n" + bad + "\n");
            ADD_FAILURE() << bad.constData();
        } catch (const cloud::Error& e) {
            EXPECT_EQ(e.code(), QStringLiteral("core/invalid-settings"));
            // The message must open with the section and key at fault. For documentPollMs=50 the
            // part before the equals sign is taken, so the text has to start with
            // cloud/documentPollMs.
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1("cloud/" + bad.left(bad.indexOf('='))))) << e.text().toStdString();
        }
    }
}
