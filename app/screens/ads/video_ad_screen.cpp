/*
 * Takes one advertisement from selection to exit. The first show starts a coroutine that queries
 * and filters the campaigns and hands one back to the screen; the screen builds a player, and the
 * first sign of real playback records the impression and starts the countdown. A failed selection
 * or start, and the viewer's own close, end in the same exit routine, which acts once. The
 * coroutine shares ownership of the manager but holds only a guarded pointer to the screen,
 * because the page may be gone before the answer arrives.
 */
#include "screens/ads/video_ad_screen.h"

#include "cloud/app.h"
#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/ad_manager.h"
#include "resources/playable_address.h"
#include "screens/challenges/material_selection_screen.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"
#include "utils/session.h"
#include "utils/url_launcher.h"

#include <nimbel/services.h>
#include <video_player/video_player_service.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QUrl>

#include <algorithm>

// What select() passes to the screen. An empty id stands for no campaign, so a default-constructed
// Choice makes chosen() leave at once.
struct VideoAdScreen::Choice {
    QString address;
    QString link;
    QString id;
};

namespace {

// Must equal the initial value of m_countdown in the header, which the close control shows until
// playback starts.
constexpr int kCountdownStart = 20;
// Serves both as the placement name looked up in a campaign and as the label given to the
// impression and click tracking.
const QString kVideo = QStringLiteral("video");

// The count is read before the impression is tracked, so that zero still means this viewer's first
// view. Both parameters are taken by value: the coroutine can outlive the screen that spawned it.
QCoro::Task<> recordImpression(std::shared_ptr<AdManager> manager, QString adId)
{
    const qint64 views = co_await manager->fetchViewCount(adId);
    co_await manager->trackImpression(adId, kVideo, views == 0);
}

} // namespace

// A friend of the screen, which gives these coroutines access to the private Choice type and to
// chosen().
class VideoAdFetch {
public:
    // The selection; hands its choice to the screen if it still exists.
    static QCoro::Task<> run(QPointer<VideoAdScreen> screen, std::shared_ptr<AdManager> manager)
    {
        std::optional<VideoAdScreen::Choice> choice;
        try {
            choice = co_await select(manager);
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Error fetching ad: ") + velnor::currentExceptionText());
        }
        // The screen can be destroyed while select() is suspended, so the pointer is tested only
        // after the wait. A thrown error and an empty selection both arrive here without a choice
        // and become the empty Choice.
        if (!screen)
            co_return;
        screen->chosen(choice.value_or(VideoAdScreen::Choice{}));
    }

    // The query narrows by status and budget; province, placement and view cap are checked here,
    // document by document. Returns nullopt when no campaign passes.
    static QCoro::Task<std::optional<VideoAdScreen::Choice>> select(std::shared_ptr<AdManager> manager)
    {
        const cloud::QuerySnapshot answer = co_await manager->store()
                                                ->collection(QStringLiteral("advertising"))
                                                .where(QStringLiteral("active"), QStringLiteral("=="), true)
                                                .where(QStringLiteral("verified"), QStringLiteral("=="), true)
                                                .where(QStringLiteral("Budget"), QStringLiteral(">"), 0)
                                                .get();
        const QString province = session().wilaya();
        QList<cloud::ValueMap> kept;
        for (const cloud::DocumentSnapshot& doc : answer.docs()) {
            cloud::ValueMap campaign = doc.data();
            // The id is not taken from the document's fields, so it is stored in the map to stay
            // with the campaign through the filtering and sorting.
            campaign.insert(QStringLiteral("id"), doc.id());
            const cloud::Value* wilaya = campaign.find(QStringLiteral("wilaya"));
            const bool targeted = wilaya && wilaya->isText()
                                  && (wilaya->asText() == QLatin1String("ALL") || wilaya->asText() == province);
            if (!targeted)
                continue;
            const cloud::Value* placements = campaign.find(QStringLiteral("Placement"));
            const std::optional<double> cap = AdManager::maxSeenPerUser(campaign, 1);
            // A missing or null placement list is not malformed and goes on to hasPlacement(). A
            // value of another type, or an unreadable cap, drops just this campaign instead of
            // ending the whole selection.
            if ((placements && !placements->isNull() && !placements->isList()) || !cap) {
                velnor::logLine(QStringLiteral("Skipping malformed campaign: ") + doc.id());
                continue;
            }
            if (!AdManager::hasPlacement(campaign, kVideo))
                continue;
            // Awaited one campaign at a time, and last, so that no count is fetched for campaigns
            // the cheaper checks have already dropped.
            const qint64 views = co_await manager->fetchViewCount(doc.id());
            campaign.insert(QStringLiteral("userViewCount"), views);
            // Strictly below the cap: with a cap of 1, a campaign seen 0 times stays and one seen
            // once is dropped.
            if (double(views) < *cap)
                kept.append(std::move(campaign));
        }
        // A stable sort keeps the query's order among equal counts: with views 2, 0, 0 the second
        // campaign wins.
        std::stable_sort(kept.begin(), kept.end(), [](const cloud::ValueMap& a, const cloud::ValueMap& b) {
            return a.value(QStringLiteral("userViewCount")).toInt() < b.value(QStringLiteral("userViewCount")).toInt();
        });
        if (kept.isEmpty())
            co_return std::nullopt;
        const cloud::ValueMap entry = AdManager::_getPlacement(kept.first(), kVideo);
        VideoAdScreen::Choice choice;
        choice.address = entry.value(QStringLiteral("ImageURL")).toString();
        if (entry.value(QStringLiteral("ImageURL")).isNull())
            choice.address.clear();
        // A link that is missing or not text becomes empty, and openDetails() then does nothing;
        // the video itself can still play.
        choice.link = entry.value(QStringLiteral("Link")).isText() ? entry.value(QStringLiteral("Link")).asText() : QString();
        choice.id = kept.first().value(QStringLiteral("id")).toString();
        co_return choice;
    }
};

