#pragma once
// An indeterminate circular progress indicator: an arc in the theme's primary
// colour (or a given colour) turning while the widget is shown.
#include <QColor>
#include <QTimer>
#include <QWidget>

namespace toolkit {

class CircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressIndicator(QWidget* parent = nullptr, int diameter = 36);

    // A fixed colour instead of the theme's primary colour (for example on a coloured button).
    void setColor(const QColor& color);
    bool isSpinning() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QColor m_color;
    QTimer m_timer;
};

// A widget filling its area with one progress indicator in the middle.
QWidget* makeCentredProgressIndicator(QWidget* parent = nullptr);

} // namespace toolkit
