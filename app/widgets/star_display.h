#pragma once
// A rating as a row of five stars: each a grey star with an amber star drawn
// over it, cut to the part of the rating that falls on it (3.5 gives three
// full stars, a half star and an empty one).
#include <QList>
#include <QRectF>
#include <QWidget>

// The part of a star's box that the amber star keeps: from the left edge to
// `fraction` of the width, over the full height.
class StarClipper {
public:
    explicit StarClipper(double fraction);
    QRectF getClip(const QSizeF& size) const;
    double fraction() const { return m_fraction; }

private:
    double m_fraction;
};

// One star filled to `fraction` (0 to 1).
class StarWidget : public QWidget {
    Q_OBJECT
public:
    explicit StarWidget(double fraction, int size = 24, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    int m_size;
};

class StarDisplay : public QWidget {
    Q_OBJECT
public:
    explicit StarDisplay(double rating, QWidget* parent = nullptr);

    // The fill of the star at position `index` (0 to 4): rating − index, clamped to 0..1.
    static double fillOf(double rating, int index);
    QList<double> fills() const;

private:
    QList<StarWidget*> m_stars;
};
