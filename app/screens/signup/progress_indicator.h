#pragma once
// A turning arc, in the theme's accent colour unless told otherwise, shown
// while a page waits.
#include <QColor>
#include <QTimer>
#include <QWidget>

namespace signup {

class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ProgressIndicator(int diameter = 36, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    // Draws in `colour` instead of the accent colour (for example on an accent-filled button).
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QColor m_colour;   // invalid: the theme's accent colour
    QTimer m_timer;
};

} // namespace signup
