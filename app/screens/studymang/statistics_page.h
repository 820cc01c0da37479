#pragma once
// How the recorded study time spreads over subjects and kinds of study within
// a range of days (the current month at first). Reads the planner's tasks and
// stores nothing.
#include "services/task_store.h"
#include "toolkit/scaffold.h"

#include <QDate>
#include <optional>

class DateRangePicker;
class QComboBox;
class StudyPieChart;

namespace studytools {
struct PieEntry;
}

class StatisticsPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit StatisticsPage(TaskList tasks, QWidget* parent = nullptr);

    // The first and last day of the current month.
    static std::pair<QDate, QDate> getDefaultDateRange();

    std::pair<QDate, QDate> range() const { return m_range; }
    const TaskList& tasksInRange() const { return m_tasksInRange; }
    std::optional<QString> selectedMaterial() const { return m_selectedMaterial; }

    void filterTasks();
    void onDateRangeChanged(QDate first, std::optional<QDate> last);
    void selectMaterial(const QString& subject);

    QList<studytools::PieEntry> getMaterialPieSeries() const;
    QList<studytools::PieEntry> getStudyTypePieSeries() const;
    QList<studytools::PieEntry> getMaterialStudyTypePieSeries() const;

    DateRangePicker* picker() const { return m_picker; }
    QComboBox* materialBox() const { return m_materialBox; }
    StudyPieChart* materialChart() const { return m_materialChart; }
    StudyPieChart* studyTypeChart() const { return m_studyTypeChart; }
    StudyPieChart* materialStudyTypeChart() const { return m_materialStudyTypeChart; }

private:
    void redraw();

    TaskList m_tasks;
    std::pair<QDate, QDate> m_range;
    TaskList m_tasksInRange;
    std::optional<QString> m_selectedMaterial;
    DateRangePicker* m_picker = nullptr;
    QComboBox* m_materialBox = nullptr;
    StudyPieChart* m_materialChart = nullptr;
    StudyPieChart* m_studyTypeChart = nullptr;
    StudyPieChart* m_materialStudyTypeChart = nullptr;
};
