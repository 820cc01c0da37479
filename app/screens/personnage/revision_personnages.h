#pragma once
// The personalities put aside for revision.
#include "screens/revision/revision_list_screen.h"

class RevisionPersonnages : public revision::RevisionListScreen {
    Q_OBJECT
public:
    explicit RevisionPersonnages(QWidget* parent = nullptr);
};
