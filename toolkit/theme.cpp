/*
 * Keeps the colour theme in force for the whole process and passes changes on to widgets. One
 * manager starts with a built-in dark theme. setTheme() stores the new theme, derives the
 * application palette from it and then emits changed(). Widgets given to usePageBackground() patch
 * their own palette once at the call and again on each such signal.
 */
#include "toolkit/theme.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace toolkit {
namespace {

Theme fallbackDark()
{
    Theme t;
    t.dark = true;
    t.primary = QColor(0x21, 0x96, 0xF3);
    t.hint = QColor(0x63, 0x63, 0x63);
    t.background = QColor(0x12, 0x12, 0x12);
    t.bodyLarge = QColor(0xE0, 0xE0, 0xE0);
    t.bodyMedium = QColor(0xA0, 0xA0, 0xA0);
    t.bodySmall = QColor(0x2C, 0x2C, 0x2C);
    t.schemePrimary = QColor(0x68, 0x68, 0x68);
    t.onPrimary = QColor(0x24, 0x24, 0x24);
    t.secondary = QColor(0x6B, 0x6B, 0x6B);
    t.onSecondary = QColor(0xF3, 0xF3, 0xF3);
    t.secondaryContainer = QColor(0x25, 0x29, 0x2F);
    t.error = Qt::red;
    t.onError = Qt::white;
    t.surface = QColor(0x3F, 0x3F, 0x3F);
    t.onSurface = Qt::white;
    t.schemeBackground = QColor(0x16, 0x18, 0x1F);
    t.onBackground = Qt::white;
    return t;
}

QPalette paletteFor(const Theme& t)
{
    QPalette p;
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, t.bodyLarge);
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::AlternateBase, t.secondaryContainer);
    p.setColor(QPalette::Text, t.bodyLarge);
    p.setColor(QPalette::PlaceholderText, t.hint);
    p.setColor(QPalette::Button, t.surface);
    p.setColor(QPalette::ButtonText, t.onSurface);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, t.primary);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, t.onSurface);
    p.setColor(QPalette::Disabled, QPalette::Text, t.hint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.hint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.hint);
    return p;
}

} // namespace

ThemeManager::ThemeManager()
    : m_theme(fallbackDark())
{
}

ThemeManager& ThemeManager::instance()
{
    // Created on first use and never deleted, so code running during static destruction still
    // finds it.
    static ThemeManager* manager = new ThemeManager;
    return *manager;
}

void ThemeManager::setTheme(const Theme& theme)
{
    // Stored before the palette is set and changed() is emitted, because handlers of both read
    // theme() and must see the new colours.
    m_theme = theme;
    if (qApp)
        QApplication::setPalette(paletteFor(theme));
    Q_EMIT changed();
}

void usePageBackground(QWidget* widget)
{
    // The lambda is also tied to the widget as the connection's context, so the connection ends
    // when the widget is destroyed.
    auto apply = [w = QPointer<QWidget>(widget)] {
        if (!w)
            return;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, theme().background);
        w->setPalette(p);
        // A plain child widget does not paint its Window colour unless it fills its background.
        w->setAutoFillBackground(true);
    };
    apply();
    QObject::connect(&ThemeManager::instance(), &ThemeManager::changed, widget, apply);
}

} // namespace toolkit
