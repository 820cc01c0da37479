#pragma once
// The narrow shell: the page list of the user's edition and category in a page
// view with a tab bar of icons at the bottom. It is the shell that asks for push
// permission and stores the device token in users/{uid}.token (on the desktop
// edition the token request fails and nothing is stored), and it keeps the
// province it read in the session (Session::shellWilaya).
#include "responsive/home_shell.h"

class QStackedLayout;
class QToolButton;

class MobileScreenLayout : public HomeShell {
    Q_OBJECT
public:
    explicit MobileScreenLayout(QWidget* parent = nullptr);

    // The page that drives the highlighted tab.
    int page() const { return m_page; }
    // The tab buttons, left to right; each has the property "page".
    QList<QToolButton*> tabs() const { return m_tabs; }

    static QCoro::Task<> saveToken(QString token);

protected:
    void provinceRead(const std::optional<QString>& wilaya) override;
    void rebuild() override;
    void showContent(QWidget* content) override;
    void onPageChanged(int index) override;

private:
    void start();
    void requestPermission();
    void getToken();
    void initInfo();
    void paintTabs();
    QWidget* buildPages(const PageList& pages, const QList<QPair<int, int>>& tabs);

    QStackedLayout* m_stack;
    QList<QToolButton*> m_tabs;
    int m_page = 0;
};
