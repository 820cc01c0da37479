// The edition step: country detection over HTTP (against a loopback server),
// its fallbacks to the manual choice, the question, and the manual choice.
#include "signup_support.h"

#include "http_test_server.h"

#include "common/log.h"
#include "resources/country_lookup.h"
#include "screens/signup/country_signup_screen.h"
#include "screens/signup/country_signup_screen2.h"
#include "screens/signup/personal_signup_screen.h"
#include "screens/signup/signup_choices.h"
#include "screens/signup/wilaya_selection_screen.h"

#include <QLabel>
#include <QPushButton>

using namespace signuptest;

namespace {

// Opens the screens of the edition step in the fixture's navigator, with the loopback server
// giving the public-IP and geo-IP answers, and compares what the page shows and where its buttons
// lead. A test that wants detection sets the server's answers, calls useServer() and then open(),
// in that order, because the lookup runs while the page opens. A test that leaves out useServer()
// lands on the manual choice. Table tests share one server and one navigator across their rows, so
// rows that open a page end with reset().
const QString kIpPath = QStringLiteral("/ip");
const QByteArray kAddress = "203.0.113.7";
// Ends with the text of kAddress, because the lookup builds this path from the first answer.
// Change both together, or the geo-IP request goes to a path with no answer set.
const QString kGeoPath = QStringLiteral("/json/203.0.113.7");

// The name is pasted in unescaped, so it must hold no quote or backslash. The code stays "XX" for
// every name, so a page that reaches edition FR for "France" must have read country_name.
QByteArray countryJson(const QByteArray& name)
{
    return "{\"ip\":\"203.0.113.7\",\"country_name\":\"" + name + "\",\"country_code\":\"XX\"}";
}

class EditionStep : public PageFixture {
protected:
    // Lives for a whole test: answers, the hold flag and request counts carry over from one table
    // row to the next.
    HttpTestServer server;

    // Keep the limit below the 10000 ms that open() waits, so that a lookup ending by its own
    // timeout is still seen to end.
    void useServer(int timeoutMs = 8000)
    {
        // The geo-IP base is the server's address with no path; the lookup itself adds "/json/"
        // and the address.
        useSettings({{QStringLiteral("signup/publicIpUrl"), server.url(kIpPath)},
                     {QStringLiteral("signup/geoIpBase"), server.url(QString())},
                     {QStringLiteral("signup/lookupTimeoutMs"), QString::number(timeoutMs)}});
    }

    CountrySignupScreen* open(const QString& language)
    {
        auto* page = push(new CountrySignupScreen(language));
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The page is therefore returned even when loading never ended, and the caller's checks
        // still run.
        EXPECT_TRUE(WaitFor([page] { return !page->isLoading(); }, 10000)) << "the detection never ended";
        settle();
        return page;
    }
};

} // namespace

TEST(CountryLookup, AcceptsOnlyWellFormedIPv4Addresses)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"203.0.113.7", true},     {"0.0.0.0", true},          {"255.255.255.255", true},
        {"10.0.0.1", true},        {"256.1.1.1", false},       {"1.2.3", false},
        {"1.2.3.4.5", false},      {"01.2.3.4", false},        {"1.2.3.4 ", false},
        {"1.2.3.4/../admin", false}, {"1.2.3.4?x=1", false},   {"::1", false},
        {"", false},               {"a.b.c.d", false},         {"-1.2.3.4", false},
        {"١.٢.٣.٤", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWellFormedIPv4(QString::fromUtf8(c.text)), c.accepted) << c.text;
}

