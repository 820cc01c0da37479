/*
 * Builds one swipeable card per entry, or just the message when there are no entries. A swipe
 * first awaits the confirm dialog; a yes leads to the dismissed signal, and remove() then takes
 * the card off the screen and its key out of the stored list. Each card's object name carries its
 * key, which is how shownKeys() and cardFor() find their answers without a second table.
 */
#include "screens/revision/revision_list_screen.h"

#include "screens/revision/revision_list.h"
#include "screens/revision/revision_style.h"
#include "toolkit/dialogs.h"
#include "toolkit/dismissible.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace revision {
namespace {

// Both parameters are taken by value so that they live in the coroutine while the dialog is open.
// The QPointer turns null if the screen has been destroyed, and the answer is then no.
QCoro::Task<bool> askToRemove(QPointer<QWidget> context, QString question)
{
    if (!context)
        co_return false;
    // "لا" then "نعم"; closing the dialog any other way counts as no.
    const bool yes = co_await toolkit::showConfirmDialog(context, confirmTitle(), question, QStringLiteral("نعم"),
                                                         QStringLiteral("لا"), true);
    co_return yes;
}

} // namespace

QString confirmTitle()
{
    return QStringLiteral("تأكيد الحذف");
}

RevisionListScreen::RevisionListScreen(const QString& emptyText, QString question, QList<Entry> entries,
                                       QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_question(std::move(question))
{
    setRightToLeft(true);
    setTitle(QStringLiteral("قائمة المراجعة"));
    if (entries.isEmpty()) {
        m_empty = textLine(emptyText, 18, true, this);
        m_empty->setAlignment(Qt::AlignCenter);
        setBody(m_empty);
        return;
    }
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    for (const Entry& entry : entries) {
        auto* card = new toolkit::Dismissible(entry.card, column);
        // The lookups compare this name with the key, so it must stay the unmodified key.
        card->setObjectName(entry.key);
        card->setBackground(QColor(0xD3, 0x2F, 0x2F), icon(QStringLiteral("delete"), Qt::white),
                            Qt::AlignRight | Qt::AlignVCenter);
        card->setConfirmDismiss([context = QPointer<QWidget>(this), question = m_question](auto) {
            return askToRemove(context, question);
        });
        connect(card, &toolkit::Dismissible::dismissed, this,
                [this, card, key = entry.key] { remove(card, key); });
        layout->addWidget(card);
        m_cards.append(card);
    }
    // The stretch takes up the spare height, so the cards stay packed at the top when one of them
    // is removed.
    layout->addStretch(1);
    setBody(scrollArea(column, this));
}

// Runs inside the card's own dismissed signal, so the card must not be deleted at once. It is
// hidden immediately and deleted later by the event loop, which also keeps the connection's
// captured key, referred to here, alive until the stored list is updated.
void RevisionListScreen::remove(toolkit::Dismissible* card, const QString& key)
{
    m_cards.removeAll(card);
    card->hide();
    card->deleteLater();
    removeFromRevisionList(key);
}

QStringList RevisionListScreen::shownKeys() const
{
    QStringList keys;
    for (const toolkit::Dismissible* card : m_cards)
        keys.append(card->objectName());
    return keys;
}

toolkit::Dismissible* RevisionListScreen::cardFor(const QString& key) const
{
    for (toolkit::Dismissible* card : m_cards)
        if (card->objectName() == key)
            return card;
    return nullptr;
}

} // namespace revision
