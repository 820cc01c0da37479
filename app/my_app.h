#pragma once
// The root view: follows the sign-in state of the cloud project's accounts for
// the whole run and shows, by the latest state, the signed-in shell
// (ResponsiveLayout), the login page, a centred progress indicator before the
// first state arrives, or the failure's text when the state cannot be read.
// The home is built anew at every sign-in state change. The theme follows the
// ThemeProvider above it; the locale of the frame is English (United States),
// and Arabic pages set their own right-to-left direction.
#include "cloud/auth/auth.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

class MyApp : public QWidget {
    Q_OBJECT
public:
    enum class Home { Waiting, SignedIn, SignedOut, Error };

    explicit MyApp(QWidget* parent = nullptr);

    Home homeKind() const { return m_kind; }
    QWidget* home() const { return m_home; }

protected:
    bool event(QEvent* event) override;

private:
    void followSignInState();
    void setHome(QWidget* home, Home kind);

    QVBoxLayout* m_layout;
    std::shared_ptr<cloud::Auth> m_auth;
    QString m_failure;
    QPointer<QWidget> m_home;
    Home m_kind = Home::Waiting;
    bool m_placed = false;    // was held by a parent (a route of the navigator)
    bool m_removed = false;   // its route was removed: the state is no longer followed
};
