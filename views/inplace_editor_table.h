#pragma once
// The in-place editors of the task sheet, the project list and the resource sheet, made from
// one table per row class: the column id an editor serves, its kind with the row-data
// accessors, and how its control is configured (limits, decimals and format kind of a number,
// the document's format manager for the kinds that show one). A controller builds its editors
// from here, owns them and registers each under its column id.

#include <cstdint>
#include <map>
#include <memory>

class CZRCustomInplaceEdit;
class IQLFormatManager;
class IZRViewController;

namespace hmp::views {

// Column ids of the editable columns.
enum TaskColumn : int32_t {
    kTaskName = 1,
    kTaskStart = 2,
    kTaskFinish = 3,
    kTaskDuration = 4,
    kTaskComplete = 5,
    kTaskBaseCost = 8,
};
enum ProjectColumn : int32_t {
    kProjectName = 1,
    kProjectStartDate = 2,
    kProjectCompany = 3,
    kProjectAuthor = 4,
};
enum ResourceColumn : int32_t {
    kResourceName = 1,
    kResourceType = 2,
    kResourceRate = 3,
    kResourceGroup = 4,
    kResourceEmail = 5,
    kResourceNote = 6,
};

using InplaceEditorMap = std::map<int32_t, std::unique_ptr<CZRCustomInplaceEdit>>;

// Each editor's control is made hidden over the grid's view. Pass the grid itself, not its
// host: an editor finds the window the grid is shown in each time it opens, so a grid built
// before its frame, or moved to another frame, still edits in place. The format manager (not
// owned, may be null) must outlive the editors.
InplaceEditorMap CreateTaskEditors(IZRViewController* grid, IQLFormatManager* formats);
InplaceEditorMap CreateProjectEditors(IZRViewController* grid, IQLFormatManager* formats);
InplaceEditorMap CreateResourceEditors(IZRViewController* grid, IQLFormatManager* formats);

}  // namespace hmp::views
