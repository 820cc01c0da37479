#include "screens/libma/folder_screen.h"

FolderScreen::FolderScreen(QString parentFolderId, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_parentFolderId(std::move(parentFolderId))
{
    setObjectName(QStringLiteral("FolderScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("مكتبة المصادر"));
    setBody(new QWidget);
}
