// The settings list, the user name and password changes (with their
// failures shown to the user), and signing out.
#include "signup_support.h"

#include "cloud/app.h"
#include "common/log.h"
#include "screens/info/about.h"
#include "screens/info/privacy.h"
#include "screens/info/terms.h"
#include "screens/login_screen.h"
#include "screens/settings/edit_password_screen.h"
#include "screens/settings/edit_username_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_widgets.h"
#include "toolkit/text_input.h"
#include "utils/session.h"

#include <QDir>
#include <QFile>

using namespace signuptest;
using settings::SettingItem;

namespace {

// Each test starts signed in to the same account with a blank page at the bottom of the navigator,
// so a page that closes itself has something to return to.
class SettingsPages : public PageFixture {
protected:
    QString uid;
    void SetUp() override
    {
        PageFixture::SetUp();
        // The address and password are repeated in passwordWorks() and in the password cases
        // below, so they must change together.
        uid = signIn(QStringLiteral("amine@example.com"), QStringLiteral("oldpass1"));
        push(new QWidget);   // the profile page below
    }

    // Reads the name back from the store and not from the page, so a match proves that the write
    // arrived. It looks at the signed-in account, whatever uid the page under test was given.
    QString storedName()
    {
        return cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("users/") + uid).get())
            .data()
            .value("username")
            .toString();
    }

    // Tries the password with a real sign-in, after signing out so that an open session can't hide
    // a wrong one. This changes state: on true the account is signed in again, on false nobody is.
    bool passwordWorks(const QString& password)
    {
        cloud::blockingWait(cloud::auth()->signOut());
        bool ok = true;
        try {
            cloud::blockingWait(cloud::auth()->signInWithEmailAndPassword("amine@example.com", password));
        } catch (const cloud::Error&) {
            ok = false;
        }
        return ok;
    }

    // Fills the three fields but doesn't submit, leaving the click and its timing to the test.
    EditPasswordScreen* openPassword(const QString& oldPassword, const QString& newPassword, const QString& confirm)
    {
        auto* page = push(new EditPasswordScreen);
        type(page->oldField()->edit(), oldPassword);
        type(page->newField()->edit(), newPassword);
        type(page->confirmField()->edit(), confirm);
        return page;
    }
};

} // namespace

