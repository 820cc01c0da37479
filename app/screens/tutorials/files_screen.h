#pragma once
// One course PDF under its name: the cached PDF viewer as the page's body.
#include "models/tutorial.h"
#include "toolkit/scaffold.h"

class PDFViewerScreen2;

class FilesScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit FilesScreen(TutorialFile file, QWidget* parent = nullptr);
    PDFViewerScreen2* viewer() const { return m_viewer; }

private:
    PDFViewerScreen2* m_viewer;
};
