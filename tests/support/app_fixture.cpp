/*
 * Puts the shared state of the application into a known condition around each test and offers
 * helpers for accounts and pending events. The project becomes the default app before anything
 * else is set up, since signIn() reaches the account service and the store through that default.
 */
#include "app_fixture.h"

#include "cloud/app.h"
#include "toolkit/preferences.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace testing_support {

void AppFixture::SetUp()
{
    app = project.makeDefaultApp();
    toolkit::Preferences::useFile(scratch.filePath(QStringLiteral("preferences.json")));
    session().clear();
    toolkit::clearSnackBarHistory();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window owns the navigator as its child, so nav must not be used once the window is
    // reset.
    nav = new toolkit::Navigator(window.get());
    layout->addWidget(nav);
    window->resize(1280, 720);
    window->show();
}

void AppFixture::TearDown()
{
    // The window goes first, while the app and the project still exist; settle() then runs the
    // deletions this leaves behind before the session is emptied.
    window.reset();
    settle();
    session().clear();
}

QString AppFixture::signIn(const QString& email, const QString& password, bool withDocument, const QString& country,
                           const QString& type, const QString& wilaya, qint64 year)
{
    const auto cred = cloud::blockingWait(cloud::auth()->createUserWithEmailAndPassword(email, password));
    const QString uid = cred.user.uid;
    // Without the document the account exists but has no profile under users/.
    if (withDocument) {
        cloud::ValueMap doc = {
            {QStringLiteral("credit"), 0},
            {QStringLiteral("teacher"), type == QStringLiteral("استاذ") || type == QStringLiteral("مؤسسة")},
            {QStringLiteral("username"), QString(QStringLiteral("user ") + email.section(QLatin1Char('@'), 0, 0))},
            {QStringLiteral("uid"), uid},
            {QStringLiteral("email"), email},
            {QStringLiteral("photoUrl"), QString()},
            {QStringLiteral("bio"), QString()},
            {QStringLiteral("followers"), cloud::ValueList{}},
            {QStringLiteral("following"), cloud::ValueList{}},
            {QStringLiteral("type"), type},
            {QStringLiteral("studentspeciality"), QString()},
            {QStringLiteral("materialTeacher"), QString()},
            {QStringLiteral("country"), country},
            {QStringLiteral("year"), year},
            {QStringLiteral("verified"), false},
            {QStringLiteral("hasAds"), true},
            {QStringLiteral("subscriptionExpiry"), cloud::Timestamp::max()},
            {QStringLiteral("subscriptionType"), QStringLiteral("free")},
            {QStringLiteral("createdRooms"), cloud::ValueList{}},
            {QStringLiteral("joinedRooms"), cloud::ValueList{}},
            {QStringLiteral("subscriptionType2"), QStringLiteral("free")},
            {QStringLiteral("wilaya"), wilaya},
            {QStringLiteral("phone"), QString()},
        };
        cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("users/") + uid).set(doc));
    }
    return uid;
}

void AppFixture::settle(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        // processEvents() alone can leave deleteLater() objects alive, so they are deleted
        // explicitly. Deletions requested during one round run in the next; those from the last
        // round wait for a later call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace testing_support
