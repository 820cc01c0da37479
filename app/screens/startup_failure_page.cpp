/*
 * Shows a failure text as the whole body of a page, through a label helper that other pages can
 * use as well. The label restyles itself whenever the theme changes.
 */
#include "screens/startup_failure_page.h"

#include "toolkit/theme.h"

#include <QLabel>
#include <QPointer>

QLabel* makeCentredText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("centredText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Keeps a message that contains markup, such as "<b>", from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(24, 24, 24, 24);
    // Called once directly, because the signal comes only with a later change. The guarded pointer
    // turns null if the label is gone.
    const auto applyTheme = [label = QPointer<QLabel>(label)] {
        if (label)
            label->setStyleSheet(QStringLiteral("color: %1;").arg(toolkit::theme().bodyLarge.name()));
    };
    applyTheme();
    QObject::connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, label, applyTheme);
    return label;
}

StartupFailurePage::StartupFailurePage(const QString& failure, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_text(makeCentredText(failure))
{
    setObjectName(QStringLiteral("startupFailurePage"));
    setBody(m_text);
}

QString StartupFailurePage::text() const
{
    return m_text->text();
}
