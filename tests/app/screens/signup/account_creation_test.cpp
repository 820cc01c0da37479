// The last step: what the account is created with in each edition and
// category, the users document it leaves, failures, and the way into the
// shell. Also one whole sign-up through the pages per edition.
#include "signup_support.h"

#include "cloud/app.h"
#include "common/log.h"
#include "responsive/responsive_layout.h"
#include "screens/signup/country_signup_screen.h"
#include "screens/signup/country_signup_screen2.h"
#include "screens/signup/emailphone_sign_up.h"
#include "screens/signup/personal_signup_screen.h"
#include "toolkit/text_input.h"
#include "utils/session.h"

#include <QPushButton>

using namespace signuptest;

namespace {

// The test compares this list with the keys in the order the document yields them, so the order
// counts as well as the 23 names. A field added to sign-up has to be added here in its place and
// to the count in the last test.
const QStringList kUserKeys{
    "credit", "teacher", "username", "uid", "email", "photoUrl", "bio", "followers", "following", "type",
    "studentspeciality", "materialTeacher", "country", "year", "verified", "hasAds", "subscriptionExpiry",
    "subscriptionType", "createdRooms", "joinedRooms", "subscriptionType2", "wilaya", "phone"};

// The fifteen values the personal step hands on (as it starts, unless set).
struct Collected {
    // The edition has no default; dz, fr and ma set it. The other two of the fifteen values, name
    // and password, are not here but in the fixture's controllers.
    QString edition;
    QString wilaya = QStringLiteral("16- الجزائر");
    bool notStudentDZ = false, notStudentFR = false, notStudentMA = false;
    // Most of these defaults are the prompts of lists nobody has opened. The cases below check
    // that such a prompt is not stored as a stream, track or subject.
    QString categoryDZ = QStringLiteral("اختر فئة المستخدم");
    QString categoryFR = QStringLiteral("Sélectionner la catégorie d'utilisateur");
    // This default is a real stream, not a prompt: an Algerian student who never opens the list is
    // stored with it.
    QString streamDZ = QStringLiteral("تقني رياضي هندسة ميكانيكية");
    QString subjectDZ = QStringLiteral("اختيار غير ممكن");
    QString trackFR = QStringLiteral("Sélectionner la voie");
    QString categoryMA = QStringLiteral("اختر فئة المستخدم");
    QString streamMA1 = QStringLiteral("اختر الشعبة");
    QString streamMA2 = QStringLiteral("اختر المسلك");
};

// What the document must hold for a case, after sign-up has turned the collected values into
// fields. The country is not here, because it must equal the edition handed in.
struct Stored {
    const char* type;
    bool teacher;
    qint64 year;
    const char* studentspeciality;
    const char* materialTeacher;
    const char* wilaya;
};

class AccountCreation : public PageFixture {
protected:
    // The spaces are there for the test: the name must be stored as "Amine", while the password
    // must keep its own. The pages get the address of these controllers, so a text set by a test
    // reaches the page it opens next.
    toolkit::TextEditingController name{QStringLiteral("  Amine  ")};
    toolkit::TextEditingController password{QStringLiteral(" pass word ")};

    EmailphoneSignUp* open(const Collected& c)
    {
        // The values are passed by position, with neighbours of the same type, so a swapped pair
        // would still compile. Keep the order in step with the constructor.
        return push(new EmailphoneSignUp(c.edition, c.wilaya, &name, &password, c.notStudentDZ, c.notStudentFR,
                                         c.notStudentMA, c.categoryDZ, c.categoryFR, c.streamDZ, c.subjectDZ,
                                         c.trackFR, c.categoryMA, c.streamMA1, c.streamMA2));
    }

    cloud::ValueMap userDocument()
    {
        const auto user = cloud::auth()->currentUser();
        // Without a signed-in user there is no uid to look up; the empty map then fails the
        // caller's field checks instead of stopping the test with an error.
        if (!user)
            return {};
        return cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("users/") + user->uid).get()).data();
    }
};

