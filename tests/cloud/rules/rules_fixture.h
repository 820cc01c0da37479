#pragma once
// The program's project on the emulators started by scripts/cloud-emulators,
// under the project's own rules (cloud/rules/firestore.rules, loaded by the
// script): accounts signed up through the program's account service, each
// with its own clients (its own session), and the emulator's administrator
// access for what the back office writes. Skipped, saying why, when the
// emulators are not reachable.
#include "failure_code.h"

#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "cloud/firestore/rest/rest_firestore.h"
#include "cloud/rest/rest_client.h"
#include "resources/auth_methods.h"
#include "utils/session.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_paths.h"

using cloud::FieldValue;
using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

namespace rules_test {

inline QString iniValue(const char* key)
{
    return QSettings(velnor::test::besideProgram(EMULATORS_INI), QSettings::IniFormat)
        .value(QLatin1String(key))
        .toString();
}

inline bool answers(const QString& hostPort)
{
    if (hostPort.isEmpty())
        return false;
    QTcpSocket probe;
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    probe.connectToHost(hostPort.left(colon), quint16(hostPort.mid(colon + 1).toUInt()));
    return probe.waitForConnected(1000);
}

class OwnerToken : public cloud::rest::Authorizer {
public:
    QCoro::Task<QByteArray> authorization(bool) override { co_return QByteArrayLiteral("Bearer owner"); }
};

// One person using the program: the clients of their own session.
struct Account {
    QString uid;
    QString email;
    std::shared_ptr<cloud::App> app;
    std::shared_ptr<cloud::Firestore> store() const { return app->firestore(); }
};

class RulesTest : public ::testing::Test {
protected:
    QTemporaryDir sessions;
    cloud::Settings settings;
    std::shared_ptr<cloud::Firestore> owner; // the back office's access
    QString tag = QString::number(QRandomGenerator::global()->generate64(), 36);

    void SetUp() override
    {
        const QString ini = velnor::test::besideProgram(EMULATORS_INI);
        settings = cloud::Settings::fromFile(ini);
        // The hosts scripts/cloud-emulators start exports win over the file's.
        for (auto [variable, host] : {std::pair{"FIRESTORE_EMULATOR_HOST", &settings.cloud.firestoreEmulatorHost},
                                      std::pair{"FIREBASE_AUTH_EMULATOR_HOST", &settings.cloud.authEmulatorHost},
                                      std::pair{"VELNOR_STORAGE_FAKE_HOST", &settings.cloud.storageEmulatorHost}})
            if (qEnvironmentVariableIsSet(variable))
                *host = qEnvironmentVariable(variable);
        if (settings.backend != QLatin1String("cloud") || !answers(settings.cloud.firestoreEmulatorHost)
            || !answers(settings.cloud.authEmulatorHost))
            GTEST_SKIP() << "The emulators are not reachable (" << ini.toStdString()
                         << "); start them with scripts/cloud-emulators start";
        settings.projectDir = sessions.path();
        cloud::rest::FirestoreOptions o;
        o.baseUrl = QStringLiteral("http://") + settings.cloud.firestoreEmulatorHost;
        o.projectId = settings.cloud.projectId;
        owner = cloud::rest::RestFirestore::create(std::make_shared<cloud::rest::RestClient>(QByteArray()),
                                                   std::make_shared<OwnerToken>(), o);
        session().clear();
    }

    void TearDown() override
    {
        session().clear();
        cloud::resetDefaultApp();
    }

    // A new account: signed up through the program's account service, in a
    // session of its own, and made the default app (as(...) switches back).
    Account signUp(const QString& name, bool teacher = false)
    {
        Account a = openSession(name);
        const AuthMethods methods(a.store(), a.app->auth(), QStringLiteral("https://example.invalid/avatar.png"));
        const Outcome outcome = cloud::blockingWait(methods.signUpUser(
            QStringLiteral("DZ"), a.email, 12, teacher ? QStringLiteral("الرياضيات") : QString(),
            QStringLiteral("secret1"), QStringLiteral("0555000000"), teacher ? QString() : QStringLiteral("علوم تجريبية"),
            teacher, teacher ? QStringLiteral("teacher") : QStringLiteral("student"), name,
            QStringLiteral("31- وهران")));
        EXPECT_TRUE(outcome.ok()) << name.toStdString() << ": "
                                  << (outcome.ok() ? std::string() : outcome.failure().message().toStdString());
        a.uid = a.app->auth()->currentUser() ? a.app->auth()->currentUser()->uid : QString();
        return a;
    }

    // An account without its users document (as a modified client would leave it).
    Account bareAccount(const QString& name)
    {
        Account a = openSession(name);
        a.uid = cloud::blockingWait(a.app->auth()->createUserWithEmailAndPassword(a.email, "secret1")).user.uid;
        return a;
    }

    void as(const Account& a) { cloud::setDefaultApp(a.app); }

    void seed(const QString& path, ValueMap data, bool merge = false)
    {
        cloud::blockingWait(owner->doc(path).set(std::move(data), cloud::SetOptions{merge}));
    }
    ValueMap stored(const QString& path) { return cloud::blockingWait(owner->doc(path).get()).data(); }

    template <typename F>
    QString failureOf(F&& call)
    {
        return testing_support::failureCode(std::forward<F>(call));
    }

private:
    Account openSession(const QString& name)
    {
        cloud::Settings s = settings;
        s.session = name + tag;
        Account a;
        a.email = name + tag + QStringLiteral("@example.dz");
        a.app = cloud::blockingWait(cloud::initializeApp(s));
        return a;
    }
};

} // namespace rules_test
