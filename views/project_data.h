#pragma once
// Row data of one project in the project list, and the project's view attributes: the time
// scale its Gantt chart uses. Accessors forward to the project, each setter running the
// project's own transaction.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/kernel/state_undo_object.h"
#include "framework/services/filter.h"
#include "model/outline/project_interface.h"
#include "ui/controls/inplace_edit_base.h"
#include "views/time_scale_factory.h"

class CZRStateUndoManager;

// Undo records without fields: any two are equal.
class CQLPProjectAttribProp : public CZRStateUndoObjectData {};
class CQLPProjectDataProp : public CZRStateUndoObjectData {};

// A project's view attributes. Registered with the undo manager, which owns it; it owns its
// time scale, so both live as long as some state of the document can still show the project.
class CQPProjectAttrib : public CZRStateUndoObject {
public:
    CQPProjectAttrib(CZRStateUndoManager* undo, std::unique_ptr<IQPProjectTimeScale> time_scale);
    ~CQPProjectAttrib() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQLPProjectAttribProp>();
    }

    // May be null when the document makes no time scales.
    IQPProjectTimeScale* GetTimeScale() const { return m_time_scale.get(); }

private:
    std::unique_ptr<IQPProjectTimeScale> m_time_scale;
};

class CQPProjectData : public CZRStateUndoObject,
                       public CZRInplaceEditBaseData,
                       public CZRFilterUserData {
public:
    // Registers with the undo manager when one is given (which then owns the row data).
    CQPProjectData(CZRStateUndoManager* undo, CQPProjectAttrib* attributes, IQPProject* project);
    ~CQPProjectData() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQLPProjectDataProp>();
    }

    IQPProject* GetProject() const { return m_project; }
    CQPProjectAttrib* GetAttributes() const { return m_attributes; }

    // Column 1.
    std::u16string GetName() const;
    void SetName(const std::u16string& name);
    // Column 2.
    double GetStartDate() const;
    void SetStartDate(double date);
    // Column 3.
    std::u16string GetCompany() const;
    void SetCompany(const std::u16string& company);
    // Column 4.
    std::u16string GetAuthor() const;
    void SetAuthor(const std::u16string& author);

private:
    CQPProjectAttrib* m_attributes;  // not owned
    IQPProject* m_project;           // not owned
};
