/*
 * Builds the start page of the French duel and decides when the subject choice opens. A press on
 * the start button raises the loading layer and asks the ad client for an ad. A reward, a
 * dismissal, a failed show, a failed load or a missing client then each lead to _goToNextScreen,
 * and a flag owned by that press lets just the first one through. The screen keeps the shown ad in
 * m_ad until it is dismissed, fails to show or the screen is destroyed, whichever comes first.
 */
#include "screens/challengesfr/challenge_welcome_screenfr.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/challenges/welcome_parts.h"
#include "screens/challengesfr/leaderboard_screenfr.h"
#include "screens/challengesfr/material_selection_screenfr.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

ChallengeWelcomeScreenfr::ChallengeWelcomeScreenfr(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("ChallengeWelcomeScreenfr"));
    auto* page = new duel::GradientPage;
    auto* scroll = toolkit::makePlainScrollArea();
    // The page paints the gradient, so the scroll area and the content inside its viewport have to
    // be transparent to let it show.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 48, 32, 32);
    column->setSpacing(24);
    auto* flag = new QLabel(QStringLiteral("🏁"));
    flag->setAlignment(Qt::AlignCenter);
    flag->setStyleSheet(QStringLiteral("font-size: 40px;"));
    column->addWidget(flag);
    column->addWidget(duel::welcomeTitle(QStringLiteral("Les Défis")));
    column->addWidget(duel::welcomeCard(
        QStringLiteral("🎁"), QStringLiteral("Cadeaux Impressionnants !"),
        QStringLiteral("Participez aux défis, gagnez des points et soyez parmi les meilleurs pour recevoir des prix "
                       "incroyables !")));
    m_start = duel::welcomeButton(QStringLiteral("▶"), QStringLiteral("Lancer un défi"), QStringLiteral("startDuel"));
    m_leaderboard =
        duel::welcomeButton(QStringLiteral("🏆"), QStringLiteral("Meilleure liste"), QStringLiteral("openLeaderboard"));
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addWidget(m_leaderboard, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
    setBody(page);

    // The layer over the whole screen while an ad loads.
    m_layer = new QWidget(this);
    // The id selector limits the dark background to the layer, so the spinner and label inside it
    // do not get it too.
    m_layer->setObjectName(QStringLiteral("adLoadingLayer"));
    m_layer->setAttribute(Qt::WA_StyledBackground);
    m_layer->setStyleSheet(QStringLiteral("QWidget#adLoadingLayer { background: rgba(0, 0, 0, 160); }"));
    auto* layerColumn = new QVBoxLayout(m_layer);
    layerColumn->setAlignment(Qt::AlignCenter);
    auto* spinner = new toolkit::CircularProgressIndicator(m_layer);
    spinner->setColor(Qt::white);
    layerColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(QStringLiteral("Chargement de l'annonce..."));
    loadingText->setStyleSheet(QStringLiteral("color: white;"));
    layerColumn->addWidget(loadingText);
    m_layer->hide();

    // Presses during a load are ignored. The mark is cleared before the ad is shown, so a later
    // press starts a new round.
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (!m_loading)
            _loadingAd();
    });
    connect(m_leaderboard, &QAbstractButton::clicked, this, [this] {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new LeaderboardScreenfr);
    });
}

ChallengeWelcomeScreenfr::~ChallengeWelcomeScreenfr()
{
    if (m_ad)
        m_ad->dispose();
}

void ChallengeWelcomeScreenfr::resizeEvent(QResizeEvent* event)
{
    toolkit::Scaffold::resizeEvent(event);
    // The layer sits in no layout, so its size has to follow the screen by hand.
    m_layer->setGeometry(rect());
}

void ChallengeWelcomeScreenfr::setLoading(bool on)
{
    m_loading = on;
    m_layer->setGeometry(rect());
    m_layer->setVisible(on);
    m_layer->raise();
}

void ChallengeWelcomeScreenfr::_goToNextScreen()
{
    if (auto* nav = toolkit::Navigator::of(this))
        nav->push(new MaterialSelectionScreenfr);
}

void ChallengeWelcomeScreenfr::_loadingAd()
{
    setLoading(true);
    // The subject choice opens at the first of the events that lead to it.
    auto opened = std::make_shared<bool>(false);
    QPointer<ChallengeWelcomeScreenfr> self(this);
    // Copies of this lambda go to several callbacks, so the flag is shared: a plain bool would be
    // separate in each copy. If the reward comes first it opens the next screen, and the later
    // dismissal finds the flag set and returns.
    auto openOnce = [self, opened] {
        if (*opened || !self)
            return;
        *opened = true;
        self->_goToNextScreen();
    };
    auto loadFailed = [self, openOnce](const QString& error) {
        velnor::logLine(QStringLiteral("RewardedAd failed to load: ") + error);
        if (self)
            self->setLoading(false);
        openOnce();
    };
    auto loaded = [self, openOnce](std::shared_ptr<duel::RewardedAd> ad) {
        // With the screen gone nobody would own the ad, so it is disposed here and not shown.
        if (!self) {
            if (ad)
                ad->dispose();
            return;
        }
        self->m_ad = ad;
        self->setLoading(false);
        // The ad receives these callbacks, so a strong pointer captured in them could make the ad
        // keep itself alive.
        std::weak_ptr<duel::RewardedAd> weak = ad;
        auto forget = [self, weak, openOnce] {
            // Disposed once: here, or by the screen when it closes first.
            if (auto a = weak.lock(); a && self && self->m_ad == a) {
                a->dispose();
                self->m_ad.reset();
            }
            openOnce();
        };
        ad->setFullScreenCallbacks(forget, [forget](const QString&) { forget(); });
        ad->show(openOnce);
    };
    duel::RewardedAdClient* client = duel::rewardedAdClient();
    if (!client) {
        loadFailed(QStringLiteral("no mobile-ads client on this platform"));
        return;
    }
    // A load may throw instead of reporting through its callback; both ways end in loadFailed,
    // which lifts the layer and still opens the subject choice.
    try {
        client->load(loaded, loadFailed);
    } catch (const std::exception&) {
        loadFailed(velnor::currentExceptionText());
    }
}
