#pragma once
// The page of the study tools: the tools list on the page background.
#include "toolkit/scaffold.h"

class StudyToolsList;

class StudyToolsPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit StudyToolsPage(QWidget* parent = nullptr);
    StudyToolsList* list() const { return m_list; }

private:
    StudyToolsList* m_list;
};
