#pragma once
// The advertising manager: selects the campaigns the viewer may be shown
// (province, per-viewer cap, fewest views first), keeps them in a queue for
// the picture containers, fills the shared list Session::cachedAds for the video slots,
// raises the availability flags, and charges every impression and click to its
// campaign's budget.
//
// Campaign documents live in advertising/{adId}; the viewer's impressions of a
// campaign in advertising/{adId}/UserViews/{uid} (`viewCount`). A campaign in
// memory is its document's fields plus `id` and `userViewCount`.
//
// Charging is one store transaction per impression or click: it reads the
// campaign (and, for an impression, the viewer's record), so that two windows
// or two clients of one viewer never both pay a first view, and the counters,
// costs and budget stay exact when many clients charge one campaign at once.
//
// Every asynchronous operation keeps the manager alive until it ends. Once
// retired (the signed-in account changed), the manager changes nothing shared
// any more: its late selections leave the flags and Session::cachedAds alone and it
// starts no new charge.
#include "cloud/core/value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace cloud {
class Firestore;
}

class AdManager : public QObject, public std::enable_shared_from_this<AdManager> {
    Q_OBJECT
public:
    static std::shared_ptr<AdManager> create(std::shared_ptr<cloud::Firestore> store, QString uid);
    ~AdManager() override;

    const std::shared_ptr<cloud::Firestore>& store() const { return m_store; }
    const QString& uid() const { return m_uid; }
    // The campaign queue, fewest views first.
    const QList<cloud::ValueMap>& queue() const { return m_queue; }

    // The queue becomes a new selection (left as it was when the selection fails).
    QCoro::Task<> initialize();
    // Only when the queue is empty: the queue becomes a new selection.
    QCoro::Task<> loadNextAd();
    // Takes the queue's head out of it.
    std::optional<cloud::ValueMap> getNextAd();
    // The first queued campaign with an entry of that placement that the viewer
    // has not been given as often as it allows; takeNextAd also takes it out.
    std::optional<cloud::ValueMap> firstAdWith(const QString& placementName) const;
    std::optional<cloud::ValueMap> takeNextAd(const QString& placementName);
    // Runs the queue selection and returns it; sets the picture flags and checks
    // the pictures. Does not change the queue.
    QCoro::Task<QList<cloud::ValueMap>> preloadAd();
    // Refills Session::cachedAds and sets Session::videoAdAvailable; logs its failure. Calls made
    // while one runs wait for that one instead of starting another.
    QCoro::Task<> preloadAdsVideos();

    // Records one impression. `isFirstView` is what the caller believed; the
    // charge reads the viewer's record itself and prices a first view only when
    // it holds no view yet. Raises the campaign's count in the queue.
    QCoro::Task<> trackImpression(QString adId, QString placementName, bool isFirstView);
    QCoro::Task<> trackClick(QString adId, QString placementName);

    QCoro::Task<double> calculateFirstViewCost(QString adId, QString placementName);
    QCoro::Task<double> calculateImpressionCost(QString adId, QString placementName);
    QCoro::Task<double> calculateClickCost(QString adId, QString placementName);

    // The viewer's impressions of the campaign (0 when there is no record).
    // Throws when the read fails.
    QCoro::Task<qint64> fetchViewCount(QString adId);

    // The account this manager served is gone: clear the queue and touch
    // nothing shared from now on.
    void retire();
    bool isRetired() const { return m_retired; }

    // ---- campaign maps ----
    // The first Placement entry named `placementName`, or an empty map.
    static cloud::ValueMap _getPlacement(const cloud::ValueMap& campaign, const QString& placementName);
    static bool hasPlacement(const cloud::ValueMap& campaign, const QString& placementName);
    // MaxSeenPerUser as a number, `fallback` when missing; nullopt when it is
    // there but not a number.
    static std::optional<double> maxSeenPerUser(const cloud::ValueMap& campaign, double fallback);
    // Whether the viewer has been given the campaign as often as it allows
    // (the queue's cap, 7 when not set).
    static bool atQueueCap(const cloud::ValueMap& campaign);

    // ---- prices ----
    // A price field: a number, or a number written as text; anything else,
    // and a value that is negative or not finite, counts as 0.
    static double priceOf(const cloud::ValueMap& entry, const QString& key, const QString& adId = {},
                          const QString& placementName = {});
    static double firstViewPrice(const cloud::ValueMap& entry, const QString& adId = {},
                                 const QString& placementName = {});
    static double laterViewPrice(const cloud::ValueMap& entry, const QString& adId = {},
                                 const QString& placementName = {});
    static double clickPrice(const cloud::ValueMap& entry, const QString& adId = {},
                             const QString& placementName = {});

    // How often a failed charge is tried again when the store reports a
    // conflict (other clients charged the same campaign meanwhile).
    static constexpr int kChargeAttempts = 40;

Q_SIGNALS:
    void queueChanged();
    void videoPreloadFinished();

private:
    AdManager(std::shared_ptr<cloud::Firestore> store, QString uid);

    QCoro::Task<QList<cloud::ValueMap>> selectQueue();
    QCoro::Task<> runVideoPreload();
    void setQueue(QList<cloud::ValueMap> queue);
    void noteImpression(const QString& adId, qint64 viewCount);

    std::shared_ptr<cloud::Firestore> m_store;
    QString m_uid;
    QList<cloud::ValueMap> m_queue;
    bool m_retired = false;
    bool m_videoPreloadRunning = false;
};
