/*
 * Builds the page lists and keeps them for the signed-in account. The public list functions all go
 * through read(), which checks the account, drops a cache that belongs to another one, and calls
 * build() only when the wanted list is not stored yet. build() turns page classes and their
 * arguments into entries through page(), and no widget exists until an entry's create is called.
 * The lists share one ListCache, which a change of the authentication state empties through
 * resetPageLists().
 */
#include "responsive/page_lists.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "screens/ads/campaign_screen.h"
#include "screens/challenges/challenge_welcome_screen.h"
#include "screens/challengesfr/challenge_welcome_screenfr.h"
#include "screens/feed/feed_screen.h"
#include "screens/feed/feed_screen_fr.h"
#include "screens/feed/feed_screen_ma.h"
#include "screens/libma/folder_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/tools/study_tools_page.h"
#include "screens/tutorials/tutorial_list_screen.h"
#include "screens/tutorials/tutorial_list_screen_web.h"
#include "screens/tutorials/tutorial_teacher_screen.h"
#include "utils/session.h"

#include <QHash>
#include <QPointer>

namespace {

// The integer value of each enumerator is its key in ListCache::lists.
enum class Which { Student, Teacher, Morocco, France, StudentWeb, TeacherWeb };

QString argumentText(const QString& text)
{
    return text;
}

// page() picks an overload for each argument as it expands the pack: a text stays as it is, and a
// year of 3 becomes "3".
QString argumentText(qint64 number)
{
    return QString::number(number);
}

// The description and the factory are made from the same values, so what a
// list says a page receives is what its constructor is given.
template <typename Page, typename... Args>
PageEntry page(const char* view, Args... args)
{
    PageEntry entry;
    entry.view = QString::fromLatin1(view);
    entry.arguments = QStringList{argumentText(args)...};
    // The arguments are captured by value because the factory runs after build() has returned and
    // its locals are gone. Each call makes a new widget without a parent, which the caller has to
    // place; LazyPage puts it in its layout.
    entry.create = [args...]() -> QWidget* { return new Page(args...); };
    return entry;
}

// The session values a list reads, taken once when the list is built.
struct Values {
    // read() fills in the two ids. The other members read the session in their initialisers, at
    // the moment a Values is created.
    QString uid;          // Session::uid
    QString accountUid;   // the signed-in account, as the authentication client reports it
    QString username = session().username();
    QString speciality = session().speciality();
    QString photoUrl = session().photoUrl();
    QString type = session().type();
    qint64 year = session().year();
    QString wilaya = session().wilaya();
};

PageList build(Which which, const Values& v)
{
    const QString dz = QStringLiteral("DZ");
    const QString ar = QStringLiteral("ar");
    const QString student = QStringLiteral("طالب بكالوريا");
    const QString teacher = QStringLiteral("استاذ");
    const cloud::LinkSettings links = cloud::settings().links;

    // The role comes from the list being built and not from v.type, so an assistant or a parent,
    // who shares the student list, also gets a feed with the student role.
    auto feed = [&](const QString& role) {
        return page<FeedScreen>("FeedScreen", dz, v.uid, v.username, role, v.speciality, v.photoUrl);
    };
    auto profile = [&](const QString& country) { return page<ProfileScreen>("ProfileScreen", v.uid, country); };
    auto notifications = [&] { return page<NotificationsScreen>("NotificationsScreen", v.accountUid, dz, ar); };
    auto campaign = [&] {
        return page<CampaignScreen>("CampaignScreen", links.advertiserConsole, links.supportPhone,
                                    links.customerServiceChat);
    };
    // The wide lists give the rooms page the user's province: Session::shellWilaya is
    // written only by the narrow shell and would be empty on the desktop.
    auto rooms = [&](const QString& country, const QString& wilaya) {
        return page<RoomsScreen>("RoomsScreen", v.uid, country, wilaya, v.username);
    };

    switch (which) {
    // The order here is the page numbering: feed is 0, profile 4 and notifications 5. Moving an
    // entry means changing the tab numbers in MobileScreenLayout::rebuild() as well.
    case Which::Student:
        return {feed(student),
                page<TutorialListScreen>("TutorialListScreen"),
                page<StudyToolsPage>("StudyToolsPage"),
                page<ChallengeWelcomeScreen>("ChallengeWelcomeScreen"),
                profile(dz),
                notifications()};
    case Which::Teacher:
        return {feed(teacher), page<TutorialTeacherScreen>("TutorialTeacherScreen", v.accountUid), campaign(),
                profile(dz)};
    case Which::Morocco: {
        const QString ma = QStringLiteral("MA");
        return {page<FeedScreenMA>("FeedScreenMA", ma, v.uid, v.username, v.type, v.year),
                page<FolderScreen>("FolderScreen", QStringLiteral("0")),
                rooms(ma, v.wilaya),
                profile(ma)};
    }
    case Which::France: {
        const QString fr = QStringLiteral("FR");
        // The rooms page of this list gets the fixed text "FRANCE" where the other lists pass the
        // session's province.
        return {page<FeedScreenFR>("FeedScreenFR", fr, v.uid, v.username, v.type, v.year),
                page<ChallengeWelcomeScreenfr>("ChallengeWelcomeScreenfr"),
                rooms(fr, QStringLiteral("FRANCE")),
                profile(fr)};
    }
    case Which::StudentWeb:
        // Positions 0 to 5 match the narrow student list, with the Web tutorial list at 1; rooms
        // is added as page 6.
        return {feed(student),
                page<TutorialListScreenWeb>("TutorialListScreenWeb"),
                page<StudyToolsPage>("StudyToolsPage"),
                page<ChallengeWelcomeScreen>("ChallengeWelcomeScreen"),
                profile(dz),
                notifications(),
                rooms(dz, v.wilaya)};
    case Which::TeacherWeb:
        // Page 4 is a second profile page that no button leads to, so that
        // notifications and rooms keep the numbers 5 and 6 of the student list.
        return {feed(teacher),
                page<TutorialTeacherScreen>("TutorialTeacherScreen", v.accountUid),
                campaign(),
                profile(dz),
                profile(dz),
                notifications(),
                rooms(dz, v.wilaya)};
    }
    // The switch covers all enumerators, so this is reached only with a value outside the enum.
    return {};
}

// The lists built for the signed-in account.
struct ListCache {
    // A QPointer becomes null when the object is destroyed, so a new Auth at the same address is
    // not taken for the old one.
    QPointer<cloud::Auth> auth;
    QString accountUid;
    QHash<int, PageList> lists;
    QMetaObject::Connection watch;
};

ListCache& listCache()
{
    static ListCache c;
    return c;
}

PageList read(Which which)
{
    const std::shared_ptr<cloud::Auth> auth = cloud::auth();
    const auto user = auth->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    ListCache& s = listCache();
    // Both the Auth object and the uid must match, so the same uid under another Auth object also
    // starts a new cache.
    if (s.auth != auth.get() || s.accountUid != user->uid) {
        // The reset comes first because it clears the fields set below. It also disconnects the
        // previous watch, so only one connection is alive at a time.
        resetPageLists();
        s.auth = auth.get();
        s.accountUid = user->uid;
        // Any authentication change clears accountUid, so the next read() finds a mismatch and
        // sets up the watch again.
        s.watch = QObject::connect(auth.get(), &cloud::Auth::authStateChanged, [] { resetPageLists(); });
    }
    const int key = int(which);
    // Session values are read only on a miss. A session change without an authentication change
    // therefore shows up in a stored list only after resetPageLists().
    if (!s.lists.contains(key)) {
        Values values;
        values.uid = session().uid();
        values.accountUid = user->uid;
        s.lists.insert(key, build(which, values));
    }
    // The list is returned by value, so the caller's copy outlives a reset.
    return s.lists.value(key);
}

} // namespace

PageList homeScreenItems()
{
    return read(Which::Student);
}

PageList homeScreenItemsTeacher()
{
    return read(Which::Teacher);
}

PageList homeScreenItems2()
{
    return read(Which::Morocco);
}

PageList homeScreenItems3()
{
    return read(Which::France);
}

PageList homeScreenItemsWeb()
{
    return read(Which::StudentWeb);
}

PageList homeScreenItemsTeacherWeb()
{
    return read(Which::TeacherWeb);
}

void resetPageLists()
{
    ListCache& s = listCache();
    // On the first read the connection is still a default one, and disconnecting that does
    // nothing.
    QObject::disconnect(s.watch);
    s.watch = {};
    s.auth = nullptr;
    s.accountUid.clear();
    s.lists.clear();
}
