#pragma once
// The content of the tools page, a scrolling column: the advertising banner's
// slot, the exam countdown, the heading and the grid of the six tools.
#include <QScrollArea>

class QToolButton;
class BacTimer;

class StudyToolsList : public QScrollArea {
    Q_OBJECT
public:
    enum class Tool { Tasks, Resources, Average, Dates, Terms, Personalities };

    explicit StudyToolsList(QWidget* parent = nullptr);

    // The place of the advertising banner (zero high while no banner shows).
    QWidget* bannerSlot() const { return m_bannerSlot; }
    BacTimer* countdown() const { return m_countdown; }
    QToolButton* toolButton(Tool tool) const;

    // What a tool button's press does: opens the tool on top of the current page.
    void openTool(Tool tool);

private:
    void applyTheme();

    QWidget* m_bannerSlot = nullptr;
    BacTimer* m_countdown = nullptr;
    QList<QToolButton*> m_buttons;
};
