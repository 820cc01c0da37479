/*
 * Lays out the notice and one button per entry in a column, then loads the stored revision list. A
 * click looks up the navigator at that moment and pushes a newly built screen.
 */
#include "screens/revision/revision_menu.h"

#include "screens/revision/revision_list.h"
#include "screens/revision/revision_style.h"
#include "toolkit/navigator.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace revision {

QString menuNotice()
{
    return QStringLiteral("يتم حاليا اضافة جميع التواريخ و المصطلحات و الشخصيات تدريجيا، سيتم الانتهاء من اضافتها "
                          "جميعا قبل حلول شهر اوت");
}

// The list passed in is replaced by the stored one before the constructor returns.
RevisionMenu::RevisionMenu(QStringList revisionList, QList<MenuEntry> entries, QWidget* parent)
    : QWidget(parent)
    , m_revisionList(std::move(revisionList))
{
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(noticePanel(menuNotice(), this));
    for (const MenuEntry& entry : entries) {
        QPushButton* button = menuButton(entry.iconName, entry.label, this);
        // The function is copied into the handler because the entries do not outlive the
        // constructor. It is called only once a navigator is found, so no screen is built without
        // a place to go.
        connect(button, &QPushButton::clicked, this, [this, open = entry.open] {
            if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
                nav->push(open());
        });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    layout->addStretch(1);
    _initRevisionList();
}

void RevisionMenu::_initRevisionList()
{
    m_revisionList = readRevisionList();
}

} // namespace revision