Collected dz(const char* category, bool notStudent)
{
    Collected c;
    c.edition = QStringLiteral("DZ");
    c.categoryDZ = QString::fromUtf8(category);
    c.notStudentDZ = notStudent;
    return c;
}

Collected fr(const char* category, bool notStudent)
{
    Collected c;
    c.edition = QStringLiteral("FR");
    // The Algerian prompt stands in the wilaya on purpose: the document must hold "France", not
    // this text.
    c.wilaya = QStringLiteral("اختر ولايتك");
    c.categoryFR = QString::fromUtf8(category);
    c.notStudentFR = notStudent;
    return c;
}

Collected ma(const char* category, bool notStudent)
{
    Collected c;
    c.edition = QStringLiteral("MA");
    // An empty wilaya goes in, yet "Morocco" must be stored.
    c.wilaya = QString();
    c.categoryMA = QString::fromUtf8(category);
    c.notStudentMA = notStudent;
    return c;
}

} // namespace

TEST_F(AccountCreation, WritesTheUsersDocumentOfEachEditionAndCategory)
{
    // Takes the collected values by copy, applies the change and returns the copy, so a row of the
    // table can state just what differs from the plain case.
    auto with = [](Collected c, auto change) {
        change(c);
        return c;
    };
    // The rows pin three rules. The year is 11 for the French and Moroccan first-year students and
    // 12 for the others. A student keeps a stream or track and no subject; a non-student keeps no
    // stream even if one was picked before. The wilaya is the chosen one in Algeria and the
    // country's name elsewhere.
    const struct {
        const char* name;
        Collected collected;
        Stored stored;
    } cases[] = {
        {"Algerian student: the stream, no subject picked before",
         with(dz("طالب بكالوريا", false), [](Collected& c) { c.streamDZ = "رياضيات"; c.subjectDZ = "فيزياء"; }),
         {"طالب بكالوريا", false, 12, "رياضيات", "", "16- الجزائر"}},
        {"Algerian student who never opened the stream list", dz("طالب بكالوريا", false),
         {"طالب بكالوريا", false, 12, "تقني رياضي هندسة ميكانيكية", "", "16- الجزائر"}},
        {"Algerian teacher: the subject, no stream",
         with(dz("استاذ", true), [](Collected& c) { c.subjectDZ = "فيزياء"; c.streamDZ = "رياضيات"; }),
         {"استاذ", true, 12, "", "فيزياء", "16- الجزائر"}},
        {"Algerian helper who never picked a subject", dz("مساعد لطلاب البكالوريا", true),
         {"مساعد لطلاب البكالوريا", true, 12, "", "", "16- الجزائر"}},
        {"Algerian institution", dz("مؤسسة", true), {"مؤسسة", true, 12, "", "", "16- الجزائر"}},
        {"French first-year student",
         with(fr("étudiant première", false), [](Collected& c) { c.trackFR = "La voie générale"; }),
         {"étudiant première", false, 11, "La voie générale", "", "France"}},
        {"French final-year student",
         with(fr("étudiant terminale", false), [](Collected& c) { c.trackFR = "La voie professionnelle"; }),
         {"étudiant terminale", false, 12, "La voie professionnelle", "", "France"}},
        {"French teacher: the track prompt is not a track", fr("enseignant", true),
         {"enseignant", true, 12, "", "", "France"}},
        {"French former student with a track picked before",
         with(fr("ancien étudiant de bac", true), [](Collected& c) { c.trackFR = "La voie technologique"; }),
         {"ancien étudiant de bac", true, 12, "", "", "France"}},
        {"Moroccan first-year student",
         with(ma("طالب اولى باك", false), [](Collected& c) { c.streamMA1 = " العلوم الرياضية"; }),
         {"طالب اولى باك", false, 11, " العلوم الرياضية", "", "Morocco"}},
        {"Moroccan second-year student, a first-year stream picked before",
         with(ma("طالب ثانية باك", false),
              [](Collected& c) { c.streamMA1 = "العلوم الشرعية"; c.streamMA2 = "مسلك الآداب"; }),
         {"طالب ثانية باك", false, 12, "مسلك الآداب", "", "Morocco"}},
        {"Moroccan teacher: the stream prompt is not a stream", ma("استاذ", true),
         {"استاذ", true, 12, "", "", "Morocco"}},
        {"Moroccan helper", ma("مساعد لطلاب البكالوريا", true), {"مساعد لطلاب البكالوريا", true, 12, "", "", "Morocco"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmailphoneSignUp* page = open(c.collected);
        // The number makes a new address for each case, since an address that is already taken
        // would be refused. It also steers the phone below: odd cases (1, 3, 5) type one with
        // spaces around it, even cases leave it empty.
        const QString email = QStringLiteral("user%1@example.com").arg(++n);
        type(page->emailField(), QString(QStringLiteral("  ") + email + QStringLiteral(" ")));
        type(page->phoneField(), n % 2 ? QStringLiteral(" 0550 12 34 56 ") : QString());
        click(page->signUpButton());
        // The shell on top is the sign of success. If it never comes, the last snack bar text goes
        // into the failure message, which tells why the sign-up was refused.
        ASSERT_TRUE(WaitFor([&] { return topAs<ResponsiveLayout>() != nullptr; })) << lastSnack().toStdString();

        const cloud::ValueMap doc = userDocument();
        QStringList keys;
        for (const auto& [key, value] : doc) {
            // The Algerian feed, opened once signed up, adds the moderation fields.
            if (key == QLatin1String("banned") || key == QLatin1String("warnings")) {
                // The two fields may or may not be there yet, depending on how far the feed has
                // got. They are kept out of the key list, but when present they must be 0.
                EXPECT_EQ(value.toInt(0), 0) << key.toStdString();
                continue;
            }
            keys << key;
        }
        EXPECT_EQ(keys, kUserKeys);
        EXPECT_EQ(doc.value("country").toString(), c.collected.edition);
        EXPECT_EQ(doc.value("type").toString(), QString::fromUtf8(c.stored.type));
        EXPECT_EQ(doc.value("teacher"), cloud::Value(c.stored.teacher));
        EXPECT_EQ(doc.value("year"), cloud::Value(c.stored.year));
        // The number type is checked apart from the value, so that a year stored as a
        // floating-point number does not pass.
        EXPECT_TRUE(doc.value("year").isInteger());
        EXPECT_EQ(doc.value("studentspeciality").toString(), QString::fromUtf8(c.stored.studentspeciality));
        EXPECT_EQ(doc.value("materialTeacher").toString(), QString::fromUtf8(c.stored.materialTeacher));
        EXPECT_EQ(doc.value("wilaya").toString(), QString::fromUtf8(c.stored.wilaya));
        EXPECT_EQ(doc.value("username").toString(), QStringLiteral("Amine")) << "trimmed";
        EXPECT_EQ(doc.value("email").toString(), email) << "trimmed";
        // Only the outer spaces go: " 0550 12 34 56 " is stored as "0550 12 34 56".
        EXPECT_EQ(doc.value("phone").toString(), n % 2 ? QStringLiteral("0550 12 34 56") : QString());
        EXPECT_TRUE(doc.value("credit").isInteger());
        EXPECT_EQ(doc.value("credit").toInt(), 0);
        // The password is taken exactly as typed.
        cloud::blockingWait(cloud::auth()->signOut());
        // Signing in again with the untrimmed text shows that the account was created with the
        // spaces; a trimmed password would make this sign-in throw.
        EXPECT_NO_THROW(cloud::blockingWait(cloud::auth()->signInWithEmailAndPassword(email, " pass word ")));
        cloud::blockingWait(cloud::auth()->signOut());
        // The next case must start signed out and without this case's shell, or its wait for the
        // shell would succeed at once.
        reset();
    }
}

TEST_F(AccountCreation, SuccessLeavesOnlyTheShellAndLoadsTheNewUser)
{
    // An extra page at the bottom gives the sign-up something to clear; without it the check for a
    // single route would prove less.
    push(new QWidget);   // the login page and earlier steps stand below
    EmailphoneSignUp* page = open(dz("طالب بكالوريا", false));
    EXPECT_EQ(page->signUpButton()->text(), QStringLiteral("انشاء حساب"));
    type(page->emailField(), QStringLiteral("new@example.com"));
    click(page->signUpButton());
    ASSERT_TRUE(WaitFor([&] { return topAs<ResponsiveLayout>() != nullptr; }));
    settle();
    EXPECT_EQ(routeNames(), QStringList{"ResponsiveLayout"}) << "back cannot lead into the sign-up steps";
    EXPECT_FALSE(nav->canPop());
    // The session is filled after the shell has opened, so the name is waited for. The other
    // fields are read once it has arrived.
    EXPECT_TRUE(WaitFor([] { return session().username() == QLatin1String("Amine"); }));
    EXPECT_EQ(session().country(), QStringLiteral("DZ"));
    EXPECT_EQ(session().wilaya(), QStringLiteral("16- الجزائر"));
    EXPECT_EQ(session().year(), 12);
}

TEST_F(AccountCreation, AFailedCreationShowsItsTextAndTheFormStaysEditable)
{
    // Creates the account that owns the address, then signs out, so the page meets a taken address
    // with nobody signed in.
    signIn(QStringLiteral("taken@example.com"));
    cloud::blockingWait(cloud::auth()->signOut());
    EmailphoneSignUp* page = open(fr("enseignant", true));
    EXPECT_EQ(page->signUpButton()->text(), QStringLiteral("S'inscrire"));
    type(page->emailField(), QStringLiteral("taken@example.com"));
    type(page->phoneField(), QStringLiteral("0612"));
    click(page->signUpButton());
    // Both conditions are needed: a page that is not loading may simply not have started, while
    // the snack bar text shows that an answer came.
    ASSERT_TRUE(WaitFor([&] { return !page->isLoading() && !lastSnack().isEmpty(); }));
    EXPECT_EQ(lastSnack(), QStringLiteral("Cette adresse e-mail est déjà utilisée"));
    // The same page must still be on top with its input kept, so the user can correct the address
    // and try again.
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(page->signUpButton()->text(), QStringLiteral("S'inscrire")) << "the label is back";
    EXPECT_EQ(page->emailField()->text(), QStringLiteral("taken@example.com"));
    EXPECT_EQ(page->phoneField()->text(), QStringLiteral("0612"));
}

TEST_F(AccountCreation, ANameWithDigitsOrNoNameCreatesNoAccount)
{
    // The second name is a single space: it is not empty as typed, but must count as no name.
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"Amine2", "Le nom d'utilisateur ne doit contenir que des lettres"},
        {" ", "il faut ajouter un nom d'utilisateur"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page opens, because the page reads the shared controller; the fixture's
        // default name would be accepted.
        name.setText(QString::fromUtf8(c.name));
        EmailphoneSignUp* page = open(ma("استاذ", true));
        type(page->emailField(), QStringLiteral("someone@example.com"));
        click(page->signUpButton());
        // A refusal opens no page to wait for, so pending work is given time to finish; an account
        // created by mistake would then show up as the current user.
        settle();
        EXPECT_EQ(lastSnack(), QString::fromUtf8(c.refusal));
        EXPECT_FALSE(page->isLoading());
        // The snack bar alone would not prove the refusal: creating an account signs its user in,
        // so nobody may be signed in here.
        EXPECT_FALSE(cloud::auth()->currentUser().has_value());
        reset();
    }
}

TEST_F(AccountCreation, TapsWhileCreatingAreIgnored)
{
    EmailphoneSignUp* page = open(dz("مؤسسة", true));
    type(page->emailField(), QStringLiteral("once@example.com"));
    // Called directly instead of through the button, so that the test holds the task and can ask
    // whether it is finished. The coroutine runs up to its first real wait before it returns, so
    // the loading state is already set on the next line.
    QCoro::Task<> first = page->signUpUser();
    ASSERT_TRUE(page->isLoading());
    EXPECT_TRUE(page->signUpButton()->text().isEmpty()) << "the progress indicator replaces the label";
    QCoro::Task<> second = page->signUpUser();
    // The ignored call ends without waiting for anything, so its task is ready at once, while the
    // first is still under way.
    EXPECT_TRUE(second.isReady()) << "a second creation was started";
    EXPECT_FALSE(first.isReady());
    ASSERT_TRUE(WaitFor([&] { return topAs<ResponsiveLayout>() != nullptr; }));
    EXPECT_TRUE(first.isReady());
}

TEST_F(AccountCreation, ASignUpThroughThePagesOfEachEditionLandsInTheShell)
{
    // The language of the pages and the edition are separate: Morocco is picked from a French list
    // and France from an English one. The edition must follow the country, and the last column is
    // the wilaya expected in the document.
    const struct {
        const char* language;
        const char* country;
        const char* province;   // nullptr outside Algeria
        const char* category;
        const char* second;     // nullptr: none
        const char* edition;
        const char* wilaya;
    } cases[] = {
        {"ar", "الجزائر", "31- وهران", "طالب بكالوريا", "علوم تجريبية", "DZ", "31- وهران"},
        {"fr", "Maroc", nullptr, "طالب ثانية باك", "مسلك علوم رياضية أ", "MA", "Morocco"},
        {"en", "France", nullptr, "étudiant terminale", "La voie générale", "FR", "France"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        auto* edition = push(new CountrySignupScreen(QString::fromUtf8(c.language)));
        // The choice by hand is used only after the page has finished loading, so the loading
        // cannot interfere with what is picked.
        ASSERT_TRUE(WaitFor([&] { return !edition->isLoading(); }));
        settle();
        choose(edition->manualChoice()->countryDropdown(), QString::fromUtf8(c.country));
        // Only the Algerian row names a province, and it has to be picked before moving on.
        if (c.province)
            choose(edition->manualChoice()->wilayaDropdown(), QString::fromUtf8(c.province));
        click(edition->manualChoice()->nextButton());
        // The next page is looked up right after the click, with no wait in between, so the step
        // must open it at once. A null here means that the step refused the input.
        auto* personal = topAs<PersonalSignupScreen>();
        ASSERT_NE(personal, nullptr);
        choose(personal->categoryDropdown(), QString::fromUtf8(c.category));
        // The second list is chosen after the category. The rows are all students, so this choice
        // must end up in studentspeciality.
        choose(personal->secondDropdown(), QString::fromUtf8(c.second));
        type(personal->nameField(), QStringLiteral("Nour"));
        type(personal->passwordField(), QStringLiteral("secret1"));
        click(personal->nextButton());
        auto* last = topAs<EmailphoneSignUp>();
        ASSERT_NE(last, nullptr);
        const QString email = QStringLiteral("edition%1@example.com").arg(++n);
        type(last->emailField(), email);
        click(last->signUpButton());
        ASSERT_TRUE(WaitFor([&] { return topAs<ResponsiveLayout>() != nullptr; })) << lastSnack().toStdString();
        settle();
        EXPECT_EQ(routeNames(), QStringList{"ResponsiveLayout"});

        const cloud::ValueMap doc = userDocument();
        // Besides what sign-up writes, the Algerian feed adds the moderation fields.
        const int moderation = (doc.find(QStringLiteral("banned")) ? 1 : 0) + (doc.find(QStringLiteral("warnings")) ? 1 : 0);
        EXPECT_EQ(doc.size() - moderation, 23);
        EXPECT_EQ(doc.value("country").toString(), QString::fromUtf8(c.edition));
        EXPECT_EQ(doc.value("wilaya").toString(), QString::fromUtf8(c.wilaya));
        EXPECT_EQ(doc.value("studentspeciality").toString(), QString::fromUtf8(c.second));
        EXPECT_EQ(doc.value("email").toString(), email);
        // Signs out and clears the pages, so the next edition starts from the beginning as a new
        // user.
        cloud::blockingWait(cloud::auth()->signOut());
        reset();
    }
}
