#pragma once
// The Arabic duel's choice of subjects and chapters (the video ad opens it).
#include "screens/challenges/subject_choice_page.h"

class MaterialSelectionScreen : public duel::SubjectChoicePage {
    Q_OBJECT
public:
    explicit MaterialSelectionScreen(QWidget* parent = nullptr);
};