TEST_F(EditionStep, DetectionFallsBackToTheManualChoiceUnlessAKnownCountryAnswers)
{
    using Answer = HttpTestServer::Answer;
    // Each failing row breaks one stage and leaves the other answer good, so the fallback can only
    // come from that stage. The 102400-digit answer is refused for its size, not for its form, as
    // the expected reason shows. "Spain" and the null name expect no log line: the lookup itself
    // worked, and it is the page that has no edition to ask about.
    const struct {
        const char* name;
        Answer ip;
        Answer geo;
        bool hold;            // the public-IP service never answers
        bool asks;
        // Tells whether the lookup got as far as the second request; a bad first answer must stop
        // it before that.
        bool geoAsked;
        const char* gaveUp;   // the log line's reason when the lookup gives up
    } cases[] = {
        {"known country", {200, kAddress}, {200, countryJson("France")}, false, true, true, nullptr},
        {"address with a line end", {200, kAddress + "\n"}, {200, countryJson("France")}, false, true, true, nullptr},
        {"no answer in time", {200, kAddress}, {200, countryJson("France")}, true, false, false, "[http/timeout]"},
        {"public-IP service fails", {503, "busy"}, {200, countryJson("France")}, false, false, false, "status 503"},
        {"public-IP answer far too long", {200, QByteArray(100 * 1024, '1')}, {200, countryJson("France")}, false,
         false, false, "[http/too-large]"},
        {"not an IPv4 address", {200, "203.0.113.7/../../admin"}, {200, countryJson("France")}, false, false, false,
         "the public-IP answer is not an IPv4 address"},
        {"an IPv6 address", {200, "2001:db8::1"}, {200, countryJson("France")}, false, false, false,
         "the public-IP answer is not an IPv4 address"},
        {"geo-IP status 404", {200, kAddress}, {404, countryJson("France")}, false, false, true, "status 404"},
        {"geo-IP body not JSON", {200, kAddress}, {200, "<html>"}, false, false, true,
         "the geo-IP answer is not a JSON object"},
        {"country outside the editions", {200, kAddress}, {200, countryJson("Spain")}, false, false, true, nullptr},
        {"no country name", {200, kAddress}, {200, "{\"country_name\":null}"}, false, false, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.set(kIpPath, c.ip);
        server.set(kGeoPath, c.geo);
        server.setHolding(c.hold);
        // The held row has to run into the limit, so 300 ms keeps it short; the others get 8000 ms
        // so that a slow machine does not turn them into timeouts.
        useServer(c.hold ? 300 : 8000);
        // The server counts over the whole test, so the row compares with the count before it
        // rather than with zero.
        const int geoBefore = server.requests(kGeoPath);
        // Must exist before open(), or the line logged during the lookup would be missed.
        velnor::LogCapture log;
        CountrySignupScreen* page = open(QStringLiteral("en"));
        const QStringList gaveUp = log.lines().filter(QStringLiteral("Country lookup gave up: "));
        if (c.gaveUp) {
            // ASSERT, because first() below is invalid on an empty list.
            ASSERT_EQ(gaveUp.size(), 1) << log.joined().toStdString();
            EXPECT_TRUE(gaveUp.first().contains(QString::fromUtf8(c.gaveUp))) << gaveUp.first().toStdString();
        } else {
            EXPECT_TRUE(gaveUp.isEmpty()) << log.joined().toStdString();
        }
        EXPECT_EQ(page->isAsking(), c.asks);
        // The question and the manual choice exclude each other, so both are checked from the same
        // flag.
        EXPECT_EQ(page->questionLabel()->isVisible(), c.asks);
        EXPECT_EQ(page->manualChoice()->isVisible(), !c.asks);
        EXPECT_EQ(server.requests(kGeoPath) > geoBefore, c.geoAsked);
        EXPECT_TRUE(toolkit::snackBarHistory().isEmpty()) << "a fallback shows no message";
        // Lets the held request finish before the page is cleared away and the next row starts.
        server.setHolding(false);
        reset();
    }
}

// Depends on the fixture starting with no service addresses in its settings; nothing here sets
// any.
TEST_F(EditionStep, WithoutServiceAddressesTheManualChoiceShowsAtOnce)
{
    CountrySignupScreen* page = open(QStringLiteral("fr"));
    EXPECT_FALSE(page->isAsking());
    EXPECT_TRUE(page->manualChoice()->isVisible());
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Choisissez le pays"));
}

TEST_F(EditionStep, TheQuestionNamesTheCountryInTheDeviceLanguageAndYesGoesOn)
{
    // "Western Sahara" is asked about as Morocco and leads to edition MA. Morocco stays "Maroc" in
    // the French sentence, with no change of preposition. A "de" device gets the English texts.
    const struct {
        const char* detected;
        const char* language;
        const char* question;
        const char* yes;
        const char* title;
        const char* next;          // the class of the page Yes opens
        // Holds two kinds of value: the province step receives the English country name, the
        // personal step the two-letter edition.
        const char* country;       // what it is given
    } cases[] = {
        {"Algeria", "ar", "هل أنت من الجزائر ؟", "نعم", "اختر البلد", "WilayaSelectionScreen", "Algeria"},
        {"France", "fr", "Êtes-vous de France ?", "Oui", "Choisissez le pays", "PersonalSignupScreen", "FR"},
        {"Morocco", "fr", "Êtes-vous de Maroc ?", "Oui", "Choisissez le pays", "PersonalSignupScreen", "MA"},
        {"Western Sahara", "en", "Are you from Morocco ?", "Yes", "Select country", "PersonalSignupScreen", "MA"},
        {"Western Sahara", "ar", "هل أنت من المغرب ؟", "نعم", "اختر البلد", "PersonalSignupScreen", "MA"},
        {"France", "de", "Are you from France ?", "Yes", "Select country", "PersonalSignupScreen", "FR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.detected) + " / " + c.language);
        server.set(kIpPath, {200, kAddress});
        server.set(kGeoPath, {200, countryJson(c.detected)});
        useServer();
        CountrySignupScreen* page = open(QString::fromUtf8(c.language));
        ASSERT_TRUE(page->isAsking());
        // Stays the name as detected, even where the question names another country: "Western
        // Sahara" here, Morocco in the label.
        EXPECT_EQ(page->countryName(), QString::fromUtf8(c.detected));
        EXPECT_EQ(page->questionLabel()->text(), QString::fromUtf8(c.question));
        EXPECT_EQ(page->yesButton()->text(), QString::fromUtf8(c.yes));
        EXPECT_EQ(page->appBar()->title(), QString::fromUtf8(c.title));
        click(page->yesButton());
        // Needed besides the two branches below: topAs gives null for another class, so without
        // this check a wrong page would skip both and pass.
        EXPECT_EQ(routeNames().last(), QString::fromLatin1(c.next));
        if (auto* wilayaStep = topAs<WilayaSelectionScreen>()) {
            EXPECT_EQ(wilayaStep->country(), QString::fromUtf8(c.country));
        }
        if (auto* personal = topAs<PersonalSignupScreen>()) {
            EXPECT_EQ(personal->edition(), QString::fromUtf8(c.country));
            EXPECT_EQ(personal->wilaya(), QString()) << "no province outside Algeria";
        }
        reset();
    }
}

TEST_F(EditionStep, NoTurnsTheQuestionIntoTheManualChoiceOnTheSamePage)
{
    server.set(kIpPath, {200, kAddress});
    server.set(kGeoPath, {200, countryJson("Algeria")});
    useServer();
    CountrySignupScreen* page = open(QStringLiteral("ar"));
    ASSERT_TRUE(page->isAsking());
    EXPECT_EQ(page->noButton()->text(), QStringLiteral("لا"));
    click(page->noButton());
    EXPECT_FALSE(page->isAsking());
    EXPECT_FALSE(page->questionLabel()->isVisible());
    EXPECT_TRUE(page->manualChoice()->isVisible());
    // The same pointer on top shows that No switched the content and pushed no new route.
    EXPECT_EQ(nav->top(), page);
}

TEST_F(EditionStep, ManualChoiceListsTheCountriesInTheDeviceLanguage)
{
    // The order depends on the language too: France comes first in French, last in Arabic and
    // English. "es" stands for a language without texts of its own and gets the English list.
    const struct {
        const char* language;
        QStringList countries;
        const char* next;
    } cases[] = {
        {"ar", {"اختر البلد", "الجزائر", "المغرب", "فرنسا"}, "التالي"},
        {"fr", {"Choisissez le pays", "France", "Algérie", "Maroc"}, "Suivant"},
        {"en", {"Select country", "Algeria", "Morocco", "France"}, "Next"},
        {"es", {"Select country", "Algeria", "Morocco", "France"}, "Next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Built on its own, without navigator or lookup, because only its initial contents are
        // read.
        CountrySignupScreen2 manual(QString::fromUtf8(c.language));
        EXPECT_EQ(manual.countryDropdown()->items(), c.countries);
        EXPECT_EQ(manual.countryDropdown()->selectedValue(), c.countries.first()) << "the prompt is shown first";
        EXPECT_EQ(manual.countryDropdown()->hintText(), QStringLiteral("Select a country"));
        EXPECT_EQ(manual.nextButton()->text(), QString::fromUtf8(c.next));
        // 58 provinces and the prompt in front of them.
        EXPECT_EQ(manual.wilayaDropdown()->items().size(), 59);
    }
}

TEST_F(EditionStep, ManualChoiceAsksForAProvinceOnlyForAlgeria)
{
    CountrySignupScreen* page = open(QStringLiteral("en"));
    CountrySignupScreen2* manual = page->manualChoice();
    EXPECT_FALSE(manual->wilayaDropdown()->isVisible());
    choose(manual->countryDropdown(), QStringLiteral("Algeria"));
    EXPECT_TRUE(manual->wilayaDropdown()->isVisible());
    EXPECT_EQ(manual->wilayaDropdown()->hintText(), QStringLiteral("Select a wilaya"));
    // Going from Algeria to France checks that the province list is hidden again, not merely
    // hidden at the start.
    choose(manual->countryDropdown(), QStringLiteral("France"));
    EXPECT_FALSE(manual->wilayaDropdown()->isVisible());
    // The choice is kept per language. On this English page, picking Algeria and then France must
    // leave the Arabic and French choices at their prompts.
    EXPECT_EQ(manual->arabicChoice(), QStringLiteral("اختر البلد")) << "only the page's language choice changes";
    EXPECT_EQ(manual->frenchChoice(), QStringLiteral("Choisissez le pays"));
}

TEST_F(EditionStep, ManualNextRefusesAMissingCountryOrProvinceAndHandsOnTheChoice)
{
    // The refusals do not follow the device language: the country one is English and the province
    // one Arabic in each row. Outside Algeria the province is not checked and the untouched prompt
    // is handed on as the wilaya, whereas the detected path hands on an empty one.
    const struct {
        const char* name;
        const char* language;
        const char* country;    // nullptr: none chosen
        const char* province;   // nullptr: none chosen
        const char* refusal;    // nullptr: goes on
        const char* edition;
        const char* wilaya;
    } cases[] = {
        {"no country, Arabic device", "ar", nullptr, nullptr, "Please select country", "", ""},
        {"no country, French device", "fr", nullptr, nullptr, "Please select country", "", ""},
        {"Algeria without province, French", "fr", "Algérie", nullptr, "الرجاء اختيار ولايتك", "", ""},
        {"Algeria without province, Arabic", "ar", "الجزائر", nullptr, "الرجاء اختيار ولايتك", "", ""},
        {"Algeria without province, English", "en", "Algeria", nullptr, "الرجاء اختيار ولايتك", "", ""},
        {"Algeria with the last province", "ar", "الجزائر", "58- المنيعة", nullptr, "DZ", "58- المنيعة"},
        {"Algeria, French device", "fr", "Algérie", "16- الجزائر", nullptr, "DZ", "16- الجزائر"},
        {"Morocco keeps the prompt as province", "en", "Morocco", nullptr, nullptr, "MA", "اختر ولايتك"},
        {"France", "fr", "France", nullptr, nullptr, "FR", "اختر ولايتك"},
        {"Morocco, Arabic device", "ar", "المغرب", nullptr, nullptr, "MA", "اختر ولايتك"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two rows expect the same text, so a message left from the first could make the
        // second pass.
        toolkit::clearSnackBarHistory();
        CountrySignupScreen* page = open(QString::fromUtf8(c.language));
        CountrySignupScreen2* manual = page->manualChoice();
        if (c.country)
            choose(manual->countryDropdown(), QString::fromUtf8(c.country));
        if (c.province)
            choose(manual->wilayaDropdown(), QString::fromUtf8(c.province));
        click(manual->nextButton());
        if (c.refusal) {
            EXPECT_EQ(lastSnack(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(nav->top(), page);
        } else {
            auto* personal = topAs<PersonalSignupScreen>();
            ASSERT_NE(personal, nullptr);
            EXPECT_EQ(personal->edition(), QString::fromUtf8(c.edition));
            EXPECT_EQ(personal->wilaya(), QString::fromUtf8(c.wilaya));
            // Coming back shows the choices made before.
            nav->pop();
            settle();
            // The page below stayed alive under the pushed one, so the pointer taken before Next
            // is still valid. Rows that get here have a country, so the text is never null.
            EXPECT_EQ(manual->countryDropdown()->selectedValue(), QString::fromUtf8(c.country));
        }
        reset();
    }
}

// Covers the province page on its own, as the detected path opens it for Algeria.
TEST_F(EditionStep, ProvinceStepRefusesThePromptAndHandsOnTheLabel)
{
    // The prompt sits at index 0, so index n holds province n and the last index, 58, holds "58-
    // المنيعة". ASSERT guards the at(1) and last() calls that follow.
    ASSERT_EQ(wilaya().size(), 59);
    EXPECT_EQ(wilaya().first(), QStringLiteral("اختر ولايتك"));
    EXPECT_EQ(wilaya().at(1), QStringLiteral("1- أدرار"));
    EXPECT_EQ(wilaya().last(), QStringLiteral("58- المنيعة"));

    auto* page = push(new WilayaSelectionScreen(QStringLiteral("Algeria")));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("اختر ولايتك"));
    EXPECT_EQ(page->dropdown()->layoutDirection(), Qt::RightToLeft);
    // Nothing has been chosen yet, so the prompt is still selected and must not count as a
    // province.
    click(page->nextButton());
    EXPECT_EQ(lastSnack(), QStringLiteral("الرجاء اختيار ولايتك"));
    EXPECT_EQ(nav->top(), page);

    choose(page->dropdown(), QStringLiteral("58- المنيعة"));
    click(page->nextButton());
    auto* personal = topAs<PersonalSignupScreen>();
    ASSERT_NE(personal, nullptr);
    // The page was given the name "Algeria" but hands on the edition code.
    EXPECT_EQ(personal->edition(), QStringLiteral("DZ"));
    EXPECT_EQ(personal->wilaya(), QStringLiteral("58- المنيعة"));
    nav->pop();
    settle();
    EXPECT_EQ(page->dropdown()->selectedValue(), QStringLiteral("58- المنيعة")) << "kept when coming back";
}
