#pragma once
// The card of one task in the planner: a check box, the title and the
// subject, unit and planned duration. A tap opens the task, a long press (or
// a right click) asks for its options.
#include "models/task.h"

#include <QFrame>
#include <memory>

class QTimer;
class QToolButton;

class TaskCard : public QFrame {
    Q_OBJECT
public:
    explicit TaskCard(std::shared_ptr<Task> task, QWidget* parent = nullptr);

    const std::shared_ptr<Task>& task() const { return m_task; }
    QToolButton* checkButton() const { return m_check; }
    // "المدة: 1 ساعات 15 دقائق"
    static QString durationText(std::chrono::minutes duration);

Q_SIGNALS:
    void toggleRequested();
    void openRequested();
    void optionsRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::shared_ptr<Task> m_task;
    QToolButton* m_check;
    QTimer* m_longPress;
    bool m_longPressed = false;
};
