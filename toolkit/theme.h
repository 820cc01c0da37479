#pragma once
// The colours in force. The application describes its light and dark themes
// with this struct and installs one; widgets read toolkit::theme() when they
// paint and follow ThemeManager::changed().
#include <QColor>
#include <QObject>

class QWidget;

namespace toolkit {

struct Theme {
    bool dark = true;
    QColor primary;            // accent of buttons, indicators, links
    QColor hint;               // hint texts of fields
    QColor background;         // page background
    QColor bodyLarge;          // main text
    QColor bodyMedium;         // secondary text
    QColor bodySmall;          // small print
    QColor schemePrimary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor error;
    QColor onError;
    QColor surface;            // fill of fields and cards
    QColor onSurface;
    QColor schemeBackground;
    QColor onBackground;
};

class ThemeManager : public QObject {
    Q_OBJECT
public:
    static ThemeManager& instance();
    const Theme& current() const { return m_theme; }
    // Installs the theme: application palette, then changed().
    void setTheme(const Theme& theme);

Q_SIGNALS:
    void changed();

private:
    ThemeManager();
    Theme m_theme;
};

inline const Theme& theme() { return ThemeManager::instance().current(); }

// Sets a widget's background to the page background of the theme in force and
// keeps it so when the theme changes.
void usePageBackground(QWidget* widget);

} // namespace toolkit
