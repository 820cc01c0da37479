/*
 * Runs the narrow shell: it shows a progress page, launches its start steps on a later turn of the
 * event loop, and swaps in a page view with tabs when rebuild() finds an edition it knows.
 * rebuild() picks the page list and the tabs, buildPages() assembles the widgets, and
 * showContent() replaces whatever the stack held. Page changes come back through onPageChanged(),
 * which stores m_page, the value paintTabs() compares with each tab to choose the highlighted one.
 * The permission and token steps are spawned coroutines, so start() does not wait for them.
 */
#include "responsive/mobile_screen_layout.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/push_client.h"
#include "responsive/shell_parts.h"
#include "toolkit/page_view.h"
#include "toolkit/theme.h"
#include "utils/session.h"
#include "utils/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

namespace {

// The answer only decides the log line: Denied and NotDetermined share the last branch, and the
// token request does not wait for it.
QCoro::Task<> askPermission()
{
    const PushClient::AuthorizationStatus status =
        co_await PushClient::instance().requestPermission(true, true, true, false, false, false, false);
    if (status == PushClient::AuthorizationStatus::Authorized)
        velnor::logLine(QStringLiteral("User granted permission "));
    else if (status == PushClient::AuthorizationStatus::Provisional)
        velnor::logLine(QStringLiteral("User granted provisional permission "));
    else
        velnor::logLine(QStringLiteral("User declined or has not accepted permission "));
}

QCoro::Task<> fetchAndSaveToken()
{
    // A failing getToken() leaves the coroutine here, so saveToken() is not reached.
    const QString token = co_await PushClient::instance().getToken();
    // An empty token is not stored, so it cannot overwrite one already in the user's document.
    if (!token.isEmpty())
        co_await MobileScreenLayout::saveToken(token);
}

} // namespace

MobileScreenLayout::MobileScreenLayout(QWidget* parent)
    : HomeShell(VersionGate::forNarrowShell(), parent)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("MobileScreenLayout"));
    toolkit::usePageBackground(this);
    // This placeholder stays until showContent() empties the stack.
    m_stack->addWidget(shell_parts::progressPage(this));
    // The start steps run once the shell is in place, never inside the push or
    // resize that created it (a dialog or a page they open must land on top).
    QTimer::singleShot(0, this, &MobileScreenLayout::start);
}

void MobileScreenLayout::start()
{
    // A shell replaced before its first turn of the event loop starts nothing.
    if (isHidden())
        return;
    fetchUserCountry();
    switchAnalyticsOn();
    checkForUpdates();
    requestPermission();
    getToken();
    initInfo();
}

void MobileScreenLayout::provinceRead(const std::optional<QString>& wilaya)
{
    // A missing province is written as an empty string, so a value set earlier does not linger in
    // the session.
    session().setShellWilaya(wilaya.value_or(QString()));
}

void MobileScreenLayout::rebuild()
{
    const QString& code = editionCode();
    const QString& type = category();
    using I = MaterialIcon;
    QWidget* content = nullptr;
    try {
        if (code == QLatin1String("DZ")) {
            // Each pair is an icon and the page number it jumps to. The student list has six pages
            // but gets five tabs: notifications, page 5, has none, so no tab is highlighted while
            // m_page is 5.
            if (shell_parts::isTeacherRole(type))
                content = buildPages(homeScreenItemsTeacher(), {{int(I::Home), 0}, {int(I::School), 1},
                                                                {int(I::Campaign), 2}, {int(I::Person), 3}});
            else if (shell_parts::isStudentRole(type))
                content = buildPages(homeScreenItems(), {{int(I::Home), 0}, {int(I::PlayArrow), 1},
                                                         {int(I::School), 2}, {int(I::QuestionMark), 3},
                                                         {int(I::Person), 4}});
            else
                content = shell_parts::centredText(QStringLiteral("جاري تحميل البيانات ... "), this);
        } else if (code == QLatin1String("MA")) {
            content = buildPages(homeScreenItems2(), {{int(I::Home), 0}, {int(I::Book), 1}, {int(I::Group), 2},
                                                      {int(I::Person), 3}});
        } else if (code == QLatin1String("FR")) {
            content = buildPages(homeScreenItems3(), {{int(I::Home), 0}, {int(I::QuestionMark), 1},
                                                      {int(I::Group), 2}, {int(I::Person), 3}});
        }
    } catch (const std::exception&) {
        // Reading a page list throws when no account is signed in. content is then still null,
        // because the assignment never happened.
        velnor::logLine(QStringLiteral("Error fetching user country: ") + velnor::currentExceptionText());
    }
    // An edition code other than DZ, MA or FR, or a failed list, leaves what is on screen in
    // place.
    if (!content)
        return;
    showContent(content);
}

