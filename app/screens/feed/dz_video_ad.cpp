/*
 * Runs one video ad for the feed, from a list of campaigns to a card that plays, mutes and opens
 * its link. loadFromCache() fills in the ad's fields and starts a player, whose outcome goes
 * through settle() to the settled() signal. buildCard() reads those fields and the player as they
 * stand, so loading comes first. The card sends clicks, mute presses and visibility back to the ad
 * object, which holds the mute state and the impression mark. Tracking runs in coroutines that may
 * outlast that object, hence the guarded pointers and copied arguments.
 */
#include "screens/feed/dz_video_ad.h"

#include "screens/feed/feed_parts.h"

#include "cloud/app.h"
#include "cloud/core/settings.h"
#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/ad_manager.h"
#include "resources/playable_address.h"
#include "toolkit/dialogs.h"
#include "toolkit/network_image.h"
#include "toolkit/theme.h"
#include "toolkit/visibility_detector.h"
#include "utils/url_launcher.h"
#include "widgets/post_text.h"

#include <nimbel/services.h>
#include <video_player/video_player_service.h>

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kDzVideo = QStringLiteral("video");
constexpr int kNameLength = 20;

// Made on first use and kept for the whole process; while it is empty, initializePlayer() uses
// PluginAdPlayer.
DzVideoAd::PlayerFactory& playerFactory()
{
    static DzVideoAd::PlayerFactory factory;
    return factory;
}

// The video player plug-in's player, reporting once whether its video loaded;
// a player that cannot be made (the video module does not load) fails.
class PluginAdPlayer : public DzAdPlayer {
public:
    explicit PluginAdPlayer(QObject* parent) : DzAdPlayer(parent)
    {
        // The registered service is preferred, and the direct create() is the fallback that can
        // leave its reason in m_error. If neither gives a player, m_player stays null and each
        // method below checks for that.
        auto* service = nimbel::ServiceRegistry::instance().find<VideoPlayerService>(
            QString::fromLatin1(VideoPlayerService::kServiceName));
        m_player = service ? service->createPlayer(this) : VideoPlayer::create(this, &m_error);
        if (!m_player)
            return;
        m_player->setLooping(true);
        m_player->setMuted(true);
        // Loaded and Buffered both count as success, and whichever comes first settles. The empty
        // braces become an absent optional, which means no error; an empty error string would
        // still be reported as a failure.
        connect(m_player, &VideoPlayer::statusChanged, this, [this](VideoPlayer::Status status) {
            if (status == VideoPlayer::Status::Loaded || status == VideoPlayer::Status::Buffered)
                settle({});
            else if (status == VideoPlayer::Status::Invalid)
                settle(m_player->errorString());
        });
        connect(m_player, &VideoPlayer::errorOccurred, this, [this](const QString& message) { settle(message); });
        connect(m_player, &VideoPlayer::videoSizeChanged, this, &DzAdPlayer::videoSizeChanged);
    }

    void load(const QUrl& source) override
    {
        if (m_player) {
            m_player->setSource(source);
            return;
        }
        // Reported from the event loop, as a player reports its own failures.
        QTimer::singleShot(0, this, [this] {
            settle(QStringLiteral("the video player cannot be loaded: ") + m_error);
        });
    }
    void play() override
    {
        if (m_player)
            m_player->play();
    }
    void pause() override
    {
        if (m_player)
            m_player->pause();
    }
    void setMuted(bool muted) override
    {
        if (m_player)
            m_player->setMuted(muted);
    }
    // Without a player a blank widget stands in, so the card still has a view to place. Mouse
    // events pass through the view to the VideoArea beneath it, which handles the tap.
    QWidget* createView() override
    {
        QWidget* view = m_player ? m_player->createView() : new QWidget;
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        return view;
    }
    QSize videoSize() const override { return m_player ? m_player->videoSize() : QSize(); }

private:
    // Only the first outcome is passed on, so a later status change or an error during playback
    // emits neither signal again.
    void settle(std::optional<QString> error)
    {
        if (m_settled)
            return;
        m_settled = true;
        if (error)
            Q_EMIT failed(error->isEmpty() ? QStringLiteral("the video could not be loaded") : *error);
        else
            Q_EMIT ready();
    }

    QPointer<VideoPlayer> m_player;
    QString m_error;
    bool m_settled = false;
};

// A missing key and a value that is not text both give an empty string, which the callers treat as
// absent.
QString textOf(const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = map.find(key);
    return v && v->isText() ? v->asText() : QString();
}

