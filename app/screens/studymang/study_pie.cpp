/*
 * Sums study time per key into labelled entries and draws them as a pie once the charts module is
 * there. The widget keeps its title and entries itself, so both can be set before the pie exists:
 * showChart creates it with the stored title and applyEntries hands over the stored entries. If
 * the module is already loaded the constructor calls showChart directly; otherwise the loadChart
 * coroutine does so later. After a failed load m_pie stays null, and the code using it checks for
 * that.
 */
#include "screens/studymang/study_pie.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/studymang/charts_module.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/theme.h"
#include "utils/bidi_text.h"
#include "utils/on_demand.h"

#include <QLabel>
#include <QVBoxLayout>

namespace studytools {

QList<PieEntry> groupStudyTime(const TaskList& tasks, const std::function<QString(const Task&)>& keyOf)
{
    QList<PieEntry> entries;
    qint64 total = 0;
    for (const auto& task : tasks) {
        const QString key = keyOf(*task);
        // A linear search over a list, not a map, keeps the entries in order of first appearance.
        auto it = std::find_if(entries.begin(), entries.end(), [&](const PieEntry& e) { return e.key == key; });
        if (it == entries.end()) {
            entries.append(PieEntry{key, 0, {}});
            it = entries.end() - 1;
        }
        it->seconds += task->accumulatedStudyTime;
        total += task->accumulatedStudyTime;
    }
    // No study time: no share to give, so no slices.
    if (total <= 0)
        return {};
    // Labels need the final total, hence a second pass: 5400 s and 1800 s give 75.00% and 25.00%.
    // Each share is rounded on its own, so three equal ones read 33.33% and add up to 99.99%.
    for (PieEntry& e : entries)
        e.label = e.key + QStringLiteral("<br>") + QString::number(double(e.seconds) / double(total) * 100.0, 'f', 2)
            + QLatin1Char('%');
    return entries;
}

} // namespace studytools

ChartsModule* ChartsModule::instance(QString* error)
{
    return on_demand::load<ChartsModule>(QString::fromLatin1(kName), kEntry, error);
}

StudyPieChart::StudyPieChart(QString title, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_area(new QWidget(this))
    , m_empty(new QLabel(emptyText(), this))
{
    setObjectName(QStringLiteral("studyPieChart"));
    const toolkit::Theme& t = toolkit::theme();
    auto* area = new QVBoxLayout(m_area);
    area->setContentsMargins(0, 0, 0, 0);
    m_area->setMinimumHeight(60);

    m_empty->setObjectName(QStringLiteral("pieEmptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1; padding: 8px;").arg(t.bodyMedium.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_area);
    column->addWidget(m_empty);
    if (nimbel::Modules::isLoaded(QString::fromLatin1(ChartsModule::kName))) {
        showChart();
    } else {
        m_waiting = new toolkit::CircularProgressIndicator;
        area->addWidget(m_waiting, 0, Qt::AlignCenter);
        velnor::spawn(loadChart(QPointer<StudyPieChart>(this)), QStringLiteral("Error"));
    }
    // Starts with the empty message and the small height until the caller gives entries.
    setEntries({});
}

// Takes a QPointer by value because the widget may be destroyed while the coroutine is suspended;
// the pointer then reads null, and nothing is touched after the wait.
QCoro::Task<> StudyPieChart::loadChart(QPointer<StudyPieChart> self)
{
    co_await on_demand::untilDrawn(QPointer<QWidget>(self.data()), QString::fromLatin1(ChartsModule::kName));
    if (self && !self->m_pie)
        self->showChart();
}

void StudyPieChart::showChart()
{
    QString error;
    ChartsModule* charts = ChartsModule::instance(&error);
    // The indicator goes whether loading worked or not, before either outcome is put in its place.
    if (m_waiting) {
        m_waiting->deleteLater();
        m_waiting = nullptr;
    }
    if (!charts) {
        velnor::logLine(QStringLiteral("Error: the charts cannot be loaded: ") + error);
        m_failed = true;
        auto* text = new QLabel(failureText());
        text->setObjectName(QStringLiteral("failureText"));
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        m_area->layout()->addWidget(text);
        return;
    }
    const toolkit::Theme& t = toolkit::theme();
    m_pie = charts->createPieChart(m_title, PieChartView::Style{t.bodyLarge, t.surface}, m_area);
    m_area->layout()->addWidget(m_pie->widget());
    // Entries set while the module was loading are drawn now.
    applyEntries();
}

QString StudyPieChart::emptyText()
{
    return QStringLiteral("لا يوجد وقت دراسة مسجل في هذه الفترة");
}

QString StudyPieChart::failureText()
{
    return QStringLiteral("Failed to load chart");
}

void StudyPieChart::setTitle(const QString& title)
{
    // Kept even without a pie, since showChart passes m_title on when it creates one.
    m_title = title;
    if (m_pie)
        m_pie->setTitle(title);
}

QString StudyPieChart::title() const
{
    return m_title;
}

void StudyPieChart::setEntries(const QList<studytools::PieEntry>& entries)
{
    m_entries = entries;
    applyEntries();
}

void StudyPieChart::applyEntries()
{
    // The message and the height follow the entries even while there is no pie to fill.
    m_empty->setVisible(m_entries.isEmpty());
    m_area->setMinimumHeight(m_entries.isEmpty() ? 60 : 340);
    if (!m_pie)
        return;
    qint64 total = 0;
    for (const studytools::PieEntry& e : m_entries)
        total += e.seconds;
    bool anyOutside = false;
    QList<PieChartView::Slice> slices;
    for (const studytools::PieEntry& e : m_entries) {
        // The share after the line break is a number in Arabic text: it keeps
        // its own left-to-right order ("3.00%", not "%3.00").
        const qsizetype cut = e.label.lastIndexOf(QStringLiteral("<br>"));
        // The 4 is the length of "<br>". Searching from the end finds the break before the share
        // even if the key itself contains one.
        const QString shown = cut < 0 ? e.label : e.label.left(cut + 4) + bidi::isolateNumber(e.label.mid(cut + 4));
        // A slice too thin for its two-line label has it outside, on a leader line.
        const bool outside = total > 0 && double(e.seconds) / double(total) < kInsideLabelShare;
        // An entry of zero seconds falls below the limit too, but must not shrink the pie.
        anyOutside = anyOutside || (outside && e.seconds > 0);
        slices.append({shown, double(e.seconds), e.seconds > 0, outside,
                       outside ? toolkit::theme().bodyLarge : QColor(Qt::white)});
    }
    // Outside labels need room around the pie.
    m_pie->setSlices(slices, anyOutside ? 0.6 : 0.85);
    m_pie->widget()->setMinimumHeight(m_entries.isEmpty() ? 60 : 340);
}

QStringList StudyPieChart::sliceLabels() const
{
    QStringList labels;
    // Gives an empty list while there is no pie, even if entries are set.
    if (m_pie)
        for (const QString& label : m_pie->sliceLabels())
            labels.append(bidi::withoutIsolates(label));
    return labels;
}

bool StudyPieChart::showsEmptyMessage() const
{
    // Asks isHidden, not isVisible, because isVisible is also false while a parent is not on
    // screen.
    return !m_empty->isHidden();
}