void MobileScreenLayout::showContent(QWidget* content)
{
    // removeWidget() only takes the widget out of the layout, so it has to be deleted separately.
    // deleteLater() waits for the event loop, so a call still running inside the old content can
    // return first.
    while (m_stack->count() > 0) {
        QWidget* old = m_stack->widget(0);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
}

QWidget* MobileScreenLayout::buildPages(const PageList& pages, const QList<QPair<int, int>>& tabs)
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch 1 gives the page view the height that the line and the tab bar leave over.
    column->addWidget(makePageView(pages, content), 1);

    auto* line = new QFrame(content);
    line->setObjectName(QStringLiteral("tabBarLine"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(toolkit::theme().secondary.name()));
    column->addWidget(line);

    auto* bar = new QWidget(content);
    bar->setObjectName(QStringLiteral("tabBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 4);
    // The buttons of the previous content go away with it, so their pointers are dropped before
    // the new ones are added.
    m_tabs.clear();
    for (const auto& [icon, page] : tabs) {
        auto* tab = shell_parts::iconButton(MaterialIcon(icon), bar);
        tab->setCheckable(true);
        tab->setProperty("page", page);
        // A checkable button toggles itself on a click, so tapping the current tab would uncheck
        // it. paintTabs() sets the state again from m_page, even when the tap changes no page.
        connect(tab, &QToolButton::clicked, this, [this, page] {
            navigationTapped(page);
            paintTabs();
        });
        row->addWidget(tab, 1);
        m_tabs.append(tab);
    }
    column->addWidget(bar);
    // makePageView() opens at page 0, so the highlight starts there too.
    m_page = 0;
    paintTabs();
    return content;
}

void MobileScreenLayout::onPageChanged(int index)
{
    // m_page must be set before paintTabs(), which reads it.
    m_page = index;
    paintTabs();
    HomeShell::onPageChanged(index);
}

void MobileScreenLayout::paintTabs()
{
    const toolkit::Theme& t = toolkit::theme();
    for (QToolButton* tab : m_tabs) {
        const bool current = tab->property("page").toInt() == m_page;
        tab->setChecked(current);
        // iconButton() stored the icon's number in this property, so the same icon can be drawn
        // again in another colour.
        const auto icon = MaterialIcon(tab->property("materialIcon").toInt());
        tab->setIcon(materialIcon(icon, current ? t.onSecondary : t.secondary, 28));
    }
}

void MobileScreenLayout::requestPermission()
{
    velnor::spawn(askPermission());
}

void MobileScreenLayout::getToken()
{
    velnor::spawn(fetchAndSaveToken());
}

// Throws auth/no-current-user when nobody is signed in. The account is looked up here, after the
// token has arrived, so the token goes to whoever is signed in at that moment.
QCoro::Task<> MobileScreenLayout::saveToken(QString token)
{
    const auto user = cloud::auth()->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    const cloud::DocumentReference ref = cloud::firestore()->doc(QStringLiteral("users/") + user->uid);
    cloud::ValueMap change;
    change.insert(QStringLiteral("token"), token);
    co_await ref.update(change);
}

// The connection has this shell as its context, so it ends when the shell is destroyed and a
// replaced shell does not go on logging.
void MobileScreenLayout::initInfo()
{
    // Local notices have no service on the desktop edition: a message is only
    // written to the log.
    connect(&PushClient::instance(), &PushClient::onMessage, this, [](const RemoteMessage& message) {
        // A message that carries only data has no notification and logs nothing.
        if (!message.notification)
            return;
        velnor::logLine(QStringLiteral("onMessage: ") + message.notification->title + QLatin1Char('/')
                        + message.notification->body + QLatin1Char('}'));
    });
}