// The video area: keeps the video's aspect ratio, shows the player's view with
// the mute button at its bottom-right corner, and reports clicks.
class VideoArea : public QWidget {
public:
    std::function<void()> onTap;
    // Must stay above zero because heightForWidth() divides by it. A 16:9 video in a width of 400
    // gets a height of 225.
    double ratio = 1.0;   // width / height

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return std::max(1, qRound(width / ratio)); }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

    // The view goes to the bottom of the stack and the mute button to the top, so the two setters
    // may be called in either order.
    void setView(QWidget* view)
    {
        m_view = view;
        view->setParent(this);
        view->lower();
        layoutChildren();
    }
    void setMuteButton(QWidget* button)
    {
        m_mute = button;
        button->setParent(this);
        button->raise();
        layoutChildren();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        layoutChildren();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must fall inside the area, so dragging out before letting go cancels the
        // tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    // The view fills the area and the button keeps 8 pixels from the right and bottom edges: a 32
    // by 32 button in a 400 by 225 area sits at 360, 185.
    void layoutChildren()
    {
        if (m_view)
            m_view->setGeometry(rect());
        if (m_mute) {
            const QSize s = m_mute->sizeHint();
            m_mute->setGeometry(width() - s.width() - 8, height() - s.height() - 8, s.width(), s.height());
        }
    }

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_mute;
};

QIcon muteIcon(bool muted)
{
    return QApplication::style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume);
}

} // namespace

// The factory is read when a player is created, so it must be set before loadFromCache() and does
// not affect a player that already exists.
void DzVideoAd::setPlayerFactory(PlayerFactory factory)
{
    playerFactory() = std::move(factory);
}

// The manager must not be null. Both arguments are taken by value, so the coroutine keeps them
// alive while the count is fetched.
QCoro::Task<bool> DzVideoAd::isFirstView(std::shared_ptr<AdManager> manager, QString adId)
{
    const qint64 views = co_await manager->fetchViewCount(adId);
    co_return views == 0;
}

// Counts graphemes, not QChars, so an emoji or a letter with combining marks is never split. A
// name of 20 graphemes comes back whole; one of 21 becomes its first 20 and three dots.
QString DzVideoAd::shortName(const QString& name)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype cut = -1;
    while (graphemes.toNextBoundary() != -1) {
        // The cut is noted at the twentieth grapheme, but the loop runs on because only a longer
        // name is cut.
        if (++count == kNameLength)
            cut = graphemes.position();
    }
    if (count <= kNameLength)
        return name;
    return name.left(cut) + QStringLiteral("...");
}

DzVideoAd::DzVideoAd(std::shared_ptr<AdManager> manager, QObject* parent)
    : QObject(parent), m_manager(std::move(manager))
{
}

// Keeps the campaigns that have a video placement and shows the first of them. The address, link
// and description come from the placement, the id and advertiser name from the campaign itself.
void DzVideoAd::loadFromCache(const QList<cloud::ValueMap>& ads)
{
    m_videoAds.clear();
    for (const cloud::ValueMap& campaign : ads)
        if (AdManager::hasPlacement(campaign, kDzVideo))
            m_videoAds.append(campaign);
    velnor::logLine(QStringLiteral("FOUND ") + QString::number(m_videoAds.size()) + QStringLiteral(" VIDEO ADS."));
    if (m_videoAds.isEmpty()) {
        // Having no ad is also an outcome: settled() is emitted, so a listener does not wait for a
        // player that will never be made.
        settle(false);
        return;
    }
    const cloud::ValueMap& campaign = m_videoAds.first();
    const cloud::ValueMap entry = AdManager::_getPlacement(campaign, kDzVideo);
    m_videoUrl = textOf(entry, QStringLiteral("ImageURL"));
    m_adLink = textOf(entry, QStringLiteral("Link"));
    m_adDescription = textOf(entry, QStringLiteral("Description"));
    m_adId = textOf(campaign, QStringLiteral("id"));
    m_advertiserName = textOf(campaign, QStringLiteral("Advertiser Name"));
    initializePlayer();
}

// An empty or unplayable address settles as not ready at once, without creating a player.
// Otherwise the outcome arrives later through the player's ready or failed signal.
void DzVideoAd::initializePlayer()
{
    if (m_videoUrl.isEmpty()) {
        settle(false);
        return;
    }
    if (!isPlayableVideoAddress(m_videoUrl)) {
        velnor::logLine(QStringLiteral("ERROR INITIALIZING VIDEO PLAYER: not a playable address: ") + m_videoUrl);
        settle(false);
        return;
    }
    m_player = playerFactory() ? playerFactory()(this) : new PluginAdPlayer(this);
    // The mute state is applied again here because the user may have toggled it during loading.
    // Playback starts before any visibility report has arrived; visibilityChanged() takes over
    // from there.
    connect(m_player, &DzAdPlayer::ready, this, [this] {
        m_player->setMuted(m_muted);
        m_player->play();
        settle(true);
    });
    connect(m_player, &DzAdPlayer::failed, this, [this](const QString& error) {
        velnor::logLine(QStringLiteral("ERROR INITIALIZING VIDEO PLAYER: ") + error);
        m_player->pause();
        settle(false);
    });
    m_player->setMuted(true);
    // Loading starts last, after both outcome signals are connected, so an early result cannot be
    // missed.
    m_player->load(QUrl(m_videoUrl));
}

