#pragma once
// A full-page video advertisement that the viewer watches for 20 seconds
// before the close control turns active; the Arabic duel's welcome page opens
// it, and when it ends (at once when there is nothing to play) it removes
// itself and opens the duel's subject choice.
//
// It runs its own selection: active, verified, funded campaigns for the
// viewer's province with a "video" entry, under their per-viewer cap (1 when
// not set), the least-seen first. One impression is recorded when playback
// starts, and a click when the viewer opens the campaign's link.
//
// The page has no app bar, and the desktop has no system back gesture, so the
// only ways out are the close control (after the countdown) and the automatic
// exits: no campaign, a player error, or no playback within the start timeout.
#include <video_player/video_player_service.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

class AdManager;
class QLabel;
class QPushButton;
class QStackedLayout;


class VideoAdScreen : public QWidget {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds tick{1000};          // one step of the countdown
        std::chrono::milliseconds startTimeout{15000}; // no playback by then: leave
    };

    explicit VideoAdScreen(std::shared_ptr<AdManager> adManager, QWidget* parent = nullptr);
    VideoAdScreen(std::shared_ptr<AdManager> adManager, Timing timing, QWidget* parent = nullptr);
    ~VideoAdScreen() override;

    bool isLoading() const { return m_loading; }
    bool skipAllowed() const { return m_skipAllowed; }
    int countdown() const { return m_countdown; }
    QString videoAddress() const { return m_videoAddress; }
    QString campaignId() const { return m_campaignId; }
    QPushButton* closeControl() const { return m_close; }
    QPushButton* detailsButton() const { return m_details; }
    QTimer* countdownTimer() { return &m_countdownTimer; }
    VideoPlayer* player() const { return m_player; }

    // One countdown step (what the timer does every second).
    void tick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class VideoAdFetch;
    struct Choice;
    void placeControls();
    void chosen(const Choice& choice);
    void startPlayer();
    void playbackStarted();
    void startCountdown();
    void refreshClose();
    void openDetails();
    void goToNextScreen();

    std::shared_ptr<AdManager> m_manager;
    Timing m_timing;
    bool m_started = false;
    bool m_loading = true;
    bool m_skipAllowed = false;
    bool m_playing = false;
    bool m_left = false;
    int m_countdown = 20;
    QString m_videoAddress;
    QString m_link;
    QString m_campaignId;
    QTimer m_countdownTimer;
    QTimer m_startTimer;
    QPointer<VideoPlayer> m_player;

    QStackedLayout* m_stage = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_video = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_details = nullptr;
};
