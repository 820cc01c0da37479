// Pictures of every page for a person to look at: written only when
// VELNOR_SHOTS_DIR names a folder; what each page holds is checked always.
#include "signup_support.h"

#include "http_test_server.h"
#include "screenshot_fixture.h"

#include "screens/info/about.h"
#include "screens/info/help.h"
#include "screens/info/privacy.h"
#include "screens/info/support.h"
#include "screens/info/terms.h"
#include "screens/settings/edit_password_screen.h"
#include "screens/settings/edit_username_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/signup/country_signup_screen.h"
#include "screens/signup/country_signup_screen2.h"
#include "screens/signup/emailphone_sign_up.h"
#include "screens/signup/personal_signup_screen.h"
#include "screens/signup/wilaya_selection_screen.h"
#include "toolkit/fonts.h"
#include "toolkit/text_input.h"
#include "utils/app_themes.h"

#include <QDir>

using namespace signuptest;

namespace {

// Adds picture taking to the page fixture and points the country lookup at a local server, so the
// pages shown don't depend on where the test runs.
class Screenshots : public testing_support::ScreenshotFixture<PageFixture> {
protected:
    HttpTestServer server;

    // The base set-up comes first because useSettings() then replaces the default app with one
    // that has these settings. Pages must be created after this for the texts and lookup addresses
    // to reach them.
    void SetUp() override
    {
        ScreenshotFixture::SetUp();
        // The address in this reply becomes part of the path of the second lookup. edition()
        // serves exactly that path, so the two must be changed together.
        server.set(QStringLiteral("/ip"), {200, "203.0.113.7"});
        useSettings({{QStringLiteral("signup/publicIpUrl"), server.url(QStringLiteral("/ip"))},
                     {QStringLiteral("signup/geoIpBase"), server.url(QString())},
                     {QStringLiteral("info/contactAddress"), QStringLiteral("contact@example.org")},
                     {QStringLiteral("info/developerCredit"), QStringLiteral("Developed by A. Developer [dev@example.org]")},
                     {QStringLiteral("info/authorName"), QStringLiteral("A. Author")},
                     {QStringLiteral("info/donationAccount"), QStringLiteral("0012345678")},
                     {QStringLiteral("info/donationKey"), QStringLiteral("42")}});
    }

    // Settles before grabbing, so that the picture shows the page after its pending events have
    // been handled.
    void save(const QString& name)
    {
        settle(6);
        grabInto(window.get(), name);
    }

    // Pushes directly on the navigator, since save() does the settling. The page is left in place,
    // so a test that wants a fresh start calls reset() itself.
    void shoot(QWidget* page, const QString& name)
    {
        nav->push(page);
        save(name);
    }

    // Shows the first step as a visitor from `country` would see it. The reply has to be set
    // before the page exists, because the page starts its lookup by itself and the picture is
    // wanted only once loading is over. The name goes into the JSON unescaped, so it must hold no
    // quotes or backslashes.
    CountrySignupScreen* edition(const QString& language, const QByteArray& country)
    {
        server.set(QStringLiteral("/json/203.0.113.7"), {200, "{\"country_name\":\"" + country + "\"}"});
        auto* page = new CountrySignupScreen(language);
        nav->push(page);
        WaitFor([page] { return !page->isLoading(); });
        return page;
    }

    // Fills in the choices of all three editions at once, so one helper serves both DZ and FR and
    // only `edition` differs.
    EmailphoneSignUp* emailStep(const QString& edition)
    {
        // Static because the page receives pointers to these controllers and outlives this call;
        // as plain locals they would be gone before the page is drawn.
        static toolkit::TextEditingController name(QStringLiteral("Amine")), password(QStringLiteral("secret1"));
        return new EmailphoneSignUp(edition, QStringLiteral("16- الجزائر"), &name, &password, false, false, false,
                                    QStringLiteral("طالب بكالوريا"), QStringLiteral("étudiant première"),
                                    QStringLiteral("رياضيات"), QStringLiteral("اختيار غير ممكن"),
                                    QStringLiteral("La voie générale"), QStringLiteral("طالب اولى باك"),
                                    QStringLiteral("اختر الشعبة"), QStringLiteral("اختر المسلك"));
    }
};

} // namespace

