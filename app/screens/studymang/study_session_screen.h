#pragma once
// The stopwatch of one task. It resumes from the value stored for the task's
// title, counts while running, stores its value every second, and when the
// visit ends (its end button, or leaving the page) adds the time counted
// during this visit to the task's study time and saves the task list.
#include "services/task_store.h"
#include "toolkit/scaffold.h"

class QLabel;
class QPushButton;
class QTimer;

class StudySessionScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    // `store`, when given, holds `task` and is saved when the visit ends.
    explicit StudySessionScreen(std::shared_ptr<Task> task, std::shared_ptr<TaskStore> store = {},
                                QWidget* parent = nullptr);
    ~StudySessionScreen() override;

    qint64 startingValue() const { return m_startingValue; }
    qint64 shownValue() const { return m_shownValue; }
    bool isRunning() const { return m_running; }
    QString clockText() const;

    // "1h 2m 5s"
    static QString formatClock(qint64 seconds);
    // "1h 30m"
    static QString formatPlanned(std::chrono::minutes duration);

    // One second of the periodic timer.
    void updateTimer();
    void startTimer();
    void stopTimer();
    void resetSession();
    // Ends the visit and closes the page.
    void endSession();

    QPushButton* startPauseButton() const { return m_startPause; }
    QPushButton* endButton() const { return m_end; }
    QPushButton* resetButton() const { return m_reset; }

private:
    void loadPreviousSessionDuration();
    void saveSessionDuration();
    void finishVisit();
    void redraw();
    QWidget* buildInfoCard(const QString& label, const QString& value, int textSize);
    QPushButton* buildControlButton(const QString& label, const QColor& colour);

    std::shared_ptr<Task> m_task;
    std::shared_ptr<TaskStore> m_store;
    qint64 m_startingValue = 0;
    qint64 m_shownValue = 0;
    bool m_running = false;
    bool m_visitFinished = false;
    QTimer* m_tick;
    QLabel* m_clock = nullptr;
    QPushButton* m_startPause = nullptr;
    QPushButton* m_end = nullptr;
    QPushButton* m_reset = nullptr;
};