// The language passed is "ar" in every case, yet FR and the empty country show the French rows, so
// the country decides. The French list has "Privacy Policy" in English, and the title is
// "Settings" for all.
TEST_F(SettingsPages, RowsFollowTheEditionUnderAnEnglishTitle)
{
    const struct {
        const char* country;
        QStringList rows;
    } cases[] = {
        {"DZ", {"تغيير اسم المستخدم", "تغيير كلمة المرور", "معلومات عنا", "شروط الخدمة", "سياسة الخصوصية", "تسجيل الخروج"}},
        {"MA", {"تغيير اسم المستخدم", "تغيير كلمة المرور", "معلومات عنا", "شروط الخدمة", "سياسة الخصوصية", "تسجيل الخروج"}},
        {"FR",
         {"Changer le nom d'utilisateur", "Changer le mot de passe", "À propos de nous", "Conditions d'utilisation",
          "Privacy Policy", "Se déconnecter"}},
        {"", {"Changer le nom d'utilisateur", "Changer le mot de passe", "À propos de nous", "Conditions d'utilisation",
              "Privacy Policy", "Se déconnecter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        // Built on the stack and not pushed, since only its texts and colours are read.
        SettingsScreen page(QString::fromUtf8(c.country), QStringLiteral("ar"));
        EXPECT_EQ(page.appBar()->title(), QStringLiteral("Settings"));
        QStringList texts;
        for (SettingItem* row : page.rows())
            texts << row->text();
        EXPECT_EQ(texts, c.rows);
        // Other tests sign out by clicking rows().last(), so sign-out has to remain the last row.
        EXPECT_EQ(page.rows().last()->colour(), QColor(Qt::red)) << "sign-out row in red";
        EXPECT_NE(page.rows().first()->colour(), QColor(Qt::red));
    }
}

// Rows 0 to 4 only; the sign-out row opens no page of its own and has separate tests below.
TEST_F(SettingsPages, RowsOpenTheirPages)
{
    const struct {
        int row;
        const char* page;
    } cases[] = {{0, "EditUsernameScreen"}, {1, "EditPasswordScreen"}, {2, "About"}, {3, "Terms"}, {4, "Privacy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto* page = push(new SettingsScreen(QStringLiteral("DZ"), QStringLiteral("fr")));
        click(page->rows().at(c.row));
        // Names come from the meta object, so a page class without Q_OBJECT would appear under its
        // base class's name. The check is fatal because the next step relies on the right page
        // being on top.
        ASSERT_EQ(routeNames().last(), QString::fromLatin1(c.page));
        // Applies to row 0 only: the edit page must be given the uid of the account that is signed
        // in.
        if (auto* edit = topAs<EditUsernameScreen>()) {
            EXPECT_EQ(edit->uid(), uid);
        }
        reset();
    }
}

// Unlike the sign-up form, this page takes a digit or an empty text as a name. The empty one runs
// second, when "Amine 2" is stored, so reading back an empty name proves that it was really
// written.
TEST_F(SettingsPages, AChangedNameIsWrittenAsTypedAndThePageCloses)
{
    for (const QString& typed : {QStringLiteral("Amine 2"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        auto* page = push(new EditUsernameScreen(uid, new toolkit::TextEditingController));
        EXPECT_EQ(page->field()->label(), QStringLiteral("New Username"));
        type(page->field()->edit(), typed);
        click(page->modifyButton());
        // The write finishes later than the click, and the page closing is the sign that it is
        // done. From here on `page` must not be used.
        ASSERT_TRUE(WaitFor([&] { return topAs<EditUsernameScreen>() == nullptr; }));
        EXPECT_EQ(storedName(), typed);
        EXPECT_EQ(lastSnack(), QStringLiteral("Username updated successfully"));
    }
}

TEST_F(SettingsPages, AFailedNameChangeIsShownAndThePageStays)
{
    // Created before the click so that it is already listening when the failure is logged.
    velnor::LogCapture log;
    // An account without its users document: the update cannot find it.
    auto* page = push(new EditUsernameScreen(QStringLiteral("no-such-user"), new toolkit::TextEditingController));
    type(page->field()->edit(), QStringLiteral("Nadia"));
    click(page->modifyButton());
    ASSERT_TRUE(WaitFor([&] { return !lastSnack().isEmpty(); }));
    EXPECT_TRUE(lastSnack().startsWith(QStringLiteral("Error updating username: "))) << lastSnack().toStdString();
    // The prefix alone would pass the check above, so this one makes sure that a reason follows
    // it.
    EXPECT_GT(lastSnack().size(), QStringLiteral("Error updating username: ").size()) << "with the failure's text";
    EXPECT_TRUE(log.contains(lastSnack()));
    EXPECT_EQ(nav->top(), page);
    // The signed-in user's own name must be untouched, since the change was aimed at another uid.
    EXPECT_EQ(storedName(), QStringLiteral("user amine"));
}

// The order of the cases matters: the three refused ones leave "oldpass1" in force, and the one
// that really changes the password comes last. A case placed after it would fail with the old
// password. In the empty case both new fields match, so it gets past the page's own comparison and
// reaches the service.
TEST_F(SettingsPages, PasswordChangeChecksTheCurrentPasswordFirst)
{
    const struct {
        const char* name;
        QString oldPassword, newPassword, confirm;
        const char* message;      // the snack text, or its start for failures
        bool changed;
    } cases[] = {
        {"confirmation differs", "oldpass1", "newpass1", "newpass2", "Passwords do not match", false},
        {"wrong current password", "wrongpass", "newpass1", "newpass1", "Error updating password: ", false},
        {"empty new password refused by the service", "oldpass1", "", "", "Error updating password: ", false},
        {"right current password", "oldpass1", "newpass1", "newpass1", "Password updated successfully", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below ends as soon as any message exists, so one left over from the previous
        // case would end it too early.
        toolkit::clearSnackBarHistory();
        velnor::LogCapture log;
        EditPasswordScreen* page = openPassword(c.oldPassword, c.newPassword, c.confirm);
        click(page->modifyButton());
        ASSERT_TRUE(WaitFor([&] { return !lastSnack().isEmpty(); }));
        EXPECT_TRUE(lastSnack().startsWith(QString::fromUtf8(c.message))) << lastSnack().toStdString();
        if (c.changed) {
            // Waits again, because the success message may appear before the page has closed.
            EXPECT_TRUE(WaitFor([&] { return topAs<EditPasswordScreen>() == nullptr; })) << "the page closes";
            EXPECT_TRUE(passwordWorks(c.newPassword));
        } else {
            EXPECT_EQ(nav->top(), page) << "the page stays for another try";
            // Only failures from the service carry this prefix and are logged. The mismatch
            // message is fixed, so it has no further text to check.
            if (lastSnack().startsWith(QStringLiteral("Error updating password: "))) {
                // 25 is the length of "Error updating password: " with its final space, so the
                // message must be at least 26 characters long.
                EXPECT_GT(lastSnack().size(), 25) << "with the failure's text";
                EXPECT_TRUE(log.contains(lastSnack()));
                EXPECT_FALSE(log.contains(c.oldPassword)) << "no password in the log";
            }
            // Proves that the old password still holds and, just as importantly, signs the account
            // in again for the next case.
            EXPECT_TRUE(passwordWorks(QStringLiteral("oldpass1")));
        }
        reset();
    }
}

TEST_F(SettingsPages, SigningOutLeavesOnlyTheLoginPage)
{
    // Set beforehand so that the empty name at the end shows it was cleared, not merely never set.
    session().setUsername(QStringLiteral("user amine"));
    auto* page = push(new SettingsScreen(QStringLiteral("FR"), QStringLiteral("fr")));
    click(page->rows().last());
    ASSERT_TRUE(WaitFor([&] { return topAs<LoginScreen>() != nullptr; }));
    settle();
    // The whole stack must be replaced: with the blank page or the settings still below, the user
    // could go back into a signed-out account.
    EXPECT_EQ(routeNames(), QStringList{"LoginScreen"});
    EXPECT_FALSE(cloud::auth()->currentUser().has_value());
    EXPECT_TRUE(session().username().isEmpty());
}

TEST_F(SettingsPages, ASignOutThatCannotRemoveTheSessionIsShownAndThePageStays)
{
    const QDir sessions(project.dir() + QStringLiteral("/sessions"));
    const QStringList files = sessions.entryList({QStringLiteral("*.json")}, QDir::Files);
    // Exactly one file is expected, from the sign-in in SetUp(). With more, files.first() might
    // not be the session that sign-out tries to remove.
    ASSERT_EQ(files.size(), 1);
    // A folder with content in the session's place: removing it fails.
    const QString sessionFile = sessions.filePath(files.first());
    ASSERT_TRUE(QFile::remove(sessionFile));
    // The inner folder matters, because an empty directory could still be removed by a plain
    // rmdir.
    ASSERT_TRUE(QDir().mkpath(sessionFile + QStringLiteral("/inside")));
    session().setUsername(QStringLiteral("user amine"));
    toolkit::clearSnackBarHistory();

    auto* page = push(new SettingsScreen(QStringLiteral("FR"), QStringLiteral("fr")));
    click(page->rows().last());
    ASSERT_TRUE(WaitFor([&] { return !toolkit::snackBarHistory().isEmpty(); }));
    // Settles once more after the message, so that a late move to the login page would be caught
    // by the checks below.
    settle();
    EXPECT_EQ(lastSnack(), QStringLiteral("Une erreur est survenue, réessayez"));
    EXPECT_EQ(topAs<SettingsScreen>(), page);
    // A failed sign-out must change nothing: the account and the kept user name both stay,
    // matching the page that is still open.
    EXPECT_TRUE(cloud::auth()->currentUser().has_value());
    EXPECT_EQ(session().username(), QStringLiteral("user amine"));
    // Clears the blocking folder away, so that it is gone before the fixture is torn down.
    ASSERT_TRUE(QDir(sessionFile).removeRecursively());
}
