#pragma once
// The countdown to the start of the exam, refreshed every second while shown.
// It does not stop at zero: after the start the values turn negative.
#include <QWidget>

class QLabel;
class QTimer;

class BacTimer : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        qint64 days = 0;
        qint64 hours = 0;
        qint64 minutes = 0;
        qint64 seconds = 0;
        bool operator==(const Parts&) const = default;
    };

    explicit BacTimer(QWidget* parent = nullptr);

    // Signed milliseconds from now (toolkit::now()) to the exam's start.
    qint64 calculateCountdown() const;
    // Days, then the hours, minutes and seconds left over, each truncated toward zero.
    static Parts splitDuration(qint64 milliseconds);

    // What the four boxes show.
    Parts shown() const { return m_shown; }
    // One refresh (the periodic timer calls it).
    void tick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildCountdownItem(const QString& unit, QLabel** value);
    void applyTheme();
    // The largest size up to the usual one at which every value fits its box.
    void fitValues();

    qint64 m_countdownDuration = 0;
    Parts m_shown;
    QTimer* m_timer;
    QLabel* m_title = nullptr;
    QLabel* m_days = nullptr;
    QLabel* m_hours = nullptr;
    QLabel* m_minutes = nullptr;
    QLabel* m_seconds = nullptr;
};
