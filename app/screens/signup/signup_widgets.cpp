/*
 * Builds the button and the scrolling column that the sign-up screens assemble their pages from,
 * and tests a text for digits. Each button subscribes to theme changes and restyles itself, so
 * callers need not keep track of it.
 */
#include "screens/signup/signup_widgets.h"

#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace signup {

namespace {

// The colours are written into the style sheet as fixed values, so this must run again after each
// theme change.
void styleOutlined(QPushButton* button)
{
    const toolkit::Theme& t = toolkit::theme();
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                         " border-radius: 20px; padding: 0 24px; font-size: 15px; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(t.primary.name(), t.bodyMedium.name(), t.surface.name()));
}

} // namespace

QPushButton* makeOutlinedButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    styleOutlined(button);
    // Passing the button as context ends the connection when it is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, button,
                     [button] { styleOutlined(button); });
    return button;
}

// The returned area has no parent yet; the caller must place it, as the screens do with setBody().
QScrollArea* makeFormBody(QVBoxLayout** column)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(24, 24, 24, 24);
    auto* form = new QWidget(page);
    form->setMaximumWidth(480);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    row->addStretch(1);
    // The form takes nearly all the width until its maximum stops it; with 1000 pixels available
    // it gets 480, and the equal stretches share the rest.
    row->addWidget(form, 100);
    row->addStretch(1);
    // Set only once the page has its layout; QScrollArea does not show a page whose layout is
    // added later.
    area->setWidget(page);
    *column = layout;
    return area;
}

bool containsNumbers(const QString& text)
{
    // Not anchored, so one digit anywhere is enough: "Ali2" matches. Static, so the pattern is
    // built once.
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return digit.match(text).hasMatch();
}

} // namespace signup
