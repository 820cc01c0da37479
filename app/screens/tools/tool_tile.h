#pragma once
// A tool button of the tools grid: its icon above its title. A title wider
// than the tile is broken between words onto further lines, so it is always
// shown whole; a single word wider than the tile is elided.
#include <QToolButton>

class ToolTile : public QToolButton {
    Q_OBJECT
public:
    explicit ToolTile(QWidget* parent = nullptr);

    // The title as drawn in a tile of the current size, lines separated by "\n".
    QString drawnText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
