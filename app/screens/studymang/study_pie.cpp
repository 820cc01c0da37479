#include "screens/studymang/study_pie.h"

#include "toolkit/theme.h"
#include "utils/bidi_text.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace studytools {

QList<PieEntry> groupStudyTime(const TaskList& tasks, const std::function<QString(const Task&)>& keyOf)
{
    QList<PieEntry> entries;
    qint64 total = 0;
    for (const auto& task : tasks) {
        const QString key = keyOf(*task);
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
    for (PieEntry& e : entries)
        e.label = e.key + QStringLiteral("<br>") + QString::number(double(e.seconds) / double(total) * 100.0, 'f', 2)
            + QLatin1Char('%');
    return entries;
}

} // namespace studytools

StudyPieChart::StudyPieChart(QString title, QWidget* parent)
    : QWidget(parent)
    , m_chart(new QChart)
    , m_view(new QChartView(m_chart, this))
    , m_empty(new QLabel(emptyText(), this))
{
    setObjectName(QStringLiteral("studyPieChart"));
    const toolkit::Theme& t = toolkit::theme();
    m_chart->setTitle(title);
    QFont tf = m_chart->titleFont();
    tf.setPixelSize(17);
    tf.setBold(true);
    m_chart->setTitleFont(tf);
    m_chart->setTitleBrush(t.bodyLarge);
    m_chart->setBackgroundBrush(t.surface);
    m_chart->setBackgroundRoundness(12);
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    auto* series = new QPieSeries(m_chart);
    series->setPieSize(0.85);
    m_chart->addSeries(series);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(340);
    m_view->setStyleSheet(QStringLiteral("background: transparent;"));

    m_empty->setObjectName(QStringLiteral("pieEmptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1; padding: 8px;").arg(t.bodyMedium.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_view);
    column->addWidget(m_empty);
    setEntries({});
}

QString StudyPieChart::emptyText()
{
    return QStringLiteral("لا يوجد وقت دراسة مسجل في هذه الفترة");
}

void StudyPieChart::setTitle(const QString& title)
{
    m_chart->setTitle(title);
}

QString StudyPieChart::title() const
{
    return m_chart->title();
}

void StudyPieChart::setEntries(const QList<studytools::PieEntry>& entries)
{
    auto* series = qobject_cast<QPieSeries*>(m_chart->series().value(0));
    series->clear();
    qint64 total = 0;
    for (const studytools::PieEntry& e : entries)
        total += e.seconds;
    bool anyOutside = false;
    for (const studytools::PieEntry& e : entries) {
        // The share after the line break is a number in Arabic text: it keeps
        // its own left-to-right order ("3.00%", not "%3.00").
        const qsizetype cut = e.label.lastIndexOf(QStringLiteral("<br>"));
        const QString shown = cut < 0 ? e.label : e.label.left(cut + 4) + bidi::isolateNumber(e.label.mid(cut + 4));
        auto* slice = series->append(shown, double(e.seconds));
        slice->setLabelVisible(e.seconds > 0);
        // A slice too thin for its two-line label has it outside, on a leader line.
        const bool outside = total > 0 && double(e.seconds) / double(total) < kInsideLabelShare;
        anyOutside = anyOutside || (outside && e.seconds > 0);
        slice->setLabelPosition(outside ? QPieSlice::LabelOutside : QPieSlice::LabelInsideHorizontal);
        slice->setLabelArmLengthFactor(0.12);
        slice->setLabelColor(outside ? toolkit::theme().bodyLarge : QColor(Qt::white));
        QFont f = slice->labelFont();
        f.setPixelSize(13);
        f.setBold(true);
        slice->setLabelFont(f);
    }
    // Outside labels need room around the pie.
    series->setPieSize(anyOutside ? 0.6 : 0.85);
    m_empty->setVisible(entries.isEmpty());
    m_view->setMinimumHeight(entries.isEmpty() ? 60 : 340);
}

QStringList StudyPieChart::sliceLabels() const
{
    QStringList labels;
    if (auto* series = qobject_cast<QPieSeries*>(m_chart->series().value(0)))
        for (QPieSlice* slice : series->slices())
            labels.append(bidi::withoutIsolates(slice->label()));
    return labels;
}

bool StudyPieChart::showsEmptyMessage() const
{
    return !m_empty->isHidden();
}