TEST_F(Screenshots, SignUpSteps)
{
    // While the server holds its replies the lookup can't finish, which keeps the page in its
    // detecting state long enough for the picture. Holding must end before edition() is used, as
    // that waits for loading to finish.
    server.setHolding(true);
    shoot(new CountrySignupScreen(QStringLiteral("ar")), "01_edition_detecting");
    server.setHolding(false);
    reset();
    for (const char* language : {"ar", "fr"}) {
        const QString lang = QString::fromLatin1(language);
        edition(lang, "Algeria");
        save(QStringLiteral("02_edition_question_") + lang);
        reset();
        // Spain is not one of the editions, so the page offers the manual choice instead of the
        // question that "Algeria" gets.
        auto* manual = edition(lang, "Spain");
        // The entries are in the page's language, so the country to pick has to be spelled to
        // match; choose() fails on a text that isn't in the list.
        choose(manual->manualChoice()->countryDropdown(),
               lang == QLatin1String("ar") ? QStringLiteral("الجزائر") : QStringLiteral("Algérie"));
        save(QStringLiteral("03_edition_manual_") + lang);
        reset();
    }
    shoot(new WilayaSelectionScreen(QStringLiteral("Algeria")), "04_province");
    reset();
    const struct {
        const char* country;
        const char* category;
        const char* name;
    } personal[] = {
        {"Algeria", "طالب بكالوريا", "05_personal_DZ"},
        {"Morocco", "طالب ثانية باك", "05_personal_MA"},
        {"France", "étudiant première", "05_personal_FR"},
    };
    // Each category here is one that brings up a second drop-down, so the pictures show the form
    // at its fullest.
    for (const auto& p : personal) {
        auto* page = new PersonalSignupScreen(QString::fromUtf8(p.country), QStringLiteral("16- الجزائر"));
        nav->push(page);
        choose(page->categoryDropdown(), QString::fromUtf8(p.category));
        type(page->nameField(), QStringLiteral("Amine"));
        type(page->passwordField(), QStringLiteral("secret1"));
        save(QString::fromLatin1(p.name));
        reset();
    }
    shoot(emailStep(QStringLiteral("DZ")), "06_email_DZ");
    reset();
    shoot(emailStep(QStringLiteral("FR")), "06_email_FR");
    // No reset() before this, because the FR page just shot is the one that signs up.
    auto* creating = topAs<EmailphoneSignUp>();
    type(creating->emailField(), QStringLiteral("shot@example.com"));
    // Called directly instead of through the button, so that the test holds the task. The
    // coroutine runs up to its first suspension and returns here with the sign-up still under way.
    QCoro::Task<> signingUp = creating->signUpUser();
    // Uses grabInto() and not save(), because settling would let the sign-up move on before the
    // picture is taken.
    grabInto(window.get(), QStringLiteral("07_email_creating"));
    // The coroutine works on the page, so it has to finish before reset() removes that page.
    WaitFor([&] { return signingUp.isReady(); });
    reset();
}

TEST_F(Screenshots, SettingsAndInformationPages)
{
    push(new QWidget);
    shoot(new SettingsScreen(QStringLiteral("DZ"), QStringLiteral("ar")), "10_settings_DZ");
    shoot(new SettingsScreen(QStringLiteral("FR"), QStringLiteral("fr")), "10_settings_FR");
    shoot(new EditUsernameScreen(QStringLiteral("uid"), new toolkit::TextEditingController), "11_edit_username");
    shoot(new EditPasswordScreen, "12_edit_password");
    shoot(new About, "20_about");
    shoot(new Help, "21_help");
    shoot(new Privacy, "22_privacy");
    shoot(new Terms, "23_terms");
    shoot(new Support, "24_support");
    // The theme belongs to the whole process, not to this fixture. The pages below are created
    // after the switch so that they are built in the light theme.
    toolkit::ThemeManager::instance().setTheme(AppThemes::lightTheme());
    shoot(new SettingsScreen(QStringLiteral("DZ"), QStringLiteral("ar")), "30_settings_light");
    shoot(new PersonalSignupScreen(QStringLiteral("Algeria"), QString()), "31_personal_light");
    shoot(new Support, "32_support_light");
    // Puts the dark theme back, or tests that run later in the same process would start in the
    // light one.
    toolkit::ThemeManager::instance().setTheme(AppThemes::darkTheme());
}
