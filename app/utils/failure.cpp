/*
 * Turns a failure into the one line a user reads. failureText hands back the message of an "app/"
 * failure as it is; any other code goes through kindOf to a Kind, whose number picks a row of
 * kLines, and the language picks the text in that row. shownFailure builds failures of the first
 * sort, while asError brings a caught exception into the same type so that it can take the same
 * path.
 */
#include "utils/failure.h"

#include "utils/utils.h"

#include <array>

namespace {

// The kinds of failure a user can tell apart, each with its line.
enum class Kind {
    Credentials,
    InvalidEmail,
    EmailInUse,
    WeakPassword,
    Disabled,
    TooManyAttempts,
    SignedOut,
    Network,
    NotFound,
    Denied,
    Other,
};

struct Line {
    const char* arabic;
    const char* french;
    const char* english;
};

// Indexed by the number of a Kind, so the rows must stand in the order of the enumerators. A new
// kind needs its row at the same place and a larger size; a row too few would still compile and
// leave null texts at the end.
constexpr std::array<Line, 11> kLines{{
    {"البريد الإلكتروني أو كلمة المرور غير صحيحة", "Adresse e-mail ou mot de passe incorrect", "Wrong e-mail or password"},
    {"عنوان البريد الإلكتروني غير صالح", "Adresse e-mail invalide", "Invalid e-mail address"},
    {"هذا البريد الإلكتروني مستعمل من قبل", "Cette adresse e-mail est déjà utilisée",
     "This e-mail address is already in use"},
    {"كلمة المرور قصيرة: 6 أحرف على الأقل", "Mot de passe trop court : 6 caractères minimum",
     "Password too short: at least 6 characters"},
    {"هذا الحساب معطل", "Ce compte est désactivé", "This account is disabled"},
    {"محاولات كثيرة، أعد المحاولة لاحقا", "Trop de tentatives, réessayez plus tard", "Too many attempts, try again later"},
    {"يرجى تسجيل الدخول من جديد", "Veuillez vous reconnecter", "Please sign in again"},
    {"تعذر الاتصال، تحقق من الإنترنت", "Connexion impossible, vérifiez votre réseau", "No connection, check your network"},
    {"العنصر غير موجود", "Élément introuvable", "Not found"},
    {"ليست لديك صلاحية لهذا", "Action non autorisée", "You are not allowed to do this"},
    {"حدث خطأ، أعد المحاولة", "Une erreur est survenue, réessayez", "Something went wrong, try again"},
}};

bool isOneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes) {
        if (code == QLatin1String(c))
            return true;
    }
    return false;
}

Kind kindOf(const QString& code)
{
    // A wrong password and an unknown account share one kind, so the line shown does not tell
    // which of the two it was.
    if (isOneOf(code, {"auth/wrong-password", "auth/user-not-found", "auth/invalid-credential", "auth/user-mismatch"}))
        return Kind::Credentials;
    if (code == QLatin1String("auth/invalid-email"))
        return Kind::InvalidEmail;
    if (code == QLatin1String("auth/email-already-in-use"))
        return Kind::EmailInUse;
    if (isOneOf(code, {"auth/weak-password", "auth/missing-password"}))
        return Kind::WeakPassword;
    if (code == QLatin1String("auth/user-disabled"))
        return Kind::Disabled;
    if (isOneOf(code, {"auth/too-many-requests", "resource-exhausted"}))
        return Kind::TooManyAttempts;
    if (isOneOf(code, {"auth/no-current-user", "auth/requires-recent-login", "auth/user-token-expired",
                       "unauthenticated", "storage/unauthenticated"}))
        return Kind::SignedOut;
    // The whole "http/" scope counts as a network failure, whatever follows the slash: "http/404"
    // ends here and not under NotFound.
    if (code.startsWith(QLatin1String("http/"))
        || isOneOf(code, {"auth/network-request-failed", "unavailable", "deadline-exceeded",
                          "storage/retry-limit-exceeded"}))
        return Kind::Network;
    if (isOneOf(code, {"not-found", "storage/object-not-found", "cdn/object-not-found"}))
        return Kind::NotFound;
    if (isOneOf(code, {"permission-denied", "storage/unauthorized"}))
        return Kind::Denied;
    return Kind::Other;
}

} // namespace

velnor::Error shownFailure(const QString& code, const QString& text)
{
    return velnor::Error(QStringLiteral("app/") + code, text);
}

velnor::Error asError(const std::exception& e)
{
    if (const auto* failure = dynamic_cast<const velnor::Error*>(&e))
        return *failure;
    // "unknown" matches no kind, so failureText shows the general line for it and the exception's
    // own text stays out of the page.
    return velnor::Error(QStringLiteral("unknown"), QString::fromUtf8(e.what()));
}

QString failureText(const velnor::Error& failure, QLocale::Language language)
{
    if (failure.code().startsWith(QLatin1String("app/")))
        return failure.message();
    // For example "auth/weak-password" gives Kind::WeakPassword, number 3, and so the fourth row.
    // Kind::Other catches unlisted codes, which keeps the index within the table.
    const Line& line = kLines[static_cast<std::size_t>(kindOf(failure.code()))];
    switch (language) {
    case QLocale::Arabic:
        return QString::fromUtf8(line.arabic);
    case QLocale::French:
        return QString::fromUtf8(line.french);
    default:
        return QString::fromUtf8(line.english);
    }
}

QString failureText(const velnor::Error& failure, const QWidget* page)
{
    return failureText(failure, pageLanguage(page));
}

QLocale::Language editionLanguage(const QString& edition)
{
    // The comparison is exact: an empty edition or "fr" in small letters reads Arabic.
    return edition == QLatin1String("FR") ? QLocale::French : QLocale::Arabic;
}
