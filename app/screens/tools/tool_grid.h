#pragma once
// A grid of equal cells, as many columns as fit cells at most 230 pixels
// wide, each cell 150 pixels high. It grows to show all its cells and does not
// scroll by itself.
#include <QWidget>

class ToolGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCellWidth = 230;
    static constexpr int kCellHeight = 150;

    explicit ToolGrid(QWidget* parent = nullptr);
    void addCell(QWidget* cell);
    int columnsFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QList<QWidget*> m_cells;
};
