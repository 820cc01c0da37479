/*
 * Picks the shell from the width in each resize event: the first event creates a shell, and later
 * ones only resize it unless the threshold is crossed.
 */
#include "responsive/responsive_layout.h"

#include "common/log.h"
#include "common/spawn.h"
#include "providers/user_provider.h"
#include "responsive/mobile_screen_layout.h"
#include "responsive/web_screen_layout.h"

#include <QResizeEvent>

namespace {

QCoro::Task<> reloadUser(QPointer<UserProvider> provider)
{
    // Nobody awaits this coroutine, so a failure is logged and ends here.
    try {
        co_await provider->refreshUser();
    } catch (const std::exception&) {
        velnor::logLine(velnor::currentExceptionText());
    }
}

} // namespace

ResponsiveLayout::ResponsiveLayout(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ResponsiveLayout"));
    // The width decides the shell, so the shell's own minimum must not hold
    // the switch above the threshold: the shell always gets the width given.
    setMinimumSize(1, 1);
    if (UserProvider* provider = UserProvider::current())
        velnor::spawn(reloadUser(QPointer<UserProvider>(provider)));
}

void ResponsiveLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 600 is still narrow; 601 is wide.
    const bool wide = event->size().width() > kThreshold;
    // m_wide starts as false, so without the null check a narrow first size would create no shell.
    if (!m_shell || wide != m_wide)
        showShell(wide);
    m_shell->setGeometry(rect());
}

void ResponsiveLayout::showShell(bool wide)
{
    if (m_shell) {
        // Hiding takes effect at once, while deletion waits for the event loop.
        // MobileScreenLayout::start() checks for the hidden state and then starts nothing.
        m_shell->hide();
        m_shell->deleteLater();
    }
    m_wide = wide;
    m_shell = wide ? static_cast<HomeShell*>(new WebScreenLayout(this)) : new MobileScreenLayout(this);
    m_shell->setGeometry(rect());
    m_shell->show();
    Q_EMIT shellChanged(m_shell);
}

HomeShell* ResponsiveLayout::shell() const
{
    return m_shell;
}
