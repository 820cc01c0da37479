#pragma once
// Study time grouped into the slices of a pie chart, and the chart widget.
#include "services/task_store.h"

#include <QWidget>
#include <functional>

class QChart;
class QChartView;
class QLabel;

namespace studytools {

struct PieEntry {
    QString key;
    qint64 seconds = 0;
    QString label;   // key, a line break ("<br>") and the share with two decimals and "%"
};

// Adds each task's study time to its key's entry; entries in order of first
// appearance. Empty when the tasks have no study time at all.
QList<PieEntry> groupStudyTime(const TaskList& tasks, const std::function<QString(const Task&)>& keyOf);

} // namespace studytools

// A titled pie chart without legend; with no entries it shows a short message
// in place of the pie.
class StudyPieChart : public QWidget {
    Q_OBJECT
public:
    explicit StudyPieChart(QString title, QWidget* parent = nullptr);
    void setEntries(const QList<studytools::PieEntry>& entries);
    void setTitle(const QString& title);

    QString title() const;
    // The slices' labels as they read (without the marks that keep numbers in order).
    QStringList sliceLabels() const;
    bool showsEmptyMessage() const;
    static QString emptyText();
    // Slices with a smaller share of the total label themselves outside the pie.
    static constexpr double kInsideLabelShare = 0.12;

private:
    QChart* m_chart;
    QChartView* m_view;
    QLabel* m_empty;
};
