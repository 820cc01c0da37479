/*
 * Shows a course the caller already holds: the constructor hands it straight to the base page and
 * reads nothing itself.
 */
#include "screens/tutorials/tutorial_details_screen.h"

TutorialDetailsScreen::TutorialDetailsScreen(Tutorial tutorial, std::shared_ptr<cloud::Firestore> store,
                                             QWidget* parent)
    : CourseDetailsPage(course_purchase::Variant::Catalogue, std::move(store), parent)
{
    setObjectName(QStringLiteral("TutorialDetailsScreen"));
    showCourse(tutorial);
}
