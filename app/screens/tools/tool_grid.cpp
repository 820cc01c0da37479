/*
 * Lays out cells by hand in equal columns whose number follows from the width. The height is
 * derived from the same column count, so a surrounding layout can reserve room for all rows.
 */
#include "screens/tools/tool_grid.h"

ToolGrid::ToolGrid(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ToolGrid::addCell(QWidget* cell)
{
    cell->setParent(this);
    m_cells.append(cell);
    updateGeometry();
    place();
}

int ToolGrid::columnsFor(int width) const
{
    // Rounds up so that no cell exceeds the maximum: 500 pixels give 729 / 230 = 3 columns of
    // about 167.
    return std::max(1, (width + kMaxCellWidth - 1) / kMaxCellWidth);
}

int ToolGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const int rows = (int(m_cells.size()) + columns - 1) / columns;
    return rows * kCellHeight;
}

QSize ToolGrid::sizeHint() const
{
    return {2 * kMaxCellWidth, heightForWidth(2 * kMaxCellWidth)};
}

void ToolGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ToolGrid::place()
{
    const int columns = columnsFor(width());
    const double cellWidth = double(width()) / columns;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_cells.size(); ++i) {
        const int row = i / columns;
        int column = i % columns;
        if (rtl)
            column = columns - 1 - column;
        const int x = int(column * cellWidth);
        // Subtracting rounded edges leaves no gaps: at 500 pixels the first edges are 166 and 333,
        // so the widths are 166 and 167.
        const int nextX = int((column + 1) * cellWidth);
        m_cells[i]->setGeometry(x, row * kCellHeight, nextX - x, kCellHeight);
    }
}
