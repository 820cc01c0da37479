/*
 * Checks the line a user reads when something fails, and the types that carry the failure there.
 * The error's code, not its English message, selects the line, and the edition selects the
 * language: Arabic for DZ and MA, French for FR. Text the app marked as its own is shown
 * unchanged. The last test covers Outcome, which holds either success or the error, and the form
 * an error takes in the log.
 */
#include "utils/failure.h"

#include "cloud/core/value.h"
#include "utils/session.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Goes from edition code to language without touching the session, so the table below does not
// depend on which country is set.
QString inEdition(const velnor::Error& failure, const char* edition)
{
    return failureText(failure, editionLanguage(QString::fromLatin1(edition)));
}

// One failure of each kind the user can tell apart, as the services raise it,
// and the line each edition's page shows for it.
TEST(FailureText, EachKindReadsOneShortLineInTheEditionsLanguage)
{
    // Rows are filled by position, so the order of these members must match the columns. A wrong
    // password and an unknown account share one line, so the page does not tell which of the two
    // was wrong. An unreachable store and a timeout share one as well, and a code with no line of
    // its own, such as internal, falls back to the general one.
    const struct {
        const char* kind;
        // The English message inside is not expected on the page, except in the first row, where
        // shownFailure marks it as text to show as it stands in every edition.
        velnor::Error failure;
        // Held as UTF-8 bytes, which is why the checks convert with fromUtf8; fromLatin1 would
        // garble the Arabic and the French accents.
        const char* dz;
        const char* ma;
        const char* fr;
    } cases[] = {
        {"own text of the app", shownFailure("empty-fields", "Please enter all the fields"),
         "Please enter all the fields", "Please enter all the fields", "Please enter all the fields"},
        {"wrong password", velnor::Error("auth/wrong-password", "The password is invalid."),
         "البريد الإلكتروني أو كلمة المرور غير صحيحة", "البريد الإلكتروني أو كلمة المرور غير صحيحة",
         "Adresse e-mail ou mot de passe incorrect"},
        {"unknown account", velnor::Error("auth/user-not-found", "There is no user record."),
         "البريد الإلكتروني أو كلمة المرور غير صحيحة", "البريد الإلكتروني أو كلمة المرور غير صحيحة",
         "Adresse e-mail ou mot de passe incorrect"},
        {"badly formed address", velnor::Error("auth/invalid-email", "The email address is badly formatted."),
         "عنوان البريد الإلكتروني غير صالح", "عنوان البريد الإلكتروني غير صالح", "Adresse e-mail invalide"},
        {"address in use", velnor::Error("auth/email-already-in-use", "The email address is already in use."),
         "هذا البريد الإلكتروني مستعمل من قبل", "هذا البريد الإلكتروني مستعمل من قبل",
         "Cette adresse e-mail est déjà utilisée"},
        {"weak password", velnor::Error("auth/weak-password", "Password should be at least 6 characters"),
         "كلمة المرور قصيرة: 6 أحرف على الأقل", "كلمة المرور قصيرة: 6 أحرف على الأقل",
         "Mot de passe trop court : 6 caractères minimum"},
        {"disabled account", velnor::Error("auth/user-disabled", "The user account has been disabled."),
         "هذا الحساب معطل", "هذا الحساب معطل", "Ce compte est désactivé"},
        {"too many attempts", velnor::Error("auth/too-many-requests", "We have blocked all requests."),
         "محاولات كثيرة، أعد المحاولة لاحقا", "محاولات كثيرة، أعد المحاولة لاحقا",
         "Trop de tentatives, réessayez plus tard"},
        {"signed out", velnor::Error("auth/no-current-user", "No user currently signed in."),
         "يرجى تسجيل الدخول من جديد", "يرجى تسجيل الدخول من جديد", "Veuillez vous reconnecter"},
        {"store out of reach", velnor::Error("unavailable", "The service is unavailable.", "firestore"),
         "تعذر الاتصال، تحقق من الإنترنت", "تعذر الاتصال، تحقق من الإنترنت",
         "Connexion impossible, vérifiez votre réseau"},
        {"request timed out", velnor::Error("http/timeout", "No answer within 30 s."),
         "تعذر الاتصال، تحقق من الإنترنت", "تعذر الاتصال، تحقق من الإنترنت",
         "Connexion impossible, vérifiez votre réseau"},
        {"missing document", velnor::Error("not-found", "No document to update.", "firestore"),
         "العنصر غير موجود", "العنصر غير موجود", "Élément introuvable"},
        {"refused by the rules", velnor::Error("permission-denied", "Missing or insufficient permissions.", "firestore"),
         "ليست لديك صلاحية لهذا", "ليست لديك صلاحية لهذا", "Action non autorisée"},
        {"anything else", velnor::Error("internal", "The store broke.", "firestore"), "حدث خطأ، أعد المحاولة",
         "حدث خطأ، أعد المحاولة", "Une erreur est survenue, réessayez"},
        {"a library's own exception", asError(cloud::TypeError("'credit' is text, not number")),
         "حدث خطأ، أعد المحاولة", "حدث خطأ، أعد المحاولة", "Une erreur est survenue, réessayez"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(inEdition(c.failure, "DZ"), QString::fromUtf8(c.dz));
        EXPECT_EQ(inEdition(c.failure, "MA"), QString::fromUtf8(c.ma));
        EXPECT_EQ(inEdition(c.failure, "FR"), QString::fromUtf8(c.fr));
        // Before sign-in a page in another device language reads English, never the raw failure.
        const QString english = failureText(c.failure, QLocale::German);
        EXPECT_FALSE(english.isEmpty());
        // The raw form of an error starts with its code in brackets, as in "[firestore/not-found]
        // gone", so a bracket here would mean that it had leaked onto the page.
        EXPECT_FALSE(english.contains('[')) << english.toStdString();
    }
}

TEST(FailureText, APageReadsTheSignedInEditionsLanguage)
{
    const velnor::Error failure("unavailable", "The service is unavailable.", "firestore");
    // The session is shared by the whole process, so the country is put back at the end for the
    // tests that run later.
    const QString saved = session().country();
    // The same widget is used for both countries, which shows that the language is looked up at
    // each call and not fixed when the page is made. Creating a QWidget needs a running
    // QApplication.
    QWidget page;
    session().setCountry(QStringLiteral("FR"));
    EXPECT_EQ(failureText(failure, &page), QStringLiteral("Connexion impossible, vérifiez votre réseau"));
    session().setCountry(QStringLiteral("MA"));
    EXPECT_EQ(failureText(failure, &page), QStringLiteral("تعذر الاتصال، تحقق من الإنترنت"));
    session().setCountry(saved);
}

TEST(Outcome, CarriesTheFailureItEndedOn)
{
    // A default-constructed outcome means success.
    const Outcome done;
    EXPECT_TRUE(done.ok());
    // An error converts to a failed outcome by itself, so a function that returns Outcome can
    // simply return the error.
    const Outcome failed = velnor::Error("not-found", "gone", "firestore");
    // Stops the test if the outcome counts as a success, since the lines below ask it for its
    // failure.
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().code(), "not-found");
    // The log form is source and code in brackets, then the message. An exception that brings
    // neither gets the code unknown and no source, so the slash goes too, as the last check shows.
    EXPECT_EQ(failed.failure().text(), "[firestore/not-found] gone");
    // A library's exception keeps its text for the log.
    EXPECT_EQ(asError(std::runtime_error("status 500")).text(), "[unknown] status 500");
}

} // namespace
