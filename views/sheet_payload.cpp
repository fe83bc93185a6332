/*
 * Carries rows of a sheet through the clipboard as three consecutive parts: model objects, row
 * styles, and links pairing an object id with a style id. Copy gathers the ids and writes the
 * parts. Paste reads them twice: once as a trial, then, after rewinding, into the document's model
 * and the sheet's grid inside one undo group. Ids in the payload are those of the source, so Paste
 * translates them before it looks anything up. The grid and the rows are asked for through
 * callbacks at each call.
 */
#include "views/sheet_payload.h"

#include "framework/kernel/state_undo_manager.h"
#include "framework/services/clipboard_controller.h"
#include "model/outline/project_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/resources/resource_interface.h"
#include "model/tasks/task_interface.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"
#include "views/view_document.h"
#include "views/view_kernels.h"

namespace {

// Pre-order walk: an item's id goes in before those of its children. A root 10 with children 11
// and 13, where 11 has a child 12, gives 10, 11, 12, 13. A null item adds nothing, which covers a
// project without a root task.
void AddOutline(IQPTreeItem* item, std::vector<int32_t>& ids) {
    if (item == nullptr) {
        return;
    }
    ids.push_back(item->GetObjectID());
    for (int32_t i = 0; i < item->GetChildCount(); ++i) {
        AddOutline(item->GetChild(i), ids);
    }
}

}  // namespace

CQPSheetPayload::CQPSheetPayload(hmp::views::PayloadKind kind, GridKernelOf grid, RowOf rows)
    : kind_(kind), grid_(std::move(grid)), rows_(std::move(rows)) {}

int32_t CQPSheetPayload::Format() const {
    return kind_ == hmp::views::PayloadKind::kProjects ? hmp::views::ProjectClipboardFormat()
                                                       : hmp::views::ResourceClipboardFormat();
}

bool CQPSheetPayload::CanPaste() const {
    return GetClipboardController().IsFormatAvailable(Format());
}

// Without a document, kernel or object manager it returns before touching the clipboard. A missing
// grid is no failure: the objects are still written, just without styles.
bool CQPSheetPayload::Copy(const std::vector<IZRObject*>& objects, IQPViewDocument* document) {
    CZRKernel<ql_ClassID>* kernel = document ? document->GetKernel() : nullptr;
    CZRObjectManagerT<ql_ClassID>* model = kernel ? kernel->GetObjectManager() : nullptr;
    CZRGridKernel* grid_kernel = grid_ ? grid_() : nullptr;
    if (model == nullptr) {
        return false;
    }
    CZRGridControl* grid = grid_kernel ? grid_kernel->GetGridControl() : nullptr;
    CZRGridControlStyleManager* styles = grid ? grid->GetStyleManager() : nullptr;
    const IZRStyle* default_style = styles ? styles->GetDefaultStyle() : nullptr;
    std::vector<int32_t> ids;
    std::vector<int32_t> style_ids;
    hmp::views::PayloadLinks links;
    for (IZRObject* object : objects) {
        const bool wanted = kind_ == hmp::views::PayloadKind::kProjects
                                ? dynamic_cast<IQPProject*>(object) != nullptr
                                : dynamic_cast<IQPResource*>(object) != nullptr;
        // A null entry fails both casts, so it is skipped here before IsDeleted could be called on
        // it.
        if (!wanted || object->IsDeleted()) {
            continue;
        }
        ids.push_back(object->GetObjectID());
        if (auto* project = dynamic_cast<IQPProject*>(object)) {
            IQPTask* root = project->GetRootTask();
            AddOutline(root ? root->GetTreeItemInProject(project) : nullptr, ids);
        }
        CZRGridControlRow* row = rows_ ? rows_(object) : nullptr;
        CZRGridControlStyle* style = row ? row->GetStyle(false) : nullptr;
        // Only a style other than the grid's default gets a link; a pasted row without a link is
        // not restyled by Paste.
        if (style != nullptr && static_cast<const IZRStyle*>(style) != default_style) {
            style_ids.push_back(style->GetObjectID());
            links[object->GetObjectID()] = style->GetObjectID();
        }
    }
    hmp::views::CQPPayloadWriter writer;
    CZRArch& archive = writer.Archive();
    hmp::views::WriteObjectBlock(archive, *model, ids);
    // Paste finds the parts by position, so a style block has to stand between the objects and the
    // links even when there are no styles.
    if (grid_kernel != nullptr) {
        hmp::views::WriteObjectBlock(archive, *grid_kernel->GetObjectManager(), style_ids);
    } else {
        // No grid: an empty block in the grid's layout (version, no object).
        archive << int32_t{1} << int32_t{0};
    }
    hmp::views::WriteLinkList(archive, links);
    return hmp::views::PutPayloadOnClipboard(GetClipboardController(), Format(), writer.Bytes());
}