VideoAdScreen::VideoAdScreen(std::shared_ptr<AdManager> adManager, QWidget* parent)
    : VideoAdScreen(std::move(adManager), Timing{}, parent)
{
}

VideoAdScreen::VideoAdScreen(std::shared_ptr<AdManager> adManager, Timing timing, QWidget* parent)
    : QWidget(parent)
    , m_manager(std::move(adManager))
    , m_timing(timing)
{
    setObjectName(QStringLiteral("VideoAdScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_stage = new QStackedLayout(this);
    m_stage->setStackingMode(QStackedLayout::StackAll);
    m_waiting = toolkit::makeCentredProgressIndicator();
    m_waiting->setObjectName(QStringLiteral("videoAdLoading"));
    m_stage->addWidget(m_waiting);

    // The two buttons are children of the page but not of the stacked layout, so placeControls()
    // has to position and raise them by hand.
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("videoAdClose"));
    m_close->setFixedSize(50, 50);
    QFont closeFont = m_close->font();
    closeFont.setPixelSize(18);
    closeFont.setBold(true);
    m_close->setFont(closeFont);
    // The button stays enabled during the countdown; this test is what ignores early clicks.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_skipAllowed)
            goToNextScreen();
    });

    m_details = new QPushButton(QStringLiteral("مزيد من التفاصيل"), this);
    m_details->setObjectName(QStringLiteral("videoAdDetails"));
    m_details->setFixedHeight(48);
    m_details->setCursor(Qt::PointingHandCursor);
    m_details->setStyleSheet(QStringLiteral("QPushButton { background: #1e88e5; color: white; border: none; "
                                            "border-radius: 8px; font-size: 16px; font-weight: bold; }"));
    connect(m_details, &QPushButton::clicked, this, &VideoAdScreen::openDetails);

    m_countdownTimer.setInterval(m_timing.tick);
    connect(&m_countdownTimer, &QTimer::timeout, this, &VideoAdScreen::tick);
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(m_timing.startTimeout);
    // Covers a player that reports neither an error nor progress. Playback stops this timer, so it
    // normally fires only when nothing has started.
    connect(&m_startTimer, &QTimer::timeout, this, [this] {
        if (m_playing)
            return;
        velnor::logLine(QStringLiteral("Windows video player initialization error: no playback of ") + m_videoAddress);
        goToNextScreen();
    });
    refreshClose();
}

VideoAdScreen::~VideoAdScreen()
{
    m_countdownTimer.stop();
    m_startTimer.stop();
    if (m_player)
        m_player->stop();
}

// Pins the close control to the top right and the details button along the bottom. On an 800 by
// 600 page the first sits at (730, 20) and the second at (20, 532), 760 wide.
void VideoAdScreen::placeControls()
{
    const int margin = 20;
    m_close->move(width() - margin - m_close->width(), margin);
    m_details->setGeometry(margin, height() - margin - m_details->height(), width() - 2 * margin,
                           m_details->height());
    m_close->raise();
    m_details->raise();
}

void VideoAdScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void VideoAdScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeControls();
    if (m_started)
        return;
    // Set before the coroutine is spawned, so that showing the page again cannot start a second
    // selection.
    m_started = true;
    velnor::spawn(VideoAdFetch::run(QPointer<VideoAdScreen>(this), m_manager));
}

void VideoAdScreen::chosen(const Choice& choice)
{
    m_loading = false;
    if (choice.id.isEmpty()) {
        goToNextScreen();
        return;
    }
    m_videoAddress = choice.address;
    m_link = choice.link;
    m_campaignId = choice.id;
    // Loading goes on, now for the player, until playbackStarted() clears it.
    m_loading = true;
    startPlayer();
}

