/*
 * Filters a task list by a range of days and feeds the result to three pie charts: time per
 * subject, time per kind of study, and kinds of study within one chosen subject. A change of range
 * goes through onDateRangeChanged to filterTasks, which rebuilds m_tasksInRange and redraws; a
 * chosen subject goes through selectMaterial straight to redraw. The series getters read
 * m_tasksInRange, so it must be up to date before they run.
 */
#include "screens/studymang/statistics_page.h"

#include "screens/studymang/combo_style.h"
#include "screens/studymang/date_range_picker.h"
#include "screens/studymang/study_pie.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/combo_popup.h"
#include "toolkit/clock.h"
#include "toolkit/theme.h"

#include <QComboBox>
#include <QScrollArea>
#include <QVBoxLayout>

StatisticsPage::StatisticsPage(TaskList tasks, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_tasks(std::move(tasks))
    , m_range(getDefaultDateRange())
{
    setObjectName(QStringLiteral("StatisticsPage"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الاحصائيات"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(16);

    m_picker = new DateRangePicker(m_range.first, m_range.second, content);
    connect(m_picker, &DateRangePicker::selectionChanged, this, &StatisticsPage::onDateRangeChanged);
    column->addWidget(m_picker);

    m_materialChart = new StudyPieChart(QStringLiteral("نسبة دراسة كل مادة"), content);
    column->addWidget(m_materialChart);
    m_studyTypeChart = new StudyPieChart(QStringLiteral("نسبة دراسة لكل نوع جلسة"), content);
    column->addWidget(m_studyTypeChart);

    m_materialBox = new QComboBox(content);
    toolkit::followDirectionInPopup(m_materialBox);
    m_materialBox->setObjectName(QStringLiteral("materialBox"));
    m_materialBox->setPlaceholderText(QStringLiteral("اختار مادة لعرض لحصائياتها"));
    studytools::styleComboBox(m_materialBox);
    // Subjects come from the whole task list, not from the range, so one can be chosen that has no
    // time in the range; its chart then shows the empty message.
    QStringList subjects;
    for (const auto& task : m_tasks)
        if (!subjects.contains(task->material))
            subjects.append(task->material);
    m_materialBox->addItems(subjects);
    // Index -1 means no choice, which lets the placeholder text show.
    m_materialBox->setCurrentIndex(-1);
    // activated fires on a user's choice only, so the setCurrentIndex call in selectMaterial does
    // not lead back here.
    connect(m_materialBox, &QComboBox::activated, this,
            [this](int index) { selectMaterial(m_materialBox->itemText(index)); });
    column->addWidget(m_materialBox);

    m_materialStudyTypeChart = new StudyPieChart(QString(), content);
    m_materialStudyTypeChart->hide();
    column->addWidget(m_materialStudyTypeChart);
    column->addStretch();

    setBody(toolkit::makePlainScrollArea(content));

    // Comes last because it ends in redraw, which uses all three charts.
    filterTasks();
}

std::pair<QDate, QDate> StatisticsPage::getDefaultDateRange()
{
    const QDate today = toolkit::now().date();
    const QDate first(today.year(), today.month(), 1);
    // Going one month on and one day back finds the month's length: 1 February 2024 becomes 1
    // March, then 29 February.
    return {first, first.addMonths(1).addDays(-1)};
}

void StatisticsPage::filterTasks()
{
    m_tasksInRange.clear();
    for (const auto& task : m_tasks) {
        const QDate day = task->date.date();
        // Both end days count, whatever the task's time of day.
        if (day >= m_range.first && day <= m_range.second)
            m_tasksInRange.append(task);
    }
    redraw();
}

void StatisticsPage::onDateRangeChanged(QDate first, std::optional<QDate> last)
{
    // After the first tap of a new range there is no last day yet, so the charts keep the former
    // range until the second tap.
    if (!first.isValid() || !last || !last->isValid())
        return;
    m_range = {first, *last};
    filterTasks();
}

void StatisticsPage::selectMaterial(const QString& subject)
{
    m_selectedMaterial = subject;
    // Brings the box in line when the call did not come from it. A subject missing from the box
    // leaves the box as it was but is still selected.
    const int index = m_materialBox->findText(subject);
    if (index >= 0 && m_materialBox->currentIndex() != index)
        m_materialBox->setCurrentIndex(index);
    redraw();
}

QList<studytools::PieEntry> StatisticsPage::getMaterialPieSeries() const
{
    return studytools::groupStudyTime(m_tasksInRange, [](const Task& t) { return t.material; });
}

QList<studytools::PieEntry> StatisticsPage::getStudyTypePieSeries() const
{
    return studytools::groupStudyTime(m_tasksInRange, [](const Task& t) { return t.studyType; });
}

QList<studytools::PieEntry> StatisticsPage::getMaterialStudyTypePieSeries() const
{
    if (!m_selectedMaterial)
        return {};
    TaskList ofSubject;
    for (const auto& task : m_tasksInRange)
        if (task->material == *m_selectedMaterial)
            ofSubject.append(task);
    return studytools::groupStudyTime(ofSubject, [](const Task& t) { return t.studyType; });
}

void StatisticsPage::redraw()
{
    m_materialChart->setEntries(getMaterialPieSeries());
    m_studyTypeChart->setEntries(getStudyTypePieSeries());
    // The third chart stays hidden until a subject is selected; after that it is refreshed on each
    // redraw.
    if (m_selectedMaterial) {
        m_materialStudyTypeChart->setTitle(*m_selectedMaterial + QStringLiteral("  نسبة دراسة لكل نوع جلسة لمادة "));
        m_materialStudyTypeChart->setEntries(getMaterialStudyTypePieSeries());
        m_materialStudyTypeChart->show();
    }
}
