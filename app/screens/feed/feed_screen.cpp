/*
 * Builds the Algerian feed page: the post list as the body and an app bar whose three buttons push
 * the search, notifications and rooms pages on the navigator. The bar is shown or hidden by the
 * window's width, checked at construction and again on every resize and show event. The icons are
 * drawn in a theme colour and are drawn again when the theme changes.
 */
#include "screens/feed/feed_screen.h"

#include "screens/feed/infinite_scroll_list_view_dz.h"
#include "screens/feed/search_posts_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/session.h"
#include "widgets/app_logo.h"
#include "widgets/post_icons.h"
#include "widgets/unread_marker.h"

#include <QToolButton>

namespace {

constexpr post_icons::Glyph kSearch = post_icons::Glyph(0xe8b6);
constexpr post_icons::Glyph kRooms = post_icons::Glyph(0xe7ef);

// The button has no parent yet; adding it to the app bar is what places it on the page.
QToolButton* barButton(const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The buttons are made in the initialiser list because the bar, the unread marker and paintIcons()
// all use them in the body.
FeedScreen::FeedScreen(QString countryCode, QString uid, QString username, QString userType,
                       QString speciality, QString photoUrl, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_countryCode(std::move(countryCode))
    , m_uid(std::move(uid))
    , m_username(std::move(username))
    , m_userType(std::move(userType))
    , m_speciality(std::move(speciality))
    , m_photoUrl(std::move(photoUrl))
    , m_search(barButton(QStringLiteral("searchButton")))
    , m_notifications(barButton(QStringLiteral("notificationsButton")))
    , m_rooms(barButton(QStringLiteral("roomsButton")))
{
    setObjectName(QStringLiteral("FeedScreen"));
    toolkit::usePageBackground(this);

    toolkit::AppBar* bar = appBar();
    bar->setTitleWidget(new AppLogo(36, nullptr, AppLogo::Variant::FollowTheme), Qt::AlignCenter);
    bar->addAction(m_search);
    bar->addAction(m_notifications);
    bar->addAction(m_rooms);
    new UnreadMarker(m_notifications, m_uid);
    paintIcons();
    // An icon is a finished picture in one colour, so without this the buttons would keep the old
    // theme's colour.
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, &FeedScreen::paintIcons);

    connect(m_search, &QToolButton::clicked, this, [this] {
        // Outside a navigator there is nowhere to push a page, and the click does nothing.
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->push(new SearchPostsScreen(m_uid, QStringLiteral("DZ"), session().following()));
    });
    connect(m_notifications, &QToolButton::clicked, this, [this] {
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->push(new NotificationsScreen(m_uid, QStringLiteral("DZ"), QStringLiteral("ar")));
    });
    // The rooms page takes the session's values, not the page's.
    connect(m_rooms, &QToolButton::clicked, this, [this] {
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->push(new RoomsScreen(session().uid(), QStringLiteral("DZ"), session().wilaya(), session().username()));
    });

    m_list = new InfiniteScrollListViewDZ(QStringLiteral("DZ"), m_uid, m_username, m_userType, m_speciality,
                                          m_photoUrl);
    setBody(m_list);
    followWindowWidth();
}

void FeedScreen::paintIcons()
{
    const QColor colour = toolkit::theme().onSurface;
    m_search->setIcon(post_icons::icon(kSearch, colour));
    m_notifications->setIcon(post_icons::icon(post_icons::Notifications, colour));
    m_rooms->setIcon(post_icons::icon(kRooms, colour));
}

bool FeedScreen::hasAppBar() const
{
    // appBar() is not const, hence the cast; nothing is changed. isVisibleTo() asks whether the
    // bar would show if the page did, so the answer is right even before the page is on screen.
    auto* self = const_cast<FeedScreen*>(this);
    return self->appBar()->isVisibleTo(self);
}

void FeedScreen::followWindowWidth()
{
    // The window's width counts, not the page's: 599 shows the bar, 600 hides it. Until the page
    // is put into a window, window() is the page itself, so the first answer may change later.
    const int width = window() ? window()->width() : this->width();
    appBar()->setVisible(width < 600);
}

void FeedScreen::resizeEvent(QResizeEvent* event)
{
    toolkit::Scaffold::resizeEvent(event);
    followWindowWidth();
}

void FeedScreen::showEvent(QShowEvent* event)
{
    // By now the page sits in its real window, whose width may differ from the one seen in the
    // constructor.
    toolkit::Scaffold::showEvent(event);
    followWindowWidth();
}