void VideoAdScreen::startPlayer()
{
    QString why;
    if (!isPlayableVideoAddress(m_videoAddress, &why)) {
        velnor::logLine(QStringLiteral("Windows video player initialization error: ") + why);
        goToNextScreen();
        return;
    }
    // A registered service is preferred for creating the player; without one it is created
    // directly, and only that path fills in the error text.
    auto* service = nimbel::ServiceRegistry::instance().find<VideoPlayerService>(
        QString::fromLatin1(VideoPlayerService::kServiceName));
    QString error;
    m_player = service ? service->createPlayer(this) : VideoPlayer::create(this, &error);
    if (!m_player) {
        velnor::logLine(QStringLiteral("Windows video player initialization error: the video player cannot be loaded ")
                        + error);
        goToNextScreen();
        return;
    }
    m_video = m_player->createView();
    m_video->setObjectName(QStringLiteral("videoAdVideo"));
    m_stage->addWidget(m_video);
    m_stage->setCurrentWidget(m_video);
    // The stacking order matters, because all layers are visible at once: the progress indicator
    // must cover the video until playback starts, and the buttons must stay above both to be
    // clickable.
    m_waiting->raise();
    m_close->raise();
    m_details->raise();

    // Errors count only before playback. Once the video has run, the page stays and the countdown
    // still leads to the close control.
    connect(m_player, &VideoPlayer::errorOccurred, this, [this](const QString& message) {
        if (m_playing || m_left)
            return;
        velnor::logLine(QStringLiteral("Windows video player initialization error: ") + message);
        goToNextScreen();
    });
    connect(m_player, &VideoPlayer::positionChanged, this, [this](qint64 position) {
        if (position > 0)
            playbackStarted();
    });
    QPointer<VideoPlayer> player = m_player;
    connect(m_player, &VideoPlayer::statusChanged, this, [this, player](VideoPlayer::Status status) {
        if (!player)
            return;
        // Buffered data alone does not prove playback, so the player must also be playing. This
        // and a position above zero are two routes to the same call, and whichever comes first
        // wins.
        if (status == VideoPlayer::Status::Buffered && player->isPlaying())
            playbackStarted();
        if (status == VideoPlayer::Status::Invalid && !m_playing && !m_left) {
            velnor::logLine(QStringLiteral("Windows video player initialization error: ") + player->errorString());
            goToNextScreen();
        }
    });
    // The source is set after the signals are connected, so that a status or error reported
    // straight away is not missed.
    m_player->setSource(QUrl(m_videoAddress));
    m_player->play();
    m_startTimer.start();
}

// Position changes arrive repeatedly, so the guard lets only the first one count; otherwise each
// would record another impression. After the page has left, nothing is recorded at all.
void VideoAdScreen::playbackStarted()
{
    if (m_playing || m_left)
        return;
    m_playing = true;
    m_startTimer.stop();
    velnor::spawn(recordImpression(m_manager, m_campaignId), QStringLiteral("Error recording video impression"));
    m_loading = false;
    m_waiting->hide();
    startCountdown();
}

void VideoAdScreen::startCountdown()
{
    if (m_countdownTimer.isActive())
        return;
    m_countdown = kCountdownStart;
    refreshClose();
    m_countdownTimer.start();
}

// Lowers the count, and opens the close control on the step that finds it at 1. Starting from 20,
// nineteen ticks lead to 1 and the twentieth to 0; further calls leave it at 0.
void VideoAdScreen::tick()
{
    if (m_countdown <= 1) {
        m_countdown = 0;
        m_skipAllowed = true;
        m_countdownTimer.stop();
    } else {
        --m_countdown;
    }
    refreshClose();
}

void VideoAdScreen::refreshClose()
{
    if (m_skipAllowed) {
        m_close->setText(QStringLiteral("✕"));
        m_close->setStyleSheet(QStringLiteral(
            "QPushButton { background: #e53935; color: white; border: none; border-radius: 25px; }"));
        m_close->setCursor(Qt::PointingHandCursor);
    } else {
        m_close->setText(QString::number(m_countdown));
        m_close->setStyleSheet(QStringLiteral(
            "QPushButton { background: #e0e0e0; color: black; border: none; border-radius: 25px; }"));
        m_close->setCursor(Qt::ArrowCursor);
    }
}

// Playback and the countdown carry on while the link is opened.
void VideoAdScreen::openDetails()
{
    if (m_videoAddress.isEmpty()) {
        velnor::logLine(QStringLiteral("No video URL available"));
        return;
    }
    if (m_link.isEmpty())
        return;
    // Only a web address with a host is opened, and only an opened link is charged.
    const QUrl url(m_link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                     && !url.host().isEmpty();
    // The order is deliberate: launch() runs only for an accepted address, and its failure returns
    // before the click is tracked.
    if (!web || !url_launcher::canLaunch(url) || !url_launcher::launch(url)) {
        velnor::logLine(QStringLiteral("Could not launch ") + m_link);
        return;
    }
    if (!m_campaignId.isEmpty())
        velnor::spawn(m_manager->trackClick(m_campaignId, kVideo), QStringLiteral("Error recording video click"));
}

// The single way out. The flag is set before the player is stopped, so that signals raised by
// stopping, or a late timeout, cannot open a second page.
void VideoAdScreen::goToNextScreen()
{
    if (m_left)
        return;
    m_left = true;
    m_countdownTimer.stop();
    m_startTimer.stop();
    if (m_player)
        m_player->stop();
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    // Replacing is right only while this page is on top; with another page above it, the next one
    // is pushed over that instead.
    if (nav->top() == this)
        nav->pushReplacement(new MaterialSelectionScreen);
    else
        nav->push(new MaterialSelectionScreen);
}
