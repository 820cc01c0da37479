#pragma once
// What the three ad containers share: they choose a campaign from the
// advertising manager's queue when first shown, stay empty (taking no room)
// until their picture is on screen, record one impression once enough of them
// is visible, and open the campaign's link on a click, charging the click only
// when the link opened.
#include "cloud/core/value.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AdManager;
class QVBoxLayout;

namespace toolkit {
class VisibilityDetector;
}

class AdContainer : public QWidget {
    Q_OBJECT
public:
    const QString& placement() const { return m_placement; }
    const std::shared_ptr<AdManager>& manager() const { return m_manager; }
    // The chosen campaign (none before the first show, or when none fits).
    const std::optional<cloud::ValueMap>& campaign() const { return m_campaign; }
    QString campaignId() const;
    // The chosen campaign's entry of this placement (empty without one).
    cloud::ValueMap entry() const;
    // True when the viewer had never been shown the campaign when it was chosen.
    bool hasFirstViewRecorded() const { return m_firstView; }
    bool impressionRecorded() const { return m_impressionRecorded; }
    // Whether the ad is on show (its picture loaded).
    bool isShowingAd() const;
    // The part whose visible fraction counts.
    QWidget* content() const { return m_content; }

    // Opens the entry's link (http or https with a host only) and, when it
    // opened, charges the click without waiting. Returns whether it opened.
    bool openAdLink();

Q_SIGNALS:
    void adShown();
    void impressionRecordedChanged();

protected:
    // `threshold`: the visible fraction at which the impression counts.
    AdContainer(QString placement, std::shared_ptr<AdManager> manager, double threshold, QWidget* parent);

    // The choice from the queue; the side bar takes its campaign out of it.
    virtual std::optional<cloud::ValueMap> choose();
    // Builds the content for the chosen campaign; call contentReady() once the
    // picture is shown.
    virtual void build() = 0;
    // After the impression, the square and the banner refresh the queue.
    virtual bool refreshesQueue() const { return true; }
    // The side bar refills the queue after its choice.
    virtual bool refillsQueue() const { return false; }

    void contentReady();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Taps on `widget` count as taps on the ad.
    void clickThrough(QWidget* widget);

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;

private:
    void selectAd();
    void visibilityChanged(double fraction);
    static QCoro::Task<> checkFirstView(QPointer<AdContainer> self, std::shared_ptr<AdManager> manager, QString adId,
                                        bool refill);
    static QCoro::Task<> recordImpression(std::shared_ptr<AdManager> manager, QString adId, QString placement,
                                          bool firstView, bool refresh);

    QString m_placement;
    std::shared_ptr<AdManager> m_manager;
    double m_threshold;
    bool m_selected = false;
    bool m_ready = false;
    bool m_firstView = false;
    bool m_impressionRecorded = false;
    std::optional<cloud::ValueMap> m_campaign;
    toolkit::VisibilityDetector* m_detector = nullptr;
};
