/*
 * Builds a themed card from a title, a text, a content widget and buttons, shows it through the
 * navigator and waits for the result. The message and confirm variants fill in the options and
 * await showDialog, which builds the card and awaits the overlay. A closing button pops the card
 * with its value, and that value travels back through the awaits to the caller. Without a
 * navigator around the context widget nothing shows and the result is null.
 */
#include "toolkit/dialogs.h"

#include "toolkit/navigator.h"
#include "toolkit/text_label.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace toolkit {

// The card has no parent yet: the caller must place it. The object name has to work as a style
// sheet selector, since the background rule finds the card by it and so leaves the child widgets
// alone.
QWidget* buildDialogCard(const DialogOptions& options)
{
    const Theme& t = theme();
    auto* card = new QWidget;
    card->setObjectName(options.objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setLayoutDirection(options.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    card->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 24px; }"
                                       "QLabel { color: %3; }")
                            .arg(options.objectName, t.dark ? t.surface.name() : QStringLiteral("#FFFFFF"),
                                 t.bodyLarge.name()));
    card->setMinimumWidth(280);
    card->setMaximumWidth(560);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    if (!options.title.isEmpty()) {
        auto* title = textLabel(options.title, card);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setWordWrap(true);
        QFont f = title->font();
        f.setPointSizeF(f.pointSizeF() * 1.35);
        title->setFont(f);
        layout->addWidget(title);
    }
    if (!options.text.isEmpty()) {
        auto* text = textLabel(options.text, card);
        text->setObjectName(QStringLiteral("dialogText"));
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    if (options.content)
        layout->addWidget(options.content);

    if (!options.actions.isEmpty()) {
        auto* row = new QHBoxLayout;
        // The stretch takes the spare width, so the buttons sit at the right end, or at the left
        // in a right-to-left card.
        row->addStretch();
        for (const DialogAction& action : options.actions) {
            auto* button = new QPushButton(action.text, card);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 8px 12px; border: none; }")
                                      .arg(t.primary.name()));
            // The action is copied because the options may be gone when the click comes. onPressed
            // runs first and may close or delete the card, hence the guarded pointer and the test
            // for the top route: without them pop could close a different route.
            QObject::connect(button, &QPushButton::clicked, card,
                             [card = QPointer<QWidget>(card), action] {
                                 if (action.onPressed)
                                     action.onPressed();
                                 if (action.closes && card) {
                                     Navigator* nav = Navigator::of(card);
                                     if (nav && nav->top() == card)
                                         nav->pop(action.value);
                                 }
                             });
            row->addWidget(button);
        }
        layout->addLayout(row);
    }
    return card;
}

QCoro::Task<QVariant> showDialog(QWidget* context, DialogOptions options)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        co_return QVariant();
    QWidget* card = buildDialogCard(options);
    co_return co_await nav->showOverlay(card, options.dismissible);
}

QCoro::Task<void> showMessageDialog(QWidget* context, QString title, QString text, QString button,
                                    bool rightToLeft)
{
    DialogOptions options;
    options.title = std::move(title);
    options.text = std::move(text);
    options.actions = {DialogAction{std::move(button), true}};
    options.rightToLeft = rightToLeft;
    co_await showDialog(context, std::move(options));
}

QCoro::Task<bool> showConfirmDialog(QWidget* context, QString title, QString text, QString confirm,
                                    QString cancel, bool rightToLeft)
{
    DialogOptions options;
    options.title = std::move(title);
    options.text = std::move(text);
    options.actions = {DialogAction{std::move(cancel), false}, DialogAction{std::move(confirm), true}};
    options.rightToLeft = rightToLeft;
    // Dismissing gives an invalid variant, which counts as a no, just like the cancel button's
    // false.
    const QVariant result = co_await showDialog(context, std::move(options));
    co_return result.isValid() && result.toBool();
}

// Searches only when the top route is an overlay, so buttons of a plain page are not found. Of
// several buttons with the same text the first one found wins.
QPushButton* dialogButton(QWidget* context, const QString& text)
{
    Navigator* nav = Navigator::of(context);
    if (!nav || !nav->top() || !nav->isOverlay(nav->top()))
        return nullptr;
    for (QPushButton* b : nav->top()->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace toolkit
