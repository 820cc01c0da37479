/*
 * Carries one ad from choice to click. The first show event picks a campaign, starts the
 * view-count read in the background and lets the subclass build its content, which stays hidden
 * until contentReady(). From then on a visibility detector reports the visible fraction, and the
 * first report that reaches the threshold records the impression. Clicks come in through an event
 * filter and are charged only after the link was handed over. The view count and the impression
 * run in static coroutines that hold the manager by shared pointer, so they can outlast the
 * widget.
 */
#include "widgets/ads/ad_container.h"

#include "common/log.h"
#include "common/spawn.h"
#include "resources/ad_manager.h"
#include "toolkit/visibility_detector.h"
#include "utils/url_launcher.h"

#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

AdContainer::AdContainer(QString placement, std::shared_ptr<AdManager> manager, double threshold, QWidget* parent)
    : QWidget(parent)
    , m_placement(std::move(placement))
    , m_manager(std::move(manager))
    , m_threshold(threshold)
{
    // As high as what it shows, and nothing while it shows nothing.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("adContent"));
    m_content->hide();
    m_layout->addWidget(m_content);
}

QString AdContainer::campaignId() const
{
    return m_campaign ? m_campaign->value(QStringLiteral("id")).toString() : QString();
}

cloud::ValueMap AdContainer::entry() const
{
    return m_campaign ? AdManager::_getPlacement(*m_campaign, m_placement) : cloud::ValueMap{};
}

bool AdContainer::isShowingAd() const
{
    return m_ready && m_content->isVisibleTo(this);
}

std::optional<cloud::ValueMap> AdContainer::choose()
{
    return m_manager->firstAdWith(m_placement);
}

void AdContainer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events repeat, for instance when a page is left and reopened; the flag keeps the first
    // choice, even when that choice was none.
    if (!m_selected) {
        m_selected = true;
        selectAd();
    }
}

void AdContainer::selectAd()
{
    if (m_manager)
        m_campaign = choose();
    if (m_manager && (m_campaign || refillsQueue()))
        velnor::spawn(checkFirstView(QPointer<AdContainer>(this), m_manager, campaignId(), refillsQueue()),
                      QStringLiteral("Error choosing an ad"));
    if (m_campaign)
        build();
}

QCoro::Task<> AdContainer::checkFirstView(QPointer<AdContainer> self, std::shared_ptr<AdManager> manager,
                                          QString adId, bool refill)
{
    if (!adId.isEmpty()) {
        // A failed read leaves the impression counted as a repeat view; the
        // queue is refilled all the same.
        try {
            // The container may be deleted during this wait, so self is tested before the result
            // is stored.
            const qint64 views = co_await manager->fetchViewCount(adId);
            if (self)
                self->m_firstView = views == 0;
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Error reading an ad's views: ") + velnor::currentExceptionText());
        }
    }
    if (refill)
        co_await manager->loadNextAd();
}

void AdContainer::contentReady()
{
    // A repeated load signal stops here, so there is one detector and one adShown().
    if (m_ready)
        return;
    m_ready = true;
    m_content->show();
    m_detector = new toolkit::VisibilityDetector(m_content);
    connect(m_detector, &toolkit::VisibilityDetector::visibilityChanged, this, &AdContainer::visibilityChanged);
    m_detector->check();
    Q_EMIT adShown();
}

void AdContainer::visibilityChanged(double fraction)
{
    // The small tolerance absorbs rounding: with a threshold of 1.0, a fraction of 0.9999999995
    // counts, while 0.99 does not.
    if (m_impressionRecorded || !m_campaign || fraction + 1e-9 < m_threshold)
        return;
    // Set before the recording starts, so later reports cannot count twice while it runs; a failed
    // recording is not tried again.
    m_impressionRecorded = true;
    velnor::spawn(recordImpression(m_manager, campaignId(), m_placement, m_firstView, refreshesQueue()),
                  QStringLiteral("Error recording an ad impression"));
    Q_EMIT impressionRecordedChanged();
}

QCoro::Task<> AdContainer::recordImpression(std::shared_ptr<AdManager> manager, QString adId, QString placement,
                                            bool firstView, bool refresh)
{
    // The impression is reported before the queue is refreshed; when reporting throws, the refresh
    // is skipped.
    co_await manager->trackImpression(adId, placement, firstView);
    if (refresh)
        co_await manager->initialize();
}

bool AdContainer::openAdLink()
{
    if (!m_campaign || !m_ready)
        return false;
    const cloud::Value link = entry().value(QStringLiteral("Link"));
    if (!link.isText() || link.asText().isEmpty())
        return false;
    // Strict parsing with the scheme and host tests refuses a mail link, or an address typed
    // without its scheme.
    const QUrl url(link.asText(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                     && !url.host().isEmpty();
    if (!web || !url_launcher::canLaunch(url) || !url_launcher::launch(url)) {
        velnor::logLine(QStringLiteral("Could not launch ") + link.asText());
        return false;
    }
    velnor::spawn(m_manager->trackClick(campaignId(), m_placement), QStringLiteral("Error recording an ad click"));
    return true;
}

void AdContainer::clickThrough(QWidget* widget)
{
    widget->installEventFilter(this);
}

bool AdContainer::eventFilter(QObject* watched, QEvent* event)
{
    // The press is consumed so that no parent widget acts on it; the release decides.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        return true;
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Releasing outside the widget after a press inside it opens nothing.
        if (w && w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            openAdLink();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
