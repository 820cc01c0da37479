/*
 * Checks which values settings take when read from an ini file, found by path or through
 * VELNOR_SETTINGS, and how an app starts from them. The settings tests write a small file, load it
 * and compare the fields; a scope guard holds the environment variable meanwhile and then puts it
 * back, so one test does not leak into the next. The last test starts the default app, which the
 * whole process shares, so it resets that app before and after use. Bad settings are expected to
 * throw a cloud::Error.
 */
#include "temp_project.h"

#include "cloud/core/wait.h"
#include <QStandardPaths>
#include <gtest/gtest.h>

using testing_support::TempProject;

namespace {

// Holds an environment variable at a given value for one scope. Guards on the same variable may
// nest: destructors run in reverse order, so the inner one puts back the outer one's value before
// the outer one puts back the original.
class EnvGuard {
public:
    // The old value and the flag are read in the initialiser list, before the body overwrites the
    // variable.
    EnvGuard(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so the flag is
        // what tells whether to write the old value back or to remove the variable.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept without a copy, so the text must outlive the guard; the string literals
    // passed here do.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(Settings, DefaultsNeedNoFileAndHoldNoSecret)
{
    EnvGuard env("VELNOR_SETTINGS", "");
    const cloud::Settings s = cloud::Settings::load();
    EXPECT_EQ(s.backend, "local");
    EXPECT_EQ(s.projectDir, cloud::Settings::defaultProjectDir());
    EXPECT_TRUE(s.projectDir.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
    EXPECT_TRUE(s.cloud.apiKey.isEmpty());
    EXPECT_TRUE(s.cdn.accessKey.isEmpty());
    EXPECT_TRUE(s.video.apiKey.isEmpty());
    EXPECT_TRUE(s.pushServiceAccountFile.isEmpty());
    EXPECT_TRUE(s.info.donationKey.isEmpty());
    EXPECT_EQ(s.version, "1.0.95");
    EXPECT_EQ(s.wideVersion, "1.0.94");
    EXPECT_EQ(s.defaultAvatarUrl, cloud::kShippedAvatarUrl);
    EXPECT_EQ(s.links.defaultPostAvatarUrl, cloud::kShippedAvatarUrl);
}

TEST(Settings, EmptyAvatarSettingsAreTheShippedPicture)
{
    TempProject dir;
    const QString ini = dir.path("velnor.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Both keys are present but hold nothing or blanks, so the fallback has to look at the value
    // and not just at whether the key exists.
    f.write("[app]\ndefaultAvatarUrl=\n[links]\ndefaultPostAvatarUrl=  \n");
    // QFile buffers its writes, so the file must be closed before fromFile opens the same path.
    f.close();
    const cloud::Settings s = cloud::Settings::fromFile(ini);
    EXPECT_EQ(s.defaultAvatarUrl, cloud::kShippedAvatarUrl);
    EXPECT_EQ(s.links.defaultPostAvatarUrl, cloud::kShippedAvatarUrl);
}

TEST(Settings, ReadsTheFileNamedByTheEnvironment)
{
    TempProject dir;
    const QString ini = dir.path("velnor.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[backend]\nkind=local\n[local]\nproject=data/project\nsession=player2\n"
            "[cloud]\napiKey=AIzaTest\nprojectId=velnor-test\n"
            "[cdn]\nstorageHost=storage.example.net\nzoneName=zone\naccessKey=key-1\npublicBaseUrl=https://cdn.example.net/\n"
            "[links]\nsupportPhone=tel:+213000000\n[app]\ndefaultAvatarUrl=https://example.net/avatar.png\n"
            "[wallet]\npaymentReceiver=Someone\n");
    f.close();
    EnvGuard env("VELNOR_SETTINGS", ini.toUtf8());
    const cloud::Settings s = cloud::Settings::load();
    EXPECT_EQ(s.sourceFile, QFileInfo(ini).absoluteFilePath());
    EXPECT_EQ(s.projectDir, dir.path("data/project")); // relative to the file
    EXPECT_EQ(s.session, "player2");
    EXPECT_EQ(s.cloud.apiKey, "AIzaTest");
    EXPECT_EQ(s.cloud.projectId, "velnor-test");
    EXPECT_EQ(s.cdn.publicBaseUrl, "https://cdn.example.net/");
    EXPECT_EQ(s.links.supportPhone, "tel:+213000000");
    EXPECT_EQ(s.defaultAvatarUrl, "https://example.net/avatar.png");
    EXPECT_EQ(s.value("wallet/paymentReceiver"), "Someone");
    // The second argument comes back when the file lacks the key.
    EXPECT_EQ(s.value("wallet/none", "fallback"), "fallback");

    // A named file that does not exist is an error; load does not fall back to the defaults.
    EnvGuard missing("VELNOR_SETTINGS", dir.path("nope.ini").toUtf8());
    EXPECT_THROW(cloud::Settings::load(), cloud::Error);
}

TEST(CloudApp, InitialisesTheLocalBackEnd)
{
    // Another test in this process may have left a default app, and then the call below would not
    // throw.
    cloud::resetDefaultApp();
    try {
        cloud::firestore();
        FAIL();
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.code(), "core/no-app");
    }
    TempProject project;
    cloud::Settings settings;
    settings.projectDir = project.path("nested/project"); // created on demand
    settings.defaultAvatarUrl = "https://example.net/a.png";
    cloud::blockingWait(cloud::initializeApp(settings));
    ASSERT_TRUE(cloud::hasDefaultApp());
    cloud::blockingWait(cloud::firestore()->doc("users/u").set({{"a", 1}}));
    EXPECT_TRUE(cloud::blockingWait(cloud::firestore()->doc("users/u").get()).exists());
    EXPECT_FALSE(cloud::auth()->currentUser());
    EXPECT_EQ(cloud::settings().defaultAvatarUrl, "https://example.net/a.png");
    EXPECT_TRUE(QFile::exists(project.path("nested/project/project.db")));
    cloud::resetDefaultApp();

    // The local app was reset just above, so the check after the loop shows that a failed start
    // installs no default app.
    for (const char* backend : {"cloud", "other"}) {
        settings.backend = backend;
        try {
            cloud::blockingWait(cloud::initializeApp(settings));
            // Unlike FAIL, this does not leave the test, so the second back end is still tried.
            ADD_FAILURE() << backend;
        } catch (const cloud::Error& e) {
            EXPECT_EQ(e.code(), "core/invalid-settings"); // the cloud needs its keys
            if (QString(backend) == "cloud") {
                EXPECT_EQ(e.message(), "The cloud back end needs [cloud] apiKey, projectId, storageBucket.");
            }
        }
    }
    EXPECT_FALSE(cloud::hasDefaultApp());
}
