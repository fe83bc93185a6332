#pragma once
// The resource sheet: one row per resource, its name, type, cost, group, e-mail and note edited
// in place. Where it differs from the project list: more change events refresh a row (rate,
// type, cost accrual) and make the grid sort and filter again, filters see the calendar
// manager, and a confirmed workspace dialog shows the new currency in every Cost cell.

#include <cstdint>
#include <vector>

#include "views/sheet_controller.h"

class IQPResource;
class IQPResourceManager;
class CQPResourceData;

class CQPResourceControllerProp : public CQPSheetControllerProp {};

class CQPResourceController : public CQPSheetController {
public:
    static constexpr int32_t kRateChanged = 8;
    static constexpr int32_t kTypeChanged = 16;
    static constexpr int32_t kCostAccrualChanged = 32;

    explicit CQPResourceController(IQPViewDocument* document);

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPResourceControllerProp>();
    }
    void AttachGridKernel(CZRGridKernel* grid_kernel) override;
    IZRObject* ObjectOfRow(CZRGridControlRow* row) const override;
    CZRGridControlRow* FindResourceRow(IQPResource* resource) const;

    // Adds a work resource and selects its row in column 1.
    void AddResource();
    // One kernel transaction; nothing at all without a selection. The row at the first
    // selected index (or the new last row) is selected afterwards.
    void DeleteSelectedResources();
    void InsertObject() override { AddResource(); }
    void DeleteSelected() override { DeleteSelectedResources(); }

    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
    void UpdateDialogsFromSelection() override;
    std::u16string GetPrintViewName() const override;

protected:
    IZRObject* ObjectOfEvent(const Event& event) const override;
    IZRObject* ObjectOfStoredId(int32_t stored_id) const override;
    CZRInplaceEditBaseData* RowDataOf(IZRObject* object) const override;
    CZRFilterUserData* FilterDataOf(IZRObject* object) const override;
    int32_t RefreshFlags() const override;
    void FillRowTexts(CZRGridControlRow& row, IZRObject* object) override;
    hmp::views::InplaceEditorMap CreateEditors(CZRGridControl* grid) override;
    int32_t FilterKind() const override { return 2; }
    bool MatchesFilter(const CZRFilter& filter, const CZRFilterUserData* data) const override;
    bool SortValue(IZRObject* object, int32_t column, double& value) const override;
    int32_t ObjectMenuKind() const override;
    const CZRFontDataSrc* FontSource() const override;
    CZRFontDataSrc* EditFontSource() override;
    std::u16string NoteOf(IZRObject* object) const override;
    std::vector<IZRObject*> AllObjects() const override;
    void EmptyPanes() override;
    void BeforeRefreshEnds(CZRGridControl& grid) override;

private:
    IQPResourceManager* Manager() const;
    CQPResourceData* DataOf(IZRObject* object) const;
    std::vector<IQPResource*> SelectedResources() const;
};
