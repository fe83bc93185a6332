#pragma once
// The project list's and the resource sheet's view state, document sections 390 and 360: the
// sheet controller with the grid kernel of its sheet. The view data owns both; the controller
// goes first.
//
// Section form: the grid kernel's objects, then the controller's rows (object id, node id). A
// load reads into a fresh controller and grid kernel that hear nothing until the after hook has
// bound them; they replace the current ones only when the whole document was read. Documents
// older than version 10 carry no such section: the after hook gives every object row data and
// a row, in the model's order.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/persistence/serialization_manager.h"
#include "views/clipboard_payload.h"
#include "views/project_data_manager.h"

class CQPProjectController;
class CQPSheetPayload;
class CQPResourceController;
class CQPSheetController;
class CZRGridKernel;
class IQPViewDocument;

class CQPSheetViewData : public IZRSerializationItem {
public:
    static constexpr int32_t kFirstVersionWithViews = 10;

    ~CQPSheetViewData() override;

    void Serialize(CZRArch& archive) override;
    void AfterSerialize(CZRArch& archive) override;
    // A failed load leaves the current controller and grid as they were.
    void ResumeAfterFailedLoad();

    CQPSheetController* GetSheetController() const { return m_parts.controller.get(); }
    CZRGridKernel* GetGridKernel() const { return m_parts.grid.get(); }

protected:
    struct Parts {
        std::unique_ptr<CZRGridKernel> grid;
        // Declared after the grid kernel so it goes first.
        std::unique_ptr<CQPSheetController> controller;
    };
    explicit CQPSheetViewData(IQPViewDocument* document);
    // Makes the controller, the grid kernel (renumbered unless it is about to be read) and
    // attaches them; a built grid gets its columns and font.
    Parts MakeParts(bool built);
    virtual std::unique_ptr<CQPSheetController> MakeController() = 0;
    // Row data for every object of an old document that has none.
    virtual void AddMissingRowData() = 0;
    // The clipboard payload of the sheet's kind, over the current grid and rows.
    std::unique_ptr<CQPSheetPayload> MakePayload(hmp::views::PayloadKind kind);
    // Called once the derived constructor can make controllers.
    void Build();

    IQPViewDocument* m_document;  // not owned
    // The sheet's clipboard payload, handed to every controller made; it outlives them.
    std::unique_ptr<CQPSheetPayload> m_clipboard;
    Parts m_parts;
    // What a load is reading into, until the after hook.
    Parts m_loading;
};

class CQPProjectViewData : public CQPSheetViewData {
public:
    static constexpr int32_t kID = 390;

    // The document's undo manager must have a group open.
    explicit CQPProjectViewData(IQPViewDocument* document);
    int32_t GetID() const override { return kID; }
    CQPProjectController* GetController() const;
    // Gives an old document's projects the time scales its old time-scale section read.
    void SetStoredTimeScales(CQPProjectDataManager::StoredTimeScales stored) {
        m_stored_time_scales = std::move(stored);
    }
    // Hears, inside a paste's undo step, of the projects it added; every controller made gets
    // it.
    void SetPastedProjectsHandler(std::function<void(const std::vector<IQPProject*>&)> handler);

protected:
    std::unique_ptr<CQPSheetController> MakeController() override;
    void AddMissingRowData() override;

private:
    CQPProjectDataManager::StoredTimeScales m_stored_time_scales;
    std::function<void(const std::vector<IQPProject*>&)> m_pasted;
};

class CQPResourceViewData : public CQPSheetViewData {
public:
    static constexpr int32_t kID = 360;

    explicit CQPResourceViewData(IQPViewDocument* document);
    int32_t GetID() const override { return kID; }
    CQPResourceController* GetController() const;

protected:
    std::unique_ptr<CQPSheetController> MakeController() override;
    void AddMissingRowData() override;
};
