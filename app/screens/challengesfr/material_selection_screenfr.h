#pragma once
// The French duel's choice of subjects and chapters.
#include "screens/challenges/subject_choice_page.h"

class MaterialSelectionScreenfr : public duel::SubjectChoicePage {
    Q_OBJECT
public:
    explicit MaterialSelectionScreenfr(QWidget* parent = nullptr);
};
