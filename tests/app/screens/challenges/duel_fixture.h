#pragma once
// A fresh local project for the duel's store steps, with helpers that write
// players in a given duel state directly.
#include "jitter_store.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "models/duel_records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>

namespace duel_testing {

inline const QString kMaths = QStringLiteral("رياضيات");
inline const QString kPrior = QStringLiteral("المكتسبات القبلية");
inline const QString kHistory = QStringLiteral("التاريخ");
inline const QString kDates = QStringLiteral("تواريخ الوحدة الاولى");

class DuelStoreTest : public ::testing::Test {
public: // the cases' tables reach the helpers
    void SetUp() override { store = project.openStore(); }

    static cloud::Timestamp serverNow() { return cloud::Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch()); }

    // A player who began searching `ageMs` ago (server time).
    void searching(const QString& uid, const duel::Selections& selections = {{kMaths, {kPrior}}}, qint64 ageMs = 0)
    {
        cloud::ValueMap u;
        u.insert(QStringLiteral("username"), QString(QStringLiteral("name of ") + uid));
        u.insert(QStringLiteral("online"), true);
        u.insert(QStringLiteral("selections"), duel::toValue(selections));
        u.insert(QStringLiteral("matchedWith"), nullptr);
        u.insert(QStringLiteral("searchStartTime"),
                 cloud::Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch() - ageMs));
        put(QStringLiteral("users/") + uid, u);
    }
    void put(const QString& path, const cloud::ValueMap& data) { cloud::blockingWait(store->doc(path).set(data)); }
    void patch(const QString& path, const cloud::ValueMap& data) { cloud::blockingWait(store->doc(path).update(data)); }
    cloud::DocumentSnapshot get(const QString& path) { return cloud::blockingWait(store->doc(path).get()); }
    cloud::ValueMap user(const QString& uid) { return get(QStringLiteral("users/") + uid).data(); }

    // A client on its own connection whose operations interleave with others'.
    std::shared_ptr<cloud::Firestore> client(quint32 seed)
    {
        return std::make_shared<testing_support::JitterStore>(project.openStore(), seed, &inFlight);
    }

    // Runs the event loop (without sleeping) until `done` holds; false when it never does.
    template <typename Done>
    static bool drive(Done done)
    {
        for (int i = 0; i < 100'000 && !done(); ++i)
            QCoreApplication::processEvents();
        return done();
    }

    testing_support::TempProject project;
    std::shared_ptr<cloud::Firestore> store;
    int inFlight = 0;
};

} // namespace duel_testing
