// The study charts' Qt Charts side (see screens/studymang/charts_module.h).
#include "screens/studymang/charts_module.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>

namespace {

// Widget and chart interface are one object, so widget() returns this, and when a Qt parent
// deletes the widget, the PieChartView pointer dies with it.
class QtPieChart final : public QChartView, public PieChartView {
public:
    // The view takes ownership of the new chart, and the chart owns the series, so no destructor
    // is needed.
    QtPieChart(const QString& title, const Style& style, QWidget* parent)
        : QChartView(new QChart, parent)
    {
        QChart* c = chart();
        c->setTitle(title);
        QFont tf = c->titleFont();
        tf.setPixelSize(17);
        tf.setBold(true);
        c->setTitleFont(tf);
        c->setTitleBrush(style.title);
        c->setBackgroundBrush(style.background);
        c->setBackgroundRoundness(12);
        c->legend()->hide();
        c->setAnimationOptions(QChart::NoAnimation);
        m_series = new QPieSeries(c);
        // Holds only until the first setSlices(), which sets its own size. The value is a fraction
        // of the plot area, from 0 to 1.
        m_series->setPieSize(0.85);
        c->addSeries(m_series);
        setRenderHint(QPainter::Antialiasing);
        setStyleSheet(QStringLiteral("background: transparent;"));
    }

    QWidget* widget() override { return this; }
    void setTitle(const QString& title) override { chart()->setTitle(title); }
    QString title() const override { return chart()->title(); }

    void setSlices(const QList<Slice>& slices, double pieSize) override
    {
        // Deletes the old slices, so slice pointers must not be kept across calls. The series
        // itself stays in the chart.
        m_series->clear();
        for (const Slice& s : slices) {
            QPieSlice* slice = m_series->append(s.label, s.value);
            slice->setLabelVisible(s.labelVisible);
            slice->setLabelPosition(s.labelOutside ? QPieSlice::LabelOutside : QPieSlice::LabelInsideHorizontal);
            // Matters only for labels placed outside, whose arm is 0.12 of the pie's radius.
            slice->setLabelArmLengthFactor(0.12);
            slice->setLabelColor(s.labelColor);
            QFont f = slice->labelFont();
            f.setPixelSize(13);
            f.setBold(true);
            slice->setLabelFont(f);
        }
        m_series->setPieSize(pieSize);
    }

    QStringList sliceLabels() const override
    {
        QStringList labels;
        for (QPieSlice* slice : m_series->slices())
            labels.append(slice->label());
        return labels;
    }

private:
    QPieSeries* m_series;
};

class QtChartsModule final : public ChartsModule {
public:
    PieChartView* createPieChart(const QString& title, const PieChartView::Style& style, QWidget* parent) override
    {
        return new QtPieChart(title, style, parent);
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name. The module is
// created on the first call and shared by later ones; callers must not delete it.
extern "C" Q_DECL_EXPORT ChartsModule* velnorChartsModule()
{
    static QtChartsModule module;
    return &module;
}
