/*
 * Wraps a PDF viewer for the file's link in a page titled with the file's name.
 */
#include "screens/tutorials/files_screen.h"

#include "screens/pdf/pdf_viewer_screen2.h"

FilesScreen::FilesScreen(TutorialFile file, QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("FilesScreen"));
    setTitle(file.name);
    m_viewer = new PDFViewerScreen2(file.link);
    setBody(m_viewer);
}
