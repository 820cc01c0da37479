/*
 * Turns the stored dark or light choice into the toolkit's installed theme: the constructor starts
 * the read, the read emits changed, and followThemeProvider reinstalls the theme on that signal.
 */
#include "providers/theme_provider.h"

#include "common/spawn.h"
#include "toolkit/preferences.h"
#include "utils/app_themes.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <chrono>

ThemeProvider::ThemeProvider(QObject* parent)
    : QObject(parent)
{
    velnor::spawn(_loadThemePreference(), QStringLiteral("Error loading theme preference"));
}

const toolkit::Theme& ThemeProvider::theme() const
{
    return m_themeMode == ThemeMode::Dark ? AppThemes::darkTheme() : AppThemes::lightTheme();
}

QCoro::Task<> ThemeProvider::_loadThemePreference()
{
    // The provider may be destroyed during the pause, so the frame holds a guarded pointer and
    // touches no member until it is checked.
    QPointer<ThemeProvider> self(this);
    // The store answers on a later turn of the event loop, after the first frame
    // has been drawn in the starting mode.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    const std::optional<bool> isDarkMode = toolkit::Preferences::instance().getBool(QStringLiteral("isDarkMode"));
    if (!isDarkMode)
        co_return;
    m_themeMode = *isDarkMode ? ThemeMode::Dark : ThemeMode::Light;
    Q_EMIT changed();
}

void followThemeProvider(ThemeProvider* provider)
{
    toolkit::ThemeManager::instance().setTheme(provider->theme());
    // The provider is also the connection's context, so the captured pointer is dropped with it.
    QObject::connect(provider, &ThemeProvider::changed, provider, [provider] {
        toolkit::ThemeManager::instance().setTheme(provider->theme());
    });
}
