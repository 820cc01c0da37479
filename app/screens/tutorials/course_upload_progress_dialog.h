#pragma once
// The card shown while a new course is uploaded: "جاري تحميل الدورة", a bar
// and the overall video progress with two decimals; at exactly 100 % two
// lines ask the teacher to wait for the saved message. It redraws itself from
// the given progress every 100 ms while it exists (on the toolkit's clock),
// and emits refreshed() after each redraw.
#include <QFrame>
#include <functional>

class QLabel;
class QProgressBar;

namespace toolkit {
class Timer;
}

class CourseUploadProgressDialog : public QFrame {
    Q_OBJECT
public:
    // `progress` gives the overall video progress in percent; it only reads.
    explicit CourseUploadProgressDialog(std::function<double()> progress, QWidget* parent = nullptr);

    static constexpr int kRefreshMs = 100;

    QString percentText() const;
    int barPermille() const; // the bar's value, 0 to 1000
    bool showsWaitingLines() const;

    // Redraws from the progress now.
    void refresh();

Q_SIGNALS:
    void refreshed();

private:
    std::function<double()> m_progress;
    QLabel* m_percent = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_wait = nullptr;
    QLabel* m_keepOpen = nullptr;
    toolkit::Timer* m_timer = nullptr;
};