bool CQPSheetPayload::Paste(IQPViewDocument* document, const std::function<void()>& finish) {
    CZRKernel<ql_ClassID>* kernel = document ? document->GetKernel() : nullptr;
    CZRObjectManagerT<ql_ClassID>* model = kernel ? kernel->GetObjectManager() : nullptr;
    // Refused before the clipboard is read, and without a report.
    if (model == nullptr || document->IsPrinting()) {
        return false;
    }
    std::vector<uint8_t> bytes;
    const hmp::views::PayloadTake take =
        hmp::views::TakePayloadFromClipboard(GetClipboardController(), Format(), bytes);
    if (take != hmp::views::PayloadTake::kTaken) {
        // Only a bad payload is reported; any other outcome that took nothing ends quietly.
        if (take == hmp::views::PayloadTake::kBad) {
            hmp::views::ReportBadPayload();
        }
        return false;
    }
    CZRArch archive(bytes.data(), bytes.size(), true);
    std::vector<std::pair<int32_t, int32_t>> links;
    // Every part is read into scratch kernels first, so a bad payload changes nothing.
    bool read = hmp::views::CheckProjectBlock(archive, kind_) &&
                hmp::views::CheckGridBlock(archive) && hmp::views::ReadLinkList(archive, links) &&
                archive.GetRemaining() == 0;
    // The trial stops at the first part that fails, and bytes left after the link list also count
    // as bad. No undo group is open yet, so there is nothing to roll back.
    if (!read) {
        hmp::views::ReportBadPayload();
        return false;
    }
    // The trial used up the archive; the real pass reads the same bytes from the start.
    archive.Seek(0, hmp::persistence::kSeekBegin);

    CZRGridKernel* grid_kernel = grid_ ? grid_() : nullptr;
    CZRGridControl* grid = grid_kernel ? grid_kernel->GetGridControl() : nullptr;
    // Payload id to new id, filled as the blocks are read. If object 12 comes in as 57 and style 3
    // as 9, the link 12 to 3 sets style 9 on the row of object 57.
    std::map<int32_t, int32_t> objects;
    std::map<int32_t, int32_t> styles;
    {
        hmp::views::CQPPasteGroup group(document->GetStateUndoManager());
        // The sheet hears the creations as this load ends and adds the rows.
        read = hmp::views::ReadObjectBlock(archive, *model, {}, objects);
        if (read && grid_kernel != nullptr) {
            hmp::views::GridBracket bracket(grid);
            read =
                hmp::views::ReadObjectBlock(archive, *grid_kernel->GetObjectManager(), {}, styles);
        } else if (read) {
            // Without a grid the style block must still be stepped over, or the link list would be
            // read from the wrong position.
            hmp::views::CheckGridBlock(archive);
        }
        read = read && hmp::views::ReadLinkList(archive, links);
        if (read && grid_kernel != nullptr && rows_) {
            hmp::views::GridBracket bracket(grid);
            // Runs after both blocks are in, since it needs the new objects' rows and the new
            // styles. A link whose object, row or style can't be found is passed over and doesn't
            // fail the paste.
            for (const auto& link : links) {
                auto* object = dynamic_cast<IZRObject*>(model->FindObjectById(
                    hmp::views::TranslatePayloadId(objects, link.first), false));
                auto* style = dynamic_cast<CZRGridControlStyle*>(
                    grid_kernel->GetObjectManager()->FindObjectById(
                        hmp::views::TranslatePayloadId(styles, link.second), false));
                CZRGridControlRow* row = object ? rows_(object) : nullptr;
                if (row != nullptr && style != nullptr) {
                    row->SetStyle(style);
                }
            }
        }
        // The finish callback comes before Commit so that its changes join the same undo step.
        // After a failed read neither runs, and the group ends uncommitted before the report
        // below.
        if (read) {
            if (finish) {
                finish();
            }
            group.Commit();
        }
    }
    if (!read) {
        hmp::views::ReportBadPayload();
    }
    return read;
}
