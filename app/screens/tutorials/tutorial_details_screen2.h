#pragma once
// A course's details before buying it, opened with the course id only (the
// promoted courses): it reads the course first. Its purchase writes no
// ledger entries.
#include "screens/tutorials/course_details_page.h"

class TutorialDetailsScreen2 : public CourseDetailsPage {
    Q_OBJECT
public:
    explicit TutorialDetailsScreen2(QString tutorialID, std::shared_ptr<cloud::Firestore> store = {},
                                    QWidget* parent = nullptr);
    bool isLoaded() const { return m_loaded; }

private:
    QCoro::Task<> fetchTutorial();
    QString m_tutorialID;
};
