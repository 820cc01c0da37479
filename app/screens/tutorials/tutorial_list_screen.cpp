/*
 * Sets up a right-to-left page whose whole body is a CatalogueBody created with false. The shorter
 * constructor passes a null store on to the other one.
 */
#include "screens/tutorials/tutorial_list_screen.h"

#include "screens/tutorials/tutorial_catalogue.h"

TutorialListScreen::TutorialListScreen(QWidget* parent)
    : TutorialListScreen(nullptr, parent)
{
}

TutorialListScreen::TutorialListScreen(std::shared_ptr<cloud::Firestore> store, QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("TutorialListScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الدورات"));
    appBar()->setCenterTitle(true);
    m_body = new CatalogueBody(false, std::move(store));
    setBody(m_body);
}
