#pragma once
// A document store of either back end for one test: "local" (a fresh local
// project) or "cloud" (the REST client on the Firestore emulator named by
// FIRESTORE_EMULATOR_HOST, a project of its own per test, with the
// emulator's administrator token; its listeners poll) or "stream" (the same,
// listening over the Listen stream). Cloud cases skip when no emulator answers.
#include "failure_code.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "cloud/firestore/rest/rest_firestore.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include "test_paths.h"

using cloud::FieldValue;
using cloud::Timestamp;
using cloud::Value;
using cloud::ValueList;
using cloud::ValueMap;

class AdminToken : public cloud::rest::Authorizer {
public:
    QCoro::Task<QByteArray> authorization(bool) override { co_return QByteArrayLiteral("Bearer owner"); }
};

// An emulator's host:port: the environment variable, else the settings file
// that scripts/cloud-emulators start wrote into this build folder.
inline QString emulatorHost(const char* variable, const char* iniKey)
{
    const QString fromEnv = qEnvironmentVariable(variable);
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QSettings(velnor::test::besideProgram(EMULATORS_INI), QSettings::IniFormat).value(QLatin1String(iniKey)).toString();
}

inline QString firestoreEmulatorHost()
{
    const QString host = emulatorHost("FIRESTORE_EMULATOR_HOST", "cloud/firestoreEmulatorHost");
    if (host.isEmpty())
        return {};
    QTcpSocket probe;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    probe.connectToHost(host.left(colon), quint16(host.mid(colon + 1).toUInt()));
    return probe.waitForConnected(1000) ? host : QString();
}

class BackEndTest : public ::testing::TestWithParam<const char*> {
protected:
    testing_support::TempProject project;
    std::shared_ptr<cloud::Firestore> store;
    QString cloudProject;

    bool isCloud() const { return QLatin1String(GetParam()) != QLatin1String("local"); }
    bool isStream() const { return QLatin1String(GetParam()) == QLatin1String("stream"); }

    void SetUp() override
    {
        if (!isCloud()) {
            store = project.openStore();
            return;
        }
        const QString host = firestoreEmulatorHost();
        if (host.isEmpty())
            GTEST_SKIP() << "The Firestore emulator is not reachable (FIRESTORE_EMULATOR_HOST or "
                         << velnor::test::besideProgram(EMULATORS_INI).toStdString() << "); start it with scripts/cloud-emulators start";
        cloudProject = QStringLiteral("demo-velnor-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        store = openCloudStore();
    }

    // Another client of the same project (on the cloud: a second REST client;
    // without the administrator's token the project's rules apply).
    std::shared_ptr<cloud::Firestore> openCloudStore(bool admin = true)
    {
        cloud::rest::FirestoreOptions o;
        o.baseUrl = QStringLiteral("http://") + emulatorHost("FIRESTORE_EMULATOR_HOST", "cloud/firestoreEmulatorHost");
        o.projectId = cloudProject;
        o.documentPoll = std::chrono::milliseconds(100);
        o.queryPoll = std::chrono::milliseconds(100);
        o.listen = isStream() ? cloud::rest::ListenTransport::Stream : cloud::rest::ListenTransport::Poll;
        return cloud::rest::RestFirestore::create(std::make_shared<cloud::rest::RestClient>(QByteArray()),
                                                  admin ? std::make_shared<AdminToken>() : nullptr, o);
    }
    std::shared_ptr<cloud::Firestore> openAnother() { return isCloud() ? openCloudStore() : project.openStore(); }

    cloud::DocumentSnapshot get(const QString& path) { return cloud::blockingWait(store->doc(path).get()); }
    void set(const QString& path, ValueMap data, cloud::SetOptions options = {})
    {
        cloud::blockingWait(store->doc(path).set(std::move(data), options));
    }
    QStringList ids(const cloud::Query& q)
    {
        QStringList out;
        const cloud::QuerySnapshot snap = cloud::blockingWait(q.get());
        for (const auto& d : snap.docs())
            out << d.id();
        return out;
    }
    template <typename F>
    QString failureOf(F call)
    {
        return testing_support::failureCode(call);
    }
};

inline std::string backEndName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }
