#pragma once
// Which of the two themes is in force. Starts dark and follows the stored
// choice "isDarkMode" once the preference store has answered; nothing in the
// program changes the mode later or writes the choice.
#include "toolkit/theme.h"

#include <QCoro/QCoroTask>
#include <QObject>

enum class ThemeMode { Light, Dark };

class ThemeProvider : public QObject {
    Q_OBJECT
public:
    // Dark mode; starts _loadThemePreference without waiting for it.
    explicit ThemeProvider(QObject* parent = nullptr);

    ThemeMode themeMode() const { return m_themeMode; }
    // The theme of the current mode (AppThemes).
    const toolkit::Theme& theme() const;

    // Reads "isDarkMode": when present, sets the mode (true dark, false light)
    // and notifies; when absent, changes nothing and notifies no one.
    QCoro::Task<> _loadThemePreference();

Q_SIGNALS:
    void changed();

private:
    ThemeMode m_themeMode = ThemeMode::Dark;
};

// Installs the provider's theme in the toolkit now and after every change.
void followThemeProvider(ThemeProvider* provider);