// Only the first call while m_loading is set has an effect. Both flags are updated before the
// signal, so a listener that queries the ad sees the final state.
void DzVideoAd::settle(bool ready)
{
    if (!m_loading)
        return;
    m_playerReady = ready;
    m_loading = false;
    Q_EMIT settled();
}

// Returns a card without a parent, which the caller must place or delete. The card does not own
// the ad object, and its handlers do nothing once that object is gone.
QWidget* DzVideoAd::buildCard(int windowWidth)
{
    const toolkit::Theme& t = toolkit::theme();
    QPointer<DzVideoAd> self(this);

    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("videoAdCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(feed_parts::rule());

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 8, 10, 8);
    header->addWidget(feed_parts::sponsorAvatar());
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("advertiserName"));
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // The name gets 30 percent of the window: 300 pixels of 1000, and never less than 1.
    const int nameWidth = std::max(1, windowWidth * 3 / 10);
    const QString shortened = shortName(m_advertiserName);
    // A second shortening, by pixels: 20 wide letters may still exceed the limit. It measures with
    // the same bold font the label draws with.
    name->setText(QFontMetrics(bold).elidedText(shortened, Qt::ElideRight, nameWidth));
    // Holds the name as shortName() left it, before the pixel cut, so a long name is already
    // shortened here too.
    name->setProperty("fullText", shortened);
    name->setMaximumWidth(nameWidth);
    header->addWidget(name);
    header->addStretch(1);
    auto* details = new QPushButton(QStringLiteral("المزيد من التفاصيل"));
    details->setObjectName(QStringLiteral("videoAdDetailsButton"));
    connect(details, &QPushButton::clicked, this, [self] {
        if (self)
            velnor::spawn(self->openAdLink(), QStringLiteral("Error opening the ad's link"));
    });
    header->addWidget(details);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("videoAdMenuButton"));
    menu->setText(QStringLiteral("⋮"));
    menu->setAutoRaise(true);
    connect(menu, &QToolButton::clicked, card, [card] {
        toolkit::DialogOptions options;
        options.rightToLeft = true;
        options.objectName = QStringLiteral("videoAdMenuDialog");
        options.actions = {toolkit::DialogAction{QStringLiteral("الابلاغ"), QVariant(true)}};
        // The options and the card are passed as parameters because a coroutine copies its
        // parameters into its own frame, whereas captures would vanish with the temporary lambda
        // while the dialog is open.
        velnor::spawn([](toolkit::DialogOptions o, QPointer<QWidget> context) -> QCoro::Task<> {
            if (context)
                co_await toolkit::showDialog(context, o);
        }(options, QPointer<QWidget>(card)));
    });
    header->addWidget(menu);
    column->addLayout(header);

    // A campaign without a description shows no empty band above its video.
    if (!m_adDescription.trimmed().isEmpty())
        column->addWidget(new post_text::PostTextView(m_adDescription, t.bodyLarge, post_text::Variant::FeedList));

    auto* area = new VideoArea;
    area->setObjectName(QStringLiteral("video-ad-container-") + m_adId);
    area->setCursor(Qt::PointingHandCursor);
    // This is a plain function and not a signal connection, so destroying the ad does not detach
    // it; the guarded pointer makes a late tap harmless.
    area->onTap = [self] {
        if (self)
            velnor::spawn(self->openAdLink(), QStringLiteral("Error opening the ad's link"));
    };
    // An unknown size or a zero height gives a square area until the player reports more; 1920 by
    // 1080 then gives about 1.78. The layout is asked to measure again only when the ratio really
    // changes.
    auto followSize = [area, player = m_player] {
        if (!player)
            return;
        const QSize size = player->videoSize();
        const double ratio = size.isValid() && size.height() > 0 ? double(size.width()) / size.height() : 1.0;
        if (ratio != area->ratio) {
            area->ratio = ratio;
            area->updateGeometry();
        }
    };
    followSize();
    // There is no player when loading ended before one was made; the area then shows only the mute
    // button.
    if (m_player) {
        area->setView(m_player->createView());
        connect(m_player, &DzAdPlayer::videoSizeChanged, area, followSize);
    }
    auto* mute = new QToolButton;
    mute->setObjectName(QStringLiteral("videoAdMuteButton"));
    mute->setAutoRaise(true);
    mute->setIcon(muteIcon(m_muted));
    mute->setIconSize(QSize(24, 24));
    mute->setProperty("muted", m_muted);
    connect(mute, &QToolButton::clicked, this, [self] {
        if (self)
            self->toggleMute();
    });
    // The button changes its icon only on this signal and not in its click handler, so every card
    // built from the same ad shows the same state. With the button as context, the connection ends
    // when the button is destroyed.
    connect(this, &DzVideoAd::mutedChanged, mute, [mute](bool muted) {
        mute->setIcon(muteIcon(muted));
        mute->setProperty("muted", muted);
    });
    area->setMuteButton(mute);
    column->addWidget(area);
    column->addWidget(feed_parts::rule());

    // Watches the video area and not the whole card, so the header and description do not count
    // towards the visible fraction.
    auto* detector = new toolkit::VisibilityDetector(area);
    connect(detector, &toolkit::VisibilityDetector::visibilityChanged, this, [self](double fraction) {
        if (self)
            self->visibilityChanged(fraction);
    });
    return card;
}

