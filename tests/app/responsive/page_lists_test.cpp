/*
 * Checks which pages and buttons each home shell offers for a country, user category and window
 * width, and when the page lists are built anew. The first test goes through a table: it signs in,
 * opens a shell at 400 or 1280 pixels, turns the shell's page entries into text, compares that
 * with the expected lists and then clicks the buttons. The second reads homeScreenItemsWeb()
 * directly across session changes, sign-outs and a second account. Signing in is followed by
 * loadSession() before a list is read or a shell opened, because the entries carry the session's
 * uid and name.
 */
#include "shell_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "resources/auth_methods.h"
#include "responsive/lazy_page.h"
#include "responsive/mobile_screen_layout.h"
#include "responsive/web_screen_layout.h"
#include "utils/session.h"
#include "responsive/page_lists.h"

#include <QLabel>
#include <QToolButton>

using shells_test::ShellFixture;

namespace {

const QString kStudent = QStringLiteral("طالب بكالوريا");
const QString kAssistant = QStringLiteral("مساعد لطلاب البكالوريا");
const QString kParent = QStringLiteral("ولي أمر");
const QString kTeacher = QStringLiteral("استاذ");
const QString kInstitution = QStringLiteral("مؤسسة");
const QString kAlgiers = QStringLiteral("16- الجزائر");

class PageListFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        cloud::Settings settings;
        // These three values must match kCampaign, in the order console, phone, chat. Changing one
        // here without the other breaks the teacher rows of the table.
        settings.links.advertiserConsole = QStringLiteral("https://ads.example/console");
        settings.links.supportPhone = QStringLiteral("tel:+213555000000");
        settings.links.customerServiceChat = QStringLiteral("https://chat.example/support");
        app = project.makeDefaultApp(settings);
    }
};

// "View(argument, ...)" per page, with the uid and the user name as {uid} and {name}.
QStringList describe(const PageList& pages, const QString& uid)
{
    QStringList out;
    for (const PageEntry& p : pages) {
        // Empty arguments keep their commas, so the ", , )" that ends a DZ feed entry stands for
        // two empty last arguments. A page without arguments gives "StudyToolsPage()", one with
        // uid and country "ProfileScreen({uid}, DZ)".
        QString text = p.view + QLatin1Char('(') + p.arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
        text.replace(uid, QStringLiteral("{uid}"));
        // An empty search text would make QString::replace() insert "{name}" around each
        // character, so an empty user name is left alone. The uid has no such check and must not
        // be empty.
        if (!session().username().isEmpty())
            text.replace(session().username(), QStringLiteral("{name}"));
        out << text;
    }
    return out;
}

// Joins name and target page in list order, as in "home:0 play_arrow:1", so a changed order fails
// a comparison just as a changed target does. toInt() gives 0 for a missing property, which means
// a button without "page" reads as page 0.
QString describeButtons(const QList<QToolButton*>& buttons)
{
    QStringList out;
    for (QToolButton* b : buttons)
        out << b->objectName() + QLatin1Char(':') + QString::number(b->property("page").toInt());
    return out.join(QLatin1Char(' '));
}

const QString kCampaign =
    QStringLiteral("CampaignScreen(https://ads.example/console, tel:+213555000000, https://chat.example/support)");

const QStringList kStudentPages = {
    "FeedScreen(DZ, {uid}, {name}, طالب بكالوريا, , )", "TutorialListScreen()", "StudyToolsPage()",
    "ChallengeWelcomeScreen()", "ProfileScreen({uid}, DZ)", "NotificationsScreen({uid}, DZ, ar)"};
const QStringList kTeacherPages = {"FeedScreen(DZ, {uid}, {name}, استاذ, , )", "TutorialTeacherScreen({uid})", kCampaign,
                                   "ProfileScreen({uid}, DZ)"};
const QStringList kStudentWebPages = {
    "FeedScreen(DZ, {uid}, {name}, طالب بكالوريا, , )", "TutorialListScreenWeb()", "StudyToolsPage()",
    "ChallengeWelcomeScreen()", "ProfileScreen({uid}, DZ)", "NotificationsScreen({uid}, DZ, ar)",
    "RoomsScreen({uid}, DZ, 16- الجزائر, {name})"};
// ProfileScreen stands at both index 3 and index 4. This keeps notifications at 5 and rooms at 6,
// the same indexes as in the student list, and kWideTeacherButtons accordingly goes from 3
// straight to 5.
const QStringList kTeacherWebPages = {"FeedScreen(DZ, {uid}, {name}, استاذ, , )",
                                      "TutorialTeacherScreen({uid})",
                                      kCampaign,
                                      "ProfileScreen({uid}, DZ)",
                                      "ProfileScreen({uid}, DZ)",
                                      "NotificationsScreen({uid}, DZ, ar)",
                                      "RoomsScreen({uid}, DZ, 16- الجزائر, {name})"};
