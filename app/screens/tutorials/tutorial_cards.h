#pragma once
// The course cards of the catalogue. Every card emits clicked() on a tap;
// the catalogue opens the course's details from it.
#include "models/tutorial.h"

#include <QWidget>

namespace toolkit {
class PageView;
}

// A plain clickable card with rounded corners.
class CourseCardBase : public QWidget {
    Q_OBJECT
public:
    explicit CourseCardBase(QWidget* parent = nullptr);
Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};

// A small icon of the Material Icons font (person 0xe7fd, book 0xe865, ...).
class QLabel;
QLabel* courseIcon(char16_t glyph, int size = 16);

// The rating row: the rating with one decimal, its stars and "(count)".
QWidget* makeRatingRow(double rating, qint64 numberOfRatings);
// The rating as the row writes it ("3.5", "0.0").
QString ratingText(double rating);

class TutorialCard : public CourseCardBase {
    Q_OBJECT
public:
    TutorialCard(QString photoUrl, QString name, double price, double discount, QString module, QString teacher,
                 QString description, double rating, qint64 numberOfRatings, QWidget* parent = nullptr);
};

// The tappable wrapper the catalogue lists: a TutorialCard of its course.
class TutorialCardWidget : public QWidget {
    Q_OBJECT
public:
    explicit TutorialCardWidget(Tutorial tutorial, QWidget* parent = nullptr);
    const Tutorial& tutorial() const { return m_tutorial; }
    TutorialCard* card() const { return m_card; }
Q_SIGNALS:
    void clicked(const Tutorial& tutorial);

private:
    Tutorial m_tutorial;
    TutorialCard* m_card;
};

// The large card of the excellence plan: a pager over all its pictures.
class TutorialSwipeCard : public CourseCardBase {
    Q_OBJECT
public:
    explicit TutorialSwipeCard(Tutorial tutorial, QWidget* parent = nullptr);
    const Tutorial& tutorial() const { return m_tutorial; }
    toolkit::PageView* pager() const { return m_pager; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Tutorial m_tutorial;
    toolkit::PageView* m_pager;
};
