#pragma once
// What a signed-in user sees at the root: the wide shell (WebScreenLayout) when
// the width its parent gives is over 600 logical pixels, the narrow shell
// (MobileScreenLayout) otherwise. Crossing the threshold replaces one shell by a
// new one of the other kind, which runs its start steps again and opens at page
// 0. When created, it has the user notifier reload the signed-in user, without
// waiting for it.
#include <QPointer>
#include <QWidget>

class HomeShell;

class ResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThreshold = 600;

    explicit ResponsiveLayout(QWidget* parent = nullptr);

    // The shell shown, nullptr before the first layout.
    HomeShell* shell() const;
    bool showsWideShell() const { return m_wide; }

Q_SIGNALS:
    void shellChanged(HomeShell* shell);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showShell(bool wide);

    QPointer<HomeShell> m_shell;
    bool m_wide = false;
};
