/*
 * Gives a card's put-aside button its look, its caption and its effect on the stored list. The
 * functions keep no state: the caller holds the mark, passes it in, and shows the value that
 * toggleRevision returns.
 */
#include "screens/revision/revision_toggle.h"

#include "screens/revision/revision_list.h"
#include "toolkit/theme.h"

#include <QPushButton>

namespace revision {

QPushButton* revisionToggleButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px;"
                                         " font-size: 15px; font-weight: bold; background: transparent; }")
                              .arg(toolkit::theme().primary.name()));
    return button;
}

void showRevisionToggle(QPushButton* button, bool putAside)
{
    button->setText(putAside ? QStringLiteral("إزالة من قائمة المراجعة") : QStringLiteral("إضافة إلى قائمة المراجعة"));
}

// Trusts the caller's mark instead of reading the list. With false and a key already stored,
// nothing is added and the result is still true.
bool toggleRevision(const QString& key, bool putAside)
{
    if (putAside)
        removeFromRevisionList(key);
    else
        addToRevisionList(key);
    return !putAside;
}

} // namespace revision
