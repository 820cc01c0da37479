#include "screens/tools/tool_tile.h"

#include <QFontMetrics>
#include <QStyleOptionToolButton>
#include <algorithm>
#include <QStylePainter>

namespace {

// Greedy line breaking of `text` between words into lines of at most `width` pixels.
QString wrapped(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    for (QString& l : lines)
        l = metrics.elidedText(l, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ToolTile::ToolTile(QWidget* parent)
    : QToolButton(parent)
{
}

QString ToolTile::drawnText() const
{
    // The room the tile's style leaves for the label: its width less the
    // padding of the tools page (10 pixels a side) and a little air.
    return wrapped(text(), fontMetrics(), std::max(1, width() - 2 * (10 + 4)));
}

void ToolTile::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = drawnText();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
