// The personal step: the edition taken from the country text, the drop-downs
// by edition and category, and the checks of Next, in their order.
#include "signup_support.h"

#include "screens/signup/emailphone_sign_up.h"
#include "screens/signup/personal_signup_screen.h"

#include <QPushButton>

using namespace signuptest;

namespace {

// Opens the personal page for one country text at a time. A page pointer from here is good only
// until reset(), which removes every route the test pushed.
class PersonalStep : public PageFixture {
protected:
    // The province text is the same in the cases that don't care about it, so only the country
    // differs between them. The page has been pushed and settled by the time the pointer is
    // returned, so its fields can be clicked and read at once.
    PersonalSignupScreen* open(const QString& country, const QString& wilaya = QStringLiteral("16- الجزائر"))
    {
        return push(new PersonalSignupScreen(country, wilaya));
    }
};

} // namespace

// The check must accept ASCII digits only. The Arabic-Indic ٣ and the Persian ۷ are digits to
// Unicode too, so a check built on QChar::isDigit() would fail these two cases. A single digit
// anywhere is enough, as in "x9y", and the empty text has none.
TEST(PersonalSignup, ContainsNumbersCountsOnlyTheDigitsZeroToNine)
{
    const struct {
        const char* text;
        bool digits;
    } cases[] = {
        {"amine", false}, {"amine3", true}, {"0", true}, {"علي٣", false}, {"۷", false}, {"", false}, {"x9y", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PersonalSignupScreen::containsNumbers(QString::fromUtf8(c.text)), c.digits) << c.text;
}

// Each country is recognised by its Arabic, French or English name, and all of its names must give
// the same edition. A text that matches none, such as "Espagne" or the empty string, falls back to
// FR and with it to the French texts.
TEST_F(PersonalStep, TheCountryTextDecidesTheEditionAndTheLanguage)
{
    const struct {
        const char* country;
        const char* edition;
        const char* title;
        const char* next;
    } cases[] = {
        {"الجزائر", "DZ", "معلومات المستخدم", "التالي"},
        {"Algérie", "DZ", "معلومات المستخدم", "التالي"},
        {"Algeria", "DZ", "معلومات المستخدم", "التالي"},
        {"فرنسا", "FR", "Informations d'utilisateur", "Suivant"},
        {"France", "FR", "Informations d'utilisateur", "Suivant"},
        {"المغرب", "MA", "معلومات المستخدم", "التالي"},
        {"Maroc", "MA", "معلومات المستخدم", "التالي"},
        {"Morocco", "MA", "معلومات المستخدم", "التالي"},
        {"Espagne", "FR", "Informations d'utilisateur", "Suivant"},
        {"", "FR", "Informations d'utilisateur", "Suivant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        PersonalSignupScreen* page = open(QString::fromUtf8(c.country));
        EXPECT_EQ(page->edition(), QString::fromUtf8(c.edition));
        EXPECT_EQ(page->appBar()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(page->nextButton()->text(), QString::fromUtf8(c.next));
        // The remaining expectations follow from the edition, so the table has no columns for
        // them. "Espagne" has edition "FR", so it must show "Nom d'utilisateur" and lay its
        // drop-down out left to right; "Maroc" has "MA" and must show the Arabic hints, right to
        // left.
        const bool french = QString::fromUtf8(c.edition) == QLatin1String("FR");
        EXPECT_EQ(page->nameField()->hintText(), french ? QStringLiteral("Nom d'utilisateur") : QStringLiteral("الاسم"));
        EXPECT_EQ(page->passwordField()->hintText(), french ? QStringLiteral("Mot de passe") : QStringLiteral("كلمة سر"));
        EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(page->categoryDropdown()->layoutDirection(), french ? Qt::LeftToRight : Qt::RightToLeft);
        // Each case starts again from one empty route. The page pointer must not be used after
        // this line.
        reset();
    }
}

// Covers every pairing that matters: categories with a second list, categories without one, and
// the prompt itself, which counts as no choice. The same word can behave differently by edition:
// "استاذ" brings up 21 entries for Algeria and none for Morocco.
TEST_F(PersonalStep, TheSecondDropDownFollowsTheCategory)
{
    const struct {
        const char* country;
        const char* category;
        const char* firstEntry;   // of the second drop-down; nullptr when there is none
        // Counts the whole list, including a leading prompt where there is one. The French 4 is
        // the prompt "Sélectionner la voie" plus three tracks, while the Algerian student's list
        // of 9 starts directly with a real stream.
        int entries;
    } cases[] = {
        {"Algeria", "اختر فئة المستخدم", nullptr, 0},
        {"Algeria", "طالب بكالوريا", "تقني رياضي هندسة ميكانيكية", 9},
        {"Algeria", "استاذ", "اختيار غير ممكن", 21},
        {"Algeria", "مساعد لطلاب البكالوريا", "اختيار غير ممكن", 21},
        {"Algeria", "مؤسسة", nullptr, 0},
        {"Algeria", "ولي أمر", nullptr, 0},
        {"France", "étudiant première", "Sélectionner la voie", 4},
        {"France", "étudiant terminale", "Sélectionner la voie", 4},
        {"France", "enseignant", nullptr, 0},
        {"France", "ancien étudiant de bac", nullptr, 0},
        {"Morocco", "طالب اولى باك", "اختر الشعبة", 9},
        {"Morocco", "طالب ثانية باك", "اختر المسلك", 14},
        {"Morocco", "استاذ", nullptr, 0},
        {"Morocco", "مساعد لطلاب البكالوريا", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " / " + c.category);
        PersonalSignupScreen* page = open(QString::fromUtf8(c.country));
        // choose() also emits activated(), so the page reacts as it does to a user's pick. Setting
        // the index alone would not send that signal.
        choose(page->categoryDropdown(), QString::fromUtf8(c.category));
        // Read after the category is chosen, because the category decides which box this returns,
        // or whether there is one at all.
        DropdownButtonInput* second = page->secondDropdown();
        int shown = 0;
        // Counts the visible boxes by object name instead of trusting secondDropdown() alone. A
        // box still showing for another category would go unnoticed by the pointer check but
        // raises this count above 1, or above 0 where none is expected.
        for (auto* box : page->findChildren<DropdownButtonInput*>(QStringLiteral("secondDropdown")))
            shown += box->isVisible() ? 1 : 0;
        if (!c.firstEntry) {
            EXPECT_EQ(second, nullptr);
            EXPECT_EQ(shown, 0);
        } else {
            // Fatal, because the lines below dereference the pointer. A failure here ends the
            // whole test, so the later cases don't run.
            ASSERT_NE(second, nullptr);
            EXPECT_TRUE(second->isVisible());
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(second->items().first(), QString::fromUtf8(c.firstEntry));
            EXPECT_EQ(second->items().size(), c.entries);
            EXPECT_EQ(second->selectedValue(), QString::fromUtf8(c.firstEntry));
        }
        reset();
    }
}

// The order shows in the cases that break several rules at once. "name before password" has a
// digit in the name, a 3-character password and no category, and must report the name; "password
// before category" has a valid name and must report the password. A reordered check would change
// the message in these rows while the single-fault rows still passed.
TEST_F(PersonalStep, NextRunsTheChecksInOrderAndShowsTheFirstThatFails)
{
    const QString name = QStringLiteral("Amine");
    const QString password = QStringLiteral("secret");
    const struct {
        const char* name;
        const char* country;
        const char* category;    // nullptr: left at the prompt
        const char* second;      // nullptr: left as it starts
        // Typed exactly as given. Three spaces must be refused like an empty name, so a plain
        // isEmpty() on the raw text would not be enough.
        QString username;
        // Length is counted on the raw text, spaces included: "  12  " has 6 characters and
        // passes, though trimming would leave 2. "12345" has 5 and is refused.
        QString password;
        const char* refusal;     // nullptr: the last step opens
    } cases[] = {
        {"empty name", "Algeria", "طالب بكالوريا", nullptr, "", password, "il faut ajouter un nom d'utilisateur"},
        {"name of spaces", "France", "enseignant", nullptr, "   ", password, "il faut ajouter un nom d'utilisateur"},
        {"name with a digit", "Algeria", "طالب بكالوريا", nullptr, "Amine3", password,
         "Le nom d'utilisateur ne doit contenir que des lettres"},
        {"name before password", "Morocco", nullptr, nullptr, "Amine3", "123", "Le nom d'utilisateur ne doit contenir que des lettres"},
        {"Arabic-Indic digit passes", "Algeria", "طالب بكالوريا", nullptr, QString::fromUtf8("أمين٣"), password, nullptr},
        {"5-character password on an Arabic page", "Algeria", "طالب بكالوريا", nullptr, name, "12345",
         "Le mot de passe doit contenir au moins 6 caractères"},
        {"password counted as typed", "France", "enseignant", nullptr, name, "  12  ",
         nullptr},
        {"password before category", "Algeria", nullptr, nullptr, name, "12345",
         "Le mot de passe doit contenir au moins 6 caractères"},
        {"Algerian category prompt", "Algeria", nullptr, nullptr, name, password, "الرجاء اختيار فئة المستخدم"},
        {"Moroccan category prompt", "Morocco", nullptr, nullptr, name, password, "الرجاء اختيار فئة المستخدم"},
        {"Moroccan first year without stream", "Morocco", "طالب اولى باك", nullptr, name, password, "الرجاء اختيار تخصصك"},
        {"Moroccan second year without stream", "Morocco", "طالب ثانية باك", nullptr, name, password, "الرجاء اختيار تخصصك"},
        {"Moroccan second year with stream", "Morocco", "طالب ثانية باك", "مسلك علوم فيزيائية", name, password, nullptr},
        {"Moroccan teacher needs no stream", "Morocco", "استاذ", nullptr, name, password, nullptr},
        {"French category prompt", "France", nullptr, nullptr, name, password,
         "Veuillez sélectionner une catégorie d'utilisateur"},
        {"French student without track", "France", "étudiant première", nullptr, name, password, "Sélectionner la voie"},
        {"French student with track", "France", "étudiant terminale", "La voie générale", name, password, nullptr},
        {"French teacher needs no track", "France", "enseignant", nullptr, name, password, nullptr},
        {"Algerian student with the first stream", "Algeria", "طالب بكالوريا", nullptr, name, password, nullptr},
        {"Algerian teacher without subject", "Algeria", "استاذ", nullptr, name, password, nullptr},
        {"Algerian institution", "Algeria", "مؤسسة", nullptr, name, password, nullptr},
        {"Algerian parent", "Algeria", "ولي أمر", nullptr, name, password, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // lastSnack() returns the newest entry of a shared history, and the accepted cases expect
        // that history to be empty. Without this, a refusal from the previous case would fail the
        // next accepted one.
        toolkit::clearSnackBarHistory();
        PersonalSignupScreen* page = open(QString::fromUtf8(c.country));
        // The category has to come before the second choice, since the second drop-down exists
        // only once a fitting category is picked.
        if (c.category)
            choose(page->categoryDropdown(), QString::fromUtf8(c.category));
        if (c.second)
            choose(page->secondDropdown(), QString::fromUtf8(c.second));
        type(page->nameField(), c.username);
        type(page->passwordField(), c.password);
        click(page->nextButton());
        // A refusal must both show its text and leave this page on top. An accepted form must open
        // the last step without showing any message; if one does appear, its text is printed with
        // the failure.
        if (c.refusal) {
            EXPECT_EQ(lastSnack(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(nav->top(), page);
        } else {
            EXPECT_TRUE(toolkit::snackBarHistory().isEmpty()) << lastSnack().toStdString();
            EXPECT_NE(topAs<EmailphoneSignUp>(), nullptr);
        }
        reset();
    }
}

// Goes forward to the last step and back again, checking first that the entries are handed over
// and then that the page underneath still holds them.
TEST_F(PersonalStep, ComingBackFromTheLastStepKeepsWhatWasEntered)
{
    PersonalSignupScreen* page = open(QStringLiteral("France"));
    choose(page->categoryDropdown(), QStringLiteral("étudiant première"));
    choose(page->secondDropdown(), QStringLiteral("La voie technologique"));
    type(page->nameField(), QStringLiteral("Léa"));
    type(page->passwordField(), QStringLiteral("motdepasse"));
    click(page->nextButton());
    auto* last = topAs<EmailphoneSignUp>();
    ASSERT_NE(last, nullptr);
    // The French track arrives as studentspeciality, so this also pins which argument the second
    // drop-down's value is passed in.
    EXPECT_EQ(last->arguments().username, QStringLiteral("Léa"));
    EXPECT_EQ(last->arguments().studentspeciality, QStringLiteral("La voie technologique"));

    // The personal page stays in the navigator below the last step, so its pointer is still good
    // here. After the pop, `last` must not be used.
    nav->pop();
    settle();
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Léa"));
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("motdepasse"));
    EXPECT_EQ(page->categoryDropdown()->selectedValue(), QStringLiteral("étudiant première"));
    // The most fragile of the four values: choosing a category puts the second list on its first
    // entry, so if returning ran that step again, this would read "Sélectionner la voie".
    EXPECT_EQ(page->secondDropdown()->selectedValue(), QStringLiteral("La voie technologique"));
}
