#pragma once
// The video ad of the narrow Algerian feed list.
//
// At start-up the list takes the first campaign of Session::cachedAds with a "video"
// entry and prepares a player for its video, muted and repeating. The slot
// shows the ad only once the player is ready; until then, and for good when
// there is no video campaign or the player fails, the slot is an empty item of
// zero size, so only a ready player is ever reported as an impression.
//
// The player belongs to the list, not to a row: a rebuilt row shows the same
// player, and the player goes when the list goes. The video plays while more
// than half of it is visible and pauses otherwise; the first time more than
// half shows, one impression is reported for the list. Opening the
// advertiser's link (an http(s) address with a host) reports one click.
#include "cloud/core/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class AdManager;
class QWidget;

// What the slot needs of a player: load a video once, report whether it is
// ready, play and pause, mute, and show itself in any number of views over
// time (one at a time). The real one is the video player plug-in's player.
class DzAdPlayer : public QObject {
    Q_OBJECT
public:
    explicit DzAdPlayer(QObject* parent = nullptr) : QObject(parent) {}
    // Starts loading; ends with exactly one of ready() or failed().
    virtual void load(const QUrl& source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setMuted(bool muted) = 0;
    // A new view showing this player (the player then shows in it only).
    virtual QWidget* createView() = 0;
    // The video's size once known, else an empty size.
    virtual QSize videoSize() const = 0;

Q_SIGNALS:
    void ready();
    void failed(QString error);
    void videoSizeChanged();
};

class DzVideoAd : public QObject {
    Q_OBJECT
public:
    // How players are made; tests put in a fake one. Without one, the video
    // player plug-in's player.
    using PlayerFactory = std::function<DzAdPlayer*(QObject* parent)>;
    static void setPlayerFactory(PlayerFactory factory);

    // Whether the viewer has not seen the campaign yet: no UserViews record,
    // or one whose viewCount is 0 (a missing field counts as 0). Throws when
    // the read fails.
    static QCoro::Task<bool> isFirstView(std::shared_ptr<AdManager> manager, QString adId);
    // The advertiser's name as the card shows it: its first 20 characters and
    // "..." when it is longer; a character is never cut in two.
    static QString shortName(const QString& name);

    explicit DzVideoAd(std::shared_ptr<AdManager> manager, QObject* parent = nullptr);

    // Takes the video campaigns of Session::cachedAds and prepares the first one.
    void loadFromCache(const QList<cloud::ValueMap>& ads);

    const QList<cloud::ValueMap>& videoAds() const { return m_videoAds; }
    QString adId() const { return m_adId; }
    QString videoUrl() const { return m_videoUrl; }
    QString adLink() const { return m_adLink; }
    QString adDescription() const { return m_adDescription; }
    QString advertiserName() const { return m_advertiserName; }
    bool isLoading() const { return m_loading; }
    // Ready to show: settled with a video address and a player that loaded it.
    bool isReady() const { return !m_loading && !m_videoUrl.isEmpty() && m_playerReady; }
    bool isMuted() const { return m_muted; }
    bool impressionTracked() const { return m_impressionTracked; }
    DzAdPlayer* player() const { return m_player; }

    // The card for a slot, over the list's one player; `windowWidth` sizes the
    // name. Only for a ready ad.
    QWidget* buildCard(int windowWidth);

    // The video area's visible fraction changed.
    void visibilityChanged(double fraction);
    void toggleMute();
    // Opens the advertiser's link and reports the click.
    QCoro::Task<> openAdLink();

Q_SIGNALS:
    // The ad settled: ready, or for good not shown.
    void settled();
    // The mute state changed.
    void mutedChanged(bool muted);
    // A click was reported (or its report failed and was logged).
    void clickReported();
    // The impression report ended (reported, or given up with a log line).
    void impressionFinished();

private:
    void initializePlayer();
    void settle(bool ready);
    static QCoro::Task<> trackImpression(QPointer<DzVideoAd> self, std::shared_ptr<AdManager> manager,
                                         QString adId);

    std::shared_ptr<AdManager> m_manager;
    QList<cloud::ValueMap> m_videoAds;
    QString m_adId;
    QString m_videoUrl;
    QString m_adLink;
    QString m_adDescription;
    QString m_advertiserName;
    bool m_loading = true;
    bool m_playerReady = false;
    bool m_muted = true;
    bool m_impressionTracked = false;
    QPointer<DzAdPlayer> m_player;
};
