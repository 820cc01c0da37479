#pragma once
// The dates menu: the notice and the buttons to the dates list, the dates
// self-test and the dates revision list.
#include "screens/revision/revision_menu.h"

class datesmenu : public revision::RevisionMenu {
    Q_OBJECT
public:
    explicit datesmenu(QStringList revisionList, QWidget* parent = nullptr);
};
