#pragma once
// One folder of the shared resources library.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class FolderScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    FolderScreen(QString parentFolderId, QWidget* parent = nullptr);

private:
    QString m_parentFolderId;
};
