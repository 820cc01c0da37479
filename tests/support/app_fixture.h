#pragma once
// A fixture for screen and service tests of the application:
// - a fresh local project made the default cloud app,
// - a private preference file,
// - empty session values and snack-bar history,
// - a shown 1280x720 window holding the navigator that screens are pushed on.
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "toolkit/navigator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates an account and signs it in; returns its uid. With a users
    // document of the sign-up format when `withDocument` (country, type,
    // wilaya and year as given).
    QString signIn(const QString& email, const QString& password = QStringLiteral("secret1"),
                   bool withDocument = true, const QString& country = QStringLiteral("DZ"),
                   const QString& type = QStringLiteral("طالب بكالوريا"),
                   const QString& wilaya = QStringLiteral("16- الجزائر"), qint64 year = 12);

    // Processes pending events, timers due now and deferred deletions.
    static void settle(int rounds = 3);

    // The top route's widget as a T, or nullptr.
    template <typename T>
    T* topAs() const
    {
        return nav ? qobject_cast<T*>(nav->top()) : nullptr;
    }

    TempProject project;
    std::shared_ptr<cloud::App> app;
    QTemporaryDir scratch;
    std::unique_ptr<QWidget> window;
    toolkit::Navigator* nav = nullptr;
};

} // namespace testing_support
