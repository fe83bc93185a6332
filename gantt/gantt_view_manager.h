#pragma once
// The Gantt view state of every project of a document (section 330): an undoable map from the
// project's object id to its CQPGanttViewData. The document makes one manager, registers it as
// a section and keeps the map in step with the projects at the end of every event batch
// (RemoveViewData for the deleted projects, then GetOrCreateViewData for the created ones);
// everyone else only looks view data up.
//
// Section 330: an int32 count, then per entry in ascending project id: the int32 project id, the
// grid kernel's objects, the drawing kernel's objects and the controller's own part. Loading
// replaces every view data; a controller made by a load hears nothing until the after hook has
// bound it. Documents older than version 10 get fresh view data, project attributes and task
// row data for every project and task in the after hook, whatever section 330 held.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/kernel/state_undo_object.h"
#include "framework/persistence/serialization_manager.h"

class CQLDrawKernel;
class CQPGanttController;
class CQPGanttViewData;
class CQPTimeScaleManager;
class CZRGridKernel;
class IQPProject;
class IQPViewDocument;

class CQPGanttViewManagerProp : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    // Project id -> its view data (not owned: the undo manager owns them).
    std::map<int32_t, CQPGanttViewData*> views;
};

class CQPGanttViewManager : public IZRSerializationItem, public CZRStateUndoObject {
public:
    static constexpr int32_t kID = 330;
    // Documents of an older container version are rebuilt from the model after reading.
    static constexpr int32_t kFirstVersionWithViews = 10;

    // Registers with the document's undo manager (an undo group must be open). The old
    // time-scale section (may be null) gives documents older than version 10 their time scales.
    CQPGanttViewManager(IQPViewDocument* document, CQPTimeScaleManager* old_time_scales);
    // Destroys every view data it made that still exists (marked deleted or not).
    ~CQPGanttViewManager() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPGanttViewManagerProp>();
    }

    // --- the section ---------------------------------------------------------------------------
    // Fails the archive on a damaged entry; an entry whose project id names no project is read
    // in full (so the next entry reads right) and dropped.
    void Serialize(CZRArch& archive) override;
    // Finishes a load (rebuilding an old document) or a store: every controller's own after
    // hook, then its listener part hears again.
    void AfterSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }
    int32_t GetSectionID() const { return kID; }
    // A failed load put the earlier view data back without telling them: their controllers
    // hear again.
    void ResumeAfterFailedLoad();

    // --- the map -------------------------------------------------------------------------------
    // The entry for the project id, made when there is none (joining the open undo group, or one
    // of its own when none is open).
    CQPGanttViewData* GetOrCreateViewData(int32_t project_id);
    CQPGanttViewData* FindViewData(int32_t project_id) const;
    // Marks the view data deleted (its frame is told) and forgets it; false for an unknown id.
    bool RemoveViewData(int32_t project_id);
    CQPGanttController* GetController(int32_t project_id) const;
    CZRGridKernel* GetGridKernel(int32_t project_id) const;
    CQLDrawKernel* GetDrawKernel(int32_t project_id) const;
    size_t GetViewDataCount() const;
    // The entries in ascending project id.
    std::map<int32_t, CQPGanttViewData*> GetViewData() const;

    // Stores and closes the open cell edit of every grid.
    void EndInPlaceEditing();
    // Every view takes the document's Gantt font (an opened document sets it after the views
    // were read).
    void ApplyDocumentFont();

private:
    friend class CQPGanttViewData;

    // Parts not kept go controller first, then the grid kernel, then the drawing kernel.
    struct Parts {
        std::unique_ptr<CQLDrawKernel> draw;
        std::unique_ptr<CZRGridKernel> grid;
        std::unique_ptr<CQPGanttController> controller;
    };
    // Controller and kernels, the kernels handed to the controller; kernels about to be read
    // from a file are not renumbered.
    Parts MakeParts(bool renumber);
    // The document's Gantt font, with style 0.
    void ApplyDocumentFont(CQPGanttController& controller);
    CQPGanttViewData* Keep(int32_t project_id, Parts parts);
    // The live project a stored or current id names, or null.
    IQPProject* FindProject(int32_t project_id) const;
    // Marks every view data deleted and empties the map.
    void DropAll();
    // Attributes, time scales, task row data and view data for a document older than version
    // 10.
    void RebuildOldDocument();
    void Forget(CQPGanttViewData* view_data) { m_made.erase(view_data); }

    IQPViewDocument* m_document;             // not owned
    CQPTimeScaleManager* m_old_time_scales;  // not owned
    std::set<CQPGanttViewData*> m_made;      // every view data made and not yet destroyed
};
