#pragma once
// The dates put aside for revision.
#include "screens/revision/revision_list_screen.h"

class RevisionDates : public revision::RevisionListScreen {
    Q_OBJECT
public:
    explicit RevisionDates(QWidget* parent = nullptr);
};
