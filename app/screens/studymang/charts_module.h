#pragma once
// What the study charts need of Qt Charts. It lives in a module of its own
// (libvelnor_charts, app/modules/charts) that is loaded when the first chart
// is shown.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// A pie chart without legend whose widget is widget(); it goes with its widget.
class PieChartView {
public:
    struct Slice {
        QString label;       // as drawn, "<br>" between its lines
        double value = 0;
        bool labelVisible = true;
        bool labelOutside = false;   // on a leader line outside the pie
        QColor labelColor;
    };
    struct Style {
        QColor title;
        QColor background;
    };

    virtual ~PieChartView() = default;
    virtual QWidget* widget() = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;
    // Replaces the slices; `pieSize` is the pie's share of the chart's area.
    virtual void setSlices(const QList<Slice>& slices, double pieSize) = 0;
    virtual QStringList sliceLabels() const = 0;
};

class ChartsModule {
public:
    static constexpr const char* kName = "velnor_charts";
    static constexpr const char* kEntry = "velnorChartsModule";

    // The module, loaded at the first call; nullptr with *error set when it
    // cannot be loaded.
    static ChartsModule* instance(QString* error = nullptr);

    virtual ~ChartsModule() = default;
    virtual PieChartView* createPieChart(const QString& title, const PieChartView::Style& style, QWidget* parent) = 0;
};
