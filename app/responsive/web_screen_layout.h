#pragma once
// The wide shell, the usual one on the desktop: the page list of the user's
// edition and category in a page view under an app bar whose icon buttons jump
// between the pages, and a side drawer with the information pages. When it is
// created it also reloads the signed-in user into the session values. It takes
// no part in push messaging.
#include "responsive/home_shell.h"

class QStackedLayout;
class QToolButton;
class WebDrawer;

namespace toolkit {
class AppBar;
}

class WebScreenLayout : public HomeShell {
    Q_OBJECT
public:
    explicit WebScreenLayout(QWidget* parent = nullptr);

    toolkit::AppBar* appBar() const { return m_appBar; }
    // The app bar's page buttons, left to right; each has the property "page".
    QList<QToolButton*> buttons() const { return m_buttons; }
    QToolButton* menuButton() const { return m_menu; }
    WebDrawer* drawer() const { return m_drawer; }

protected:
    void rebuild() override;
    void showContent(QWidget* content) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    void buildAppBar(const QString& category);
    void applyButtonMargins();

    toolkit::AppBar* m_appBar;
    QToolButton* m_menu;
    QList<QToolButton*> m_buttons;
    bool m_spacedButtons = false;
    QStackedLayout* m_stack;
    WebDrawer* m_drawer;
};
