#pragma once
// The personalities tool's page: titled "شخصيات التاريخ", with the menu of the
// personalities list, self-test and revision list.
#include "toolkit/scaffold.h"

#include <QStringList>

namespace revision {
class RevisionMenu;
}

class Pmenu : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Pmenu(QStringList revisionList, QWidget* parent = nullptr);
    revision::RevisionMenu* menu() const { return m_menu; }

private:
    revision::RevisionMenu* m_menu;
};
