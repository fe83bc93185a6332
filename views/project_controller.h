#pragma once
// The project list: one row per project of the workspace, its name, start date, company and
// author edited in place. The shared sheet body does the rest.

#include <cstdint>
#include <functional>
#include <vector>

#include "views/sheet_controller.h"

class IQPProject;
class IQPProjectManager;
class CQPProjectData;

class CQPProjectControllerProp : public CQPSheetControllerProp {};

class CQPProjectController : public CQPSheetController {
public:
    explicit CQPProjectController(IQPViewDocument* document);

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPProjectControllerProp>();
    }
    IZRObject* ObjectOfRow(CZRGridControlRow* row) const override;
    IQPProject* ProjectOfRow(CZRGridControlRow* row) const;
    CZRGridControlRow* FindProjectRow(IQPProject* project) const;

    // Adds a project and selects its row in column 1.
    void InsertProject();
    // One undo step named "Delete project".
    void DeleteSelectedProjects();
    // The object id of the one selected project, or -1.
    int32_t GetSelectedProjectId() const;
    void InsertObject() override { InsertProject(); }
    void DeleteSelected() override { DeleteSelectedProjects(); }
    // Collects the projects whose rows the paste added and hands them to the handler, inside
    // the paste's undo step.
    void Paste() override;
    void FinishPaste() override;
    void SetPastedProjectsHandler(std::function<void(const std::vector<IQPProject*>&)> handler) {
        m_pasted = std::move(handler);
    }
    bool IsCollectingNewProjects() const { return m_collecting; }

    void UpdateDialogsFromSelection() override;
    std::u16string GetPrintViewName() const override;

protected:
    IZRObject* ObjectOfEvent(const Event& event) const override;
    IZRObject* ObjectOfStoredId(int32_t stored_id) const override;
    CZRInplaceEditBaseData* RowDataOf(IZRObject* object) const override;
    CZRFilterUserData* FilterDataOf(IZRObject* object) const override;
    void FillRowTexts(CZRGridControlRow& row, IZRObject* object) override;
    hmp::views::InplaceEditorMap CreateEditors(CZRGridControl* grid) override;
    int32_t FilterKind() const override { return 0; }
    bool SortValue(IZRObject* object, int32_t column, double& value) const override;
    int32_t ObjectMenuKind() const override;
    const CZRFontDataSrc* FontSource() const override;
    CZRFontDataSrc* EditFontSource() override;
    std::u16string NoteOf(IZRObject* object) const override;
    std::vector<IZRObject*> AllObjects() const override;
    void EmptyPanes() override;
    void OnRowAdded(IZRObject* object) override;
    bool MarksDocumentModified() const override { return true; }

private:
    IQPProjectManager* Manager() const;
    CQPProjectData* DataOf(IZRObject* object) const;

    bool m_collecting = false;
    std::vector<IQPProject*> m_new_projects;
    std::function<void(const std::vector<IQPProject*>&)> m_pasted;
};
