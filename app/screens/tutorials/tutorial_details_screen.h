#pragma once
// A course's details before buying it, opened from a catalogue card with the
// course already loaded. Its purchase writes the three ledger entries.
#include "screens/tutorials/course_details_page.h"

class TutorialDetailsScreen : public CourseDetailsPage {
    Q_OBJECT
public:
    explicit TutorialDetailsScreen(Tutorial tutorial, std::shared_ptr<cloud::Firestore> store = {},
                                   QWidget* parent = nullptr);
};