// Plays above one half and pauses at exactly one half or below. Before the player is ready neither
// happens. An impression is requested on every report above one half, and trackImpression() drops
// the repeats.
void DzVideoAd::visibilityChanged(double fraction)
{
    if (fraction > 0.5) {
        if (m_player && m_playerReady)
            m_player->play();
        if (isReady())
            velnor::spawn(trackImpression(QPointer<DzVideoAd>(this), m_manager, m_adId));
    } else if (m_player && m_playerReady) {
        m_player->pause();
    }
}

QCoro::Task<> DzVideoAd::trackImpression(QPointer<DzVideoAd> self, std::shared_ptr<AdManager> manager, QString adId)
{
    // An ad without an id returns before the mark is set and emits nothing.
    if (!self || self->m_impressionTracked || adId.isEmpty())
        co_return;
    // Set before the read, so visibility changes meanwhile report nothing more.
    self->m_impressionTracked = true;
    if (!manager) {
        // The mark stays set on this path and when a read fails, so the same ad object does not
        // try again.
        velnor::logLine(QStringLiteral("Error tracking video impression: nobody is signed in"));
        Q_EMIT self->impressionFinished();
        co_return;
    }
    bool first = false;
    try {
        QCoro::Task<bool> read = isFirstView(manager, adId);
        // The ad may be destroyed during this wait, so self is tested again before each later use,
        // while manager and adId are the coroutine's own copies.
        first = co_await read;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error tracking video impression: ") + velnor::currentExceptionText());
        if (self)
            Q_EMIT self->impressionFinished();
        co_return;
    }
    // Reports the impression in a task of its own, which the outer coroutine does not wait for. It
    // captures nothing and receives all it needs as parameters, and it emits impressionFinished()
    // after a failed report as well as a successful one.
    auto report = [](std::shared_ptr<AdManager> m, QString id, bool firstView,
                     QPointer<DzVideoAd> ad) -> QCoro::Task<> {
        try {
            co_await m->trackImpression(id, kDzVideo, firstView);
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Error tracking video impression: ") + velnor::currentExceptionText());
        }
        if (ad)
            Q_EMIT ad->impressionFinished();
    };
    velnor::spawn(report(manager, adId, first, self));
}

// The choice is stored even without a player, and the ready handler applies it later.
void DzVideoAd::toggleMute()
{
    m_muted = !m_muted;
    if (m_player)
        m_player->setMuted(m_muted);
    Q_EMIT mutedChanged(m_muted);
}

QCoro::Task<> DzVideoAd::openAdLink()
{
    // The members are copied before the first suspension, because the ad object may be gone when
    // the click report returns.
    const QPointer<DzVideoAd> self(this);
    const QString link = m_adLink;
    const QString adId = m_adId;
    const std::shared_ptr<AdManager> manager = m_manager;
    // Only a web address with a host is opened, and only an opened link is charged.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = !link.isEmpty() && url.isValid()
                     && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    // The tests run from left to right and stop at the first failure, so launch() is reached only
    // for a web address that canLaunch() accepts.
    if (!web || !url_launcher::canLaunch(url) || !url_launcher::launch(url)) {
        velnor::logLine(QStringLiteral("COULD NOT LAUNCH ") + link);
        co_return;
    }
    // The link has already been opened here; without an id or a manager there is nothing to
    // report, and clickReported() is not emitted.
    if (adId.isEmpty() || !manager)
        co_return;
    try {
        co_await manager->trackClick(adId, kDzVideo);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error tracking video click: ") + velnor::currentExceptionText());
    }
    // Also reached after a failed report, so the signal means that the attempt is over, not that
    // it succeeded.
    if (self)
        Q_EMIT self->clickReported();
}
