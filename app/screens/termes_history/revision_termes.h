#pragma once
// The terms put aside for revision.
#include "screens/revision/revision_list_screen.h"

class RevisionTermes : public revision::RevisionListScreen {
    Q_OBJECT
public:
    explicit RevisionTermes(QWidget* parent = nullptr);
};
