/*
 * Assembles a feed page around a post list handed in by the subclass: an app bar with menu and
 * bell buttons, a body with the add button, and a drawer laid over the page. Clicks look up the
 * navigator and push a page on it; the composer comes from the subclass's makeComposer(). The
 * drawer is in no layout, so it follows its parent's size through an event filter. The app bar's
 * visibility is worked out again from the window's width on resize and show.
 */
#include "screens/feed/edition_feed_screen.h"

#include "cloud/app.h"
#include "cloud/core/settings.h"
#include "common/log.h"
#include "responsive/shell_parts.h"
#include "screens/feed/infinite_scroll_list_view.h"
#include "screens/notifications/notifications_screen.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/url_launcher.h"
#include "widgets/app_logo.h"
#include "widgets/post_icons.h"
#include "widgets/unread_marker.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An upper bound: open() takes the smaller of this and the drawer's width, so a 280 pixel page
// gets a 280 pixel panel.
constexpr int kEditionPanelWidth = 304;

// The page body: the list filling it and the round add button over its corner.
class FeedBody : public QWidget {
public:
    // Reparenting hands both widgets to the body, which deletes them with itself.
    FeedBody(QWidget* list, QAbstractButton* add)
        : m_list(list)
        , m_add(add)
    {
        list->setParent(this);
        add->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_list->setGeometry(rect());
        // Keeps a 16 pixel margin: in a 400 x 800 body the 60 pixel button lands at 324, 724.
        m_add->move(width() - m_add->width() - 16, height() - m_add->height() - 16);
        // The list fills the whole body, so the button has to be above it to be seen and clicked.
        m_add->raise();
    }

private:
    QWidget* m_list;
    QAbstractButton* m_add;
};

} // namespace

void launchHowToUseVideo()
{
    const QString address = cloud::settings().links.howToUseVideoUrl;
    const QUrl url(address);
    // An empty or relative address has no scheme and fails here.
    const bool web = (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                     && !url.host().isEmpty();
    // The tests stop at the first refusal, so the system is asked only about web addresses and
    // launch() runs only after canLaunch() agreed.
    if (!web || !url_launcher::canLaunch(url) || !url_launcher::launch(url))
        velnor::logLine(QStringLiteral("Could not launch ") + address);
}

FeedDrawer::FeedDrawer(QList<Entry> entries, QWidget* parent)
    : QWidget(parent)
    , m_panel(new QWidget(this))
{
    setObjectName(QStringLiteral("feedDrawer"));
    hide();
    // The parent is used without a null check, here and in open(), so a drawer needs one.
    parent->installEventFilter(this);
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    const toolkit::Theme& t = toolkit::theme();
    // Selecting by object name keeps the background from spreading to the widgets inside the
    // panel.
    m_panel->setStyleSheet(QStringLiteral("QWidget#drawerPanel { background: %1; }").arg(t.surface.name()));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(shell_parts::drawerHeader(m_panel));
    column->addSpacing(8);
    for (const Entry& entry : entries) {
        auto* button = shell_parts::drawerEntry(entry.title, m_panel);
        // Copied for the click handler, because `entry` refers into the constructor's parameter,
        // which is gone when a click comes.
        const auto open = entry.open;
        // The drawer closes first, so coming back from the page finds the feed.
        connect(button, &QPushButton::clicked, this, [this, open] {
            close();
            open(this);
        });
        column->addWidget(button);
    }
    column->addStretch(1);
}

QList<QAbstractButton*> FeedDrawer::entries() const
{
    return m_panel->findChildren<QAbstractButton*>();
}

void FeedDrawer::open()
{
    // The panel's width is derived from the drawer's, so the drawer is sized first. Calling this
    // on an open drawer just lays it out again, which eventFilter() relies on.
    setGeometry(parentWidget()->rect());
    m_panel->setGeometry(0, 0, std::min(kEditionPanelWidth, width()), height());
    show();
    raise();
}

void FeedDrawer::mousePressEvent(QMouseEvent* event)
{
    // A press on an empty part of the panel leaves the drawer open; one on the dimmed area beside
    // it closes it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void FeedDrawer::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 100));
}

bool FeedDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // open() also shows the drawer, so without the isVisible() test resizing the page would pop up
    // a closed one.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        open();
    return QWidget::eventFilter(watched, event);
}

EditionFeedScreen::EditionFeedScreen(QString editionCode, QString countryCode, QString uid, QString username,
                                     QString userType, qint64 year, InfiniteScrollListView* list,
                                     QList<FeedDrawer::Entry> entries, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_editionCode(std::move(editionCode))
    , m_countryCode(std::move(countryCode))
    , m_uid(std::move(uid))
    , m_username(std::move(username))
    , m_userType(std::move(userType))
    , m_year(year)
    , m_list(list)
{
    setObjectName(QStringLiteral("FeedScreen") + m_editionCode);

    toolkit::AppBar* bar = appBar();
    bar->setTitleWidget(new AppLogo(36, nullptr, AppLogo::Variant::FollowTheme), Qt::AlignCenter);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("drawerButton"));
    menu->setAutoRaise(true);
    menu->setIcon(post_icons::icon(post_icons::Glyph(0xe5d2), toolkit::theme().onSurface));   // menu
    bar->setLeading(menu);
    m_bell = new QToolButton;
    m_bell->setObjectName(QStringLiteral("bellButton"));
    m_bell->setAutoRaise(true);
    m_bell->setIcon(post_icons::icon(post_icons::Notifications, toolkit::theme().onSurface));
    bar->addAction(m_bell);
    new UnreadMarker(m_bell, m_uid);
    connect(m_bell, &QToolButton::clicked, this, [this] {
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->push(new NotificationsScreen(m_uid, m_editionCode, QStringLiteral("ar")));
    });

    auto* add = new QPushButton;
    add->setObjectName(QStringLiteral("addPostButton"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedSize(60, 60);
    add->setIcon(post_icons::icon(post_icons::Add, Qt::white, 28));
    add->setIconSize(QSize(28, 28));
    // The radius is half the fixed 60 pixel size, which makes the button a circle.
    add->setStyleSheet(QStringLiteral("QPushButton#addPostButton { background: %1; border-radius: 30px; }")
                           .arg(toolkit::theme().primary.name()));
    m_addButton = add;
    connect(add, &QPushButton::clicked, this, [this] {
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->push(makeComposer());
    });
    setBody(new FeedBody(list, add));

    m_drawer = new FeedDrawer(std::move(entries), this);
    connect(menu, &QToolButton::clicked, m_drawer, &FeedDrawer::open);
    followWindowWidth();
}

bool EditionFeedScreen::hasAppBar() const
{
    // Unlike isVisible(), this gives the bar's own state even while the page itself is not on
    // screen.
    return const_cast<EditionFeedScreen*>(this)->appBar()->isVisibleTo(const_cast<EditionFeedScreen*>(this));
}

void EditionFeedScreen::followWindowWidth()
{
    // The window counts, not the page: a 500 pixel page in a 1200 pixel window has no bar. At 600
    // the bar shows, at 601 it is hidden.
    const int width = window() ? window()->width() : this->width();
    appBar()->setVisible(width <= 600);
}

void EditionFeedScreen::resizeEvent(QResizeEvent* event)
{
    toolkit::Scaffold::resizeEvent(event);
    followWindowWidth();
}

void EditionFeedScreen::showEvent(QShowEvent* event)
{
    // The page may have been placed in a window since the constructor measured it, so the width is
    // checked again.
    toolkit::Scaffold::showEvent(event);
    followWindowWidth();
}
