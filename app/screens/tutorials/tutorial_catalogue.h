#pragma once
// What the two catalogue pages share: the courses a student may still buy,
// in three sections by plan, and the page's body that shows them (cards one
// under another in the narrow layout, grids in the wide one).
#include "models/tutorial.h"
#include "resources/tutorial_service.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace catalogue {

// Leaves out the courses `uid` is a member of and those of no known plan, and
// orders the rest excellence, priority, normal, each section shuffled anew.
QList<Tutorial> arrange(const QList<Tutorial>& courses, const QString& uid);
// Columns of a grid `width` wide for cells of at least `cellWidth`: at least 1.
int gridColumns(int width, int cellWidth);

} // namespace catalogue

// A grid of cards that does not scroll by itself: cells three quarters as
// wide as high (higher when a card needs more at that width), 10 px apart,
// as many columns as cells of `cellWidth` fit.
class CourseGrid : public QWidget {
    Q_OBJECT
public:
    explicit CourseGrid(int cellWidth, QWidget* parent = nullptr);
    // Tiles at most `maxWidth` wide and `height` high, `spacing` apart.
    static CourseGrid* withMaxExtent(int maxWidth, int height, int spacing, QWidget* parent = nullptr);
    void addCard(QWidget* card);
    int columns() const { return columnsFor(width()); }
    int columnsFor(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF cellSize(int width) const;
    int m_cellWidth;
    int m_spacing = 10;
    int m_fixedHeight = 0; // 0: three quarters as wide as high; else tiles of at most m_cellWidth
    QList<QWidget*> m_cards;
};

class CatalogueBody : public QWidget {
    Q_OBJECT
public:
    explicit CatalogueBody(bool wide, std::shared_ptr<cloud::Firestore> store = {}, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    QList<Tutorial> tutorials() const { return m_tutorials; }
    QPushButton* myCoursesButton() const { return m_mine; }
    QPushButton* walletButton() const { return m_wallet; }
    QLabel* errorLabel() const { return m_error; }
    // The section headings shown, in order.
    QStringList headings() const;
    QList<CourseGrid*> grids() const;

Q_SIGNALS:
    void loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> refreshTutorials();
    void showTutorials();
    void openDetails(const Tutorial& tutorial);
    QWidget* section(const QString& heading);

    bool m_wide;
    TutorialService m_service;
    bool m_loaded = false;
    QList<Tutorial> m_tutorials;
    QPushButton* m_mine = nullptr;
    QPushButton* m_wallet = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_area = nullptr;
    QVBoxLayout* m_areaLayout = nullptr;
    QList<QWidget*> m_swipeCards;
};
