#pragma once
// The task planner: a week calendar, the selected day's productivity and
// tasks, and dialogs to add, edit, delete and tick off tasks. A task's card
// opens its stopwatch; the menu opens the statistics. Everything is kept in
// the local preference store.
#include "services/task_store.h"
#include "toolkit/scaffold.h"

#include <QDate>

class QLabel;
class QVBoxLayout;
class TaskForm;
class WeekCalendar;

class TaskScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit TaskScreen(QWidget* parent = nullptr);

    const TaskList& tasks() const { return m_store->tasks(); }
    const std::shared_ptr<TaskStore>& store() const { return m_store; }
    QDate selectedDay() const { return m_selectedDay; }
    double productivity() const { return m_productivity; }
    QString productivityText() const;
    QString stream() const { return m_stream; }
    WeekCalendar* calendar() const { return m_calendar; }
    // The cards shown, in order.
    QList<class TaskCard*> cards() const;

    void showSpecialtyDialog();
    void showAddTaskDialog();
    void editTask(std::shared_ptr<Task> task);
    void deleteTask(const std::shared_ptr<Task>& task);
    void toggleTaskCompletion(const std::shared_ptr<Task>& task);
    TaskList getTasksForSelectedDay() const;
    void onDaySelected(QDate day);
    void calculateProductivityPercentage(const TaskList& tasks);
    void showTaskOptions(std::shared_ptr<Task> task);
    void navigateToStudySessionScreen(std::shared_ptr<Task> task);
    void openStatistics();

    void loadTasksFromLocal();
    void saveTasksToLocal();
    std::optional<QString> loadUserSpecialtyFromLocal() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Save button of the add and edit dialogs: false (dialog stays) when the
    // date cannot be read.
    bool saveNewTask(TaskForm* form);
    bool saveEditedTask(TaskForm* form, const std::shared_ptr<Task>& task);
    void pushTaskDialog(const QString& title, TaskForm* form, std::function<bool(TaskForm*)> save);
    void refreshDay();   // productivity and cards of the selected day

    std::shared_ptr<TaskStore> m_store = std::make_shared<TaskStore>();
    QDate m_selectedDay;
    double m_productivity = 0;
    QString m_stream;
    bool m_askedForStream = false;
    WeekCalendar* m_calendar = nullptr;
    QLabel* m_productivityLabel = nullptr;
    QVBoxLayout* m_cardList = nullptr;
};
