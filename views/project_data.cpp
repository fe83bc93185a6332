/*
 * Holds nothing of the four editable columns itself: each getter reads the project's current value
 * and each setter passes the new one on, so there is no copy to keep in step. A row data without a
 * project is allowed, and the accessors here then give empty text or a zero date and drop what is
 * written.
 */
#include "views/project_data.h"

CQPProjectAttrib::CQPProjectAttrib(CZRStateUndoManager* undo,
                                   std::unique_ptr<IQPProjectTimeScale> time_scale)
    : CZRStateUndoObject(undo), m_time_scale(std::move(time_scale)) {}

CQPProjectAttrib::~CQPProjectAttrib() = default;

CQPProjectData::CQPProjectData(CZRStateUndoManager* undo, CQPProjectAttrib* attributes,
                               IQPProject* project)
    : CZRStateUndoObject(undo), m_attributes(attributes), m_project(project) {}

CQPProjectData::~CQPProjectData() = default;

std::u16string CQPProjectData::GetName() const {
    return m_project != nullptr ? m_project->GetName() : std::u16string();
}

void CQPProjectData::SetName(const std::u16string& name) {
    if (m_project != nullptr) {
        m_project->SetName(name);
    }
}

double CQPProjectData::GetStartDate() const {
    // The 0.0 given without a project is an ordinary number, so a caller who must tell it from a
    // real date has to test GetProject first.
    return m_project != nullptr ? m_project->GetStartDate() : 0.0;
}

void CQPProjectData::SetStartDate(double date) {
    if (m_project != nullptr) {
        m_project->SetStartDate(date);
    }
}

std::u16string CQPProjectData::GetCompany() const {
    return m_project != nullptr ? m_project->GetCompany() : std::u16string();
}

void CQPProjectData::SetCompany(const std::u16string& company) {
    if (m_project != nullptr) {
        m_project->SetCompany(company);
    }
}

std::u16string CQPProjectData::GetAuthor() const {
    return m_project != nullptr ? m_project->GetAuthor() : std::u16string();
}

void CQPProjectData::SetAuthor(const std::u16string& author) {
    if (m_project != nullptr) {
        m_project->SetAuthor(author);
    }
}
