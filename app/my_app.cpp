#include "my_app.h"

#include "cloud/app.h"
#include "common/spawn.h"
#include "main.h"
#include "responsive/responsive_layout.h"
#include "screens/login_screen.h"
#include "screens/startup_failure_page.h"
#include "toolkit/theme.h"
#include "toolkit/progress_indicator.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

MyApp::MyApp(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("myApp"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    toolkit::usePageBackground(this);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    try {
        m_auth = cloud::auth();
        connect(m_auth.get(), &cloud::Auth::authStateChanged, this, &MyApp::followSignInState);
    } catch (const std::exception&) {
        m_failure = velnor::currentExceptionText();
    }
    setHome(toolkit::makeCentredProgressIndicator(), Home::Waiting);
    // Like every later state, the first one arrives on a later turn of the event loop.
    QMetaObject::invokeMethod(this, &MyApp::followSignInState, Qt::QueuedConnection);
}

bool MyApp::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        if (parentWidget())
            m_placed = true;
        else if (m_placed)
            m_removed = true;
    }
    return QWidget::event(event);
}

void MyApp::followSignInState()
{
    // Once a login has replaced every route, this view is on its way out; a
    // late state change must not build a second shell in it.
    if (m_removed)
        return;
    if (!m_auth) {
        setHome(makeCentredText(m_failure), Home::Error);
        return;
    }
    // A sign-in on the login page prepares the account and then replaces every
    // route with the shell itself; a shell built here meanwhile would come
    // before the preparation.
    if (auto* login = qobject_cast<LoginScreen*>(m_home.data()); login && login->isLoading() && m_auth->currentUser())
        return;
    if (m_auth->currentUser())
        setHome(new ResponsiveLayout(), Home::SignedIn);
    else
        setHome(new LoginScreen(phoneLanguage()), Home::SignedOut);
}

void MyApp::setHome(QWidget* home, Home kind)
{
    if (m_home) {
        m_layout->removeWidget(m_home);
        m_home->hide();
        m_home->deleteLater();
    }
    m_home = home;
    m_kind = kind;
    home->setParent(this);
    m_layout->addWidget(home);
    home->show();
}
