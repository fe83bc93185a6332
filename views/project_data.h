#pragma once
// Row data of one project in the sheet views. Filters read the row's values through the
// filter base.

#include "framework/services/filter.h"
#include "model/outline/project_interface.h"

class CQPProjectData : public CZRFilterUserData {
public:
    explicit CQPProjectData(IQPProject* project) : m_project(project) {}

    IQPProject* GetProject() const { return m_project; }

private:
    IQPProject* m_project;
};