// The Morocco and France rows both sign in with an empty province. Here that shows as the empty
// third argument of RoomsScreen, while the French entry has FRANCE in that place.
const QStringList kMoroccoPages = {"FeedScreenMA(MA, {uid}, {name}, طالب اولى باك, 11)", "FolderScreen(0)",
                                   "RoomsScreen({uid}, MA, , {name})", "ProfileScreen({uid}, MA)"};
const QStringList kFrancePages = {"FeedScreenFR(FR, {uid}, {name}, étudiant terminale, 12)",
                                  "ChallengeWelcomeScreenfr()", "RoomsScreen({uid}, FR, FRANCE, {name})",
                                  "ProfileScreen({uid}, FR)"};

// Five tabs for six pages: NotificationsScreen at index 5 has no tab in the narrow student shell,
// so the click loop does not reach it and only the ensurePage() loop does.
const QString kNarrowStudentTabs = QStringLiteral("home:0 play_arrow:1 school:2 question_mark:3 person:4");
const QString kNarrowTeacherTabs = QStringLiteral("home:0 school:1 campaign:2 person:3");
const QString kWideStudentButtons =
    QStringLiteral("home:0 play_arrow:1 school:2 question_mark:3 person:4 notifications:5 rooms:6");
const QString kWideTeacherButtons = QStringLiteral("home:0 school:1 campaign:2 person:3 notifications:5 rooms:6");

} // namespace

TEST_F(PageListFixture, EachEditionAndCategoryGetsItsPagesAndButtonsInEachShell)
{
    struct Case {
        const char* name;
        QString country;
        QString type;
        QString wilaya;
        // Decides the window width, 1280 or 400, and with it the shell class and the source of the
        // buttons that the row expects.
        bool wide;
        QStringList pages;    // empty: no page list
        QString buttons;
        QString message;      // what a shell without a page list shows
    };
    const std::vector<Case> cases = {
        {"narrow, DZ student", "DZ", kStudent, kAlgiers, false, kStudentPages, kNarrowStudentTabs, {}},
        {"narrow, DZ assistant", "DZ", kAssistant, kAlgiers, false, kStudentPages, kNarrowStudentTabs, {}},
        {"narrow, DZ parent", "DZ", kParent, kAlgiers, false, kStudentPages, kNarrowStudentTabs, {}},
        {"narrow, DZ teacher", "DZ", kTeacher, kAlgiers, false, kTeacherPages, kNarrowTeacherTabs, {}},
        {"narrow, DZ institution", "DZ", kInstitution, kAlgiers, false, kTeacherPages, kNarrowTeacherTabs, {}},
        {"narrow, DZ other category", "DZ", "زائر", kAlgiers, false, {}, {}, "جاري تحميل البيانات ... "},
        {"narrow, MA", "MA", "طالب اولى باك", "", false, kMoroccoPages, "home:0 book:1 group:2 person:3", {}},
        {"narrow, FR", "FR", "étudiant terminale", "", false, kFrancePages, "home:0 question_mark:1 group:2 person:3",
         {}},
        {"wide, DZ student", "DZ", kStudent, kAlgiers, true, kStudentWebPages, kWideStudentButtons, {}},
        {"wide, DZ assistant", "DZ", kAssistant, kAlgiers, true, kStudentWebPages, kWideStudentButtons, {}},
        {"wide, DZ parent gets the student pages", "DZ", kParent, kAlgiers, true, kStudentWebPages,
         kWideStudentButtons, {}},
        {"wide, DZ teacher", "DZ", kTeacher, kAlgiers, true, kTeacherWebPages, kWideTeacherButtons, {}},
        {"wide, DZ institution gets the teacher pages", "DZ", kInstitution, kAlgiers, true, kTeacherWebPages,
         kWideTeacherButtons, {}},
        {"wide, DZ other category", "DZ", "زائر", kAlgiers, true, {}, "home:0 notifications:0 settings:0",
         "Loading ...."},
        {"wide, MA", "MA", "طالب اولى باك", "", true, kMoroccoPages, "home:0 book:1 group:2 person:3", {}},
        {"wide, FR: group opens the challenges, question mark the rooms", "FR", "étudiant terminale", "", true,
         kFrancePages, "home:0 group:1 question_mark:2 person:3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uid = signInAs(c.country, c.type, c.wilaya);
        loadSession();
        openShell(c.wide ? 1280 : 400);
        HomeShell* s = shell();
        ASSERT_NE(s, nullptr);
        // The class is asserted first because the matching shellAs<>() result is dereferenced
        // below without a null check.
        ASSERT_EQ(c.wide, qobject_cast<WebScreenLayout*>(s) != nullptr);
        EXPECT_EQ(nav->top(), layout) << "no province screen for a user with a province or outside DZ";

        const QList<QToolButton*> buttons =
            c.wide ? shellAs<WebScreenLayout>()->buttons() : shellAs<MobileScreenLayout>()->tabs();
        // Compared before the branch on pages, since the wide shell has buttons even for a
        // category without pages. In the narrow shell that category expects no tabs: an empty list
        // joins to an empty string, which equals the default-constructed c.buttons.
        EXPECT_EQ(describeButtons(buttons), c.buttons);
        if (c.pages.isEmpty()) {
            EXPECT_EQ(s->pageCount(), 0);
            auto* message = s->findChild<QLabel*>(QStringLiteral("shellMessage"));
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), c.message);
            continue;
        }
        PageList pages;
        for (int i = 0; i < s->pageCount(); ++i)
            pages << s->pageSlot(i)->entry();
        EXPECT_EQ(describe(pages, uid), c.pages);

        // Every button shows the page it names, and each page is of the class its entry names.
        for (QToolButton* b : buttons) {
            const int page = b->property("page").toInt();
            // The index is read with no event loop turn in between, so the page switch has to
            // happen within click() itself.
            b->click();
            EXPECT_EQ(s->currentIndex(), page) << b->objectName().toStdString();
        }
        // Goes over the slots rather than the buttons, so pages no button names, such as index 4
        // of the wide teacher shell, are created too. className() relies on Q_OBJECT: a page class
        // without the macro would report its base class's name and fail here.
        for (int i = 0; i < s->pageCount(); ++i)
            EXPECT_EQ(QString::fromLatin1(s->pageSlot(i)->ensurePage()->metaObject()->className()),
                      s->pageSlot(i)->entry().view);
    }
}

