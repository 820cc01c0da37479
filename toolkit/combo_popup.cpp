#include "toolkit/combo_popup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyledItemDelegate>

namespace toolkit {

void followDirectionInPopup(QComboBox* combo)
{
    // The item view's own delegate lays text out in the view's direction,
    // which the combo box passes on to its list.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    combo->view()->setStyleSheet(QStringLiteral("QAbstractItemView::item { min-height: 28px; padding: 0 8px; }"));
}

} // namespace toolkit
