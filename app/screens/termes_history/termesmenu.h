#pragma once
// The terms tool's page: titled "مصطلحات التاريخ و الجغرافيا", with the menu of the
// terms list, self-test and revision list.
#include "toolkit/scaffold.h"

#include <QStringList>

namespace revision {
class RevisionMenu;
}

class Termesmenu : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Termesmenu(QStringList revisionList, QWidget* parent = nullptr);
    revision::RevisionMenu* menu() const { return m_menu; }

private:
    revision::RevisionMenu* m_menu;
};