// The list is fetched again for nearly every check instead of being held in a variable. Only so
// can the test tell a list that was kept from one rebuilt out of the current session values.
TEST_F(PageListFixture, ListsFollowTheSignedInSessionAndKeepTheValuesOfTheirFirstRead)
{
    const QString first = signInAs("DZ", kStudent);
    loadSession();
    const QString firstName = session().username();
    // Entry 0 is the feed page, whose arguments start with country, uid and name; mid(1, 2) picks
    // the uid and the name.
    EXPECT_EQ(homeScreenItemsWeb().at(0).arguments.mid(1, 2), QStringList({first, firstName}));

    // Later changes of the session values do not reach a list already built.
    session().setUsername(QStringLiteral("changed"));
    session().setWilaya(QStringLiteral("31- وهران"));
    EXPECT_EQ(homeScreenItemsWeb().at(0).arguments.at(2), firstName);
    // Entry 6 is RoomsScreen with uid, country, province and name. A list rebuilt at this point
    // would hold the "31- وهران" set just above.
    EXPECT_EQ(homeScreenItemsWeb().at(6).arguments.at(2), kAlgiers);

    // Another account signed in: no page acts for the previous one.
    cloud::blockingWait(AuthMethods().signOut());
    // The province differs from the first account's, so a list left over from that account would
    // still show "16- الجزائر" in entry 6.
    const QString second = signInAs("DZ", kStudent, QStringLiteral("31- وهران"));
    loadSession();
    const PageList web = homeScreenItemsWeb();
    for (const PageEntry& p : web)
        EXPECT_FALSE(p.arguments.contains(first)) << p.view.toStdString();
    EXPECT_EQ(web.at(0).arguments.at(1), second);
    EXPECT_EQ(web.at(5).arguments.at(0), second);
    EXPECT_EQ(web.at(6).arguments.at(2), QStringLiteral("31- وهران"));

    // Signing out and in again with the same account builds the lists anew too.
    cloud::blockingWait(AuthMethods().signOut());
    // This has to reach the account whose uid is in first. The earlier setUsername("changed")
    // altered only the session, so after loadSession() the new list is expected to carry firstName
    // again.
    cloud::blockingWait(cloud::auth()->signInWithEmailAndPassword(QStringLiteral("user1@example.com"), "secret1"));
    loadSession();
    EXPECT_EQ(homeScreenItemsWeb().at(0).arguments.at(1), first);
    EXPECT_EQ(homeScreenItemsWeb().at(0).arguments.at(2), firstName);

    cloud::blockingWait(AuthMethods().signOut());
    // blockingWait() has finished the sign-out before this call, so no account is left for the
    // list to be built from.
    EXPECT_THROW(homeScreenItems(), cloud::Error) << "no list without a signed-in account";
}
