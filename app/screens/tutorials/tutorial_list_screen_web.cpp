/*
 * Sets up a right-to-left page whose whole body is a CatalogueBody created with true. The shorter
 * constructor passes a null store on to the other one.
 */
#include "screens/tutorials/tutorial_list_screen_web.h"

#include "screens/tutorials/tutorial_catalogue.h"

TutorialListScreenWeb::TutorialListScreenWeb(QWidget* parent)
    : TutorialListScreenWeb(nullptr, parent)
{
}

TutorialListScreenWeb::TutorialListScreenWeb(std::shared_ptr<cloud::Firestore> store, QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("TutorialListScreenWeb"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الدورات"));
    appBar()->setCenterTitle(true);
    m_body = new CatalogueBody(true, std::move(store));
    setBody(m_body);
}
