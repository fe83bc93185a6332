/*
 * Carries copied tasks, projects and resources through the clipboard as byte payloads, and checks
 * a pasted payload before it may touch the document. A copy writes object blocks and link lists
 * through CQPPayloadWriter and hands its bytes to PutPayloadOnClipboard. A paste takes the bytes
 * back, runs the block checks on scratch kernels, and can wrap its real changes in a
 * CQPPasteGroup. The link between these steps is the archive's failed state: a check that refuses
 * sets it, and the later readers here then return false at once.
 */
#include "views/clipboard_payload.h"

#include <limits>
#include <set>

#include "framework/kernel/state_undo_manager.h"
#include "framework/services/clipboard_controller.h"
#include "framework/services/clp_brd_format_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/resource_interface.h"
#include "model/tasks/task_interface.h"
#include "platform/message_box.h"
#include "ui/grid/grid_kernel.h"

namespace hmp::views {

namespace {

constexpr size_t kPayloadFirstSize = 5120;
constexpr size_t kPayloadGrowth = 5120;

int32_t Register(const char16_t* name) {
    return GetClpBrdFormatManager().RegisterClipboardFormatName(name);
}

}  // namespace

int32_t TaskClipboardFormat() {
    // The static is filled by the first call alone. Whatever id that call got is kept for the
    // whole run, even a 0, which both clipboard functions below refuse as a format.
    static const int32_t id = Register(u"CBF_QP_TASK");
    return id;
}

int32_t ProjectClipboardFormat() {
    static const int32_t id = Register(u"CBF_QP_PROJECT");
    return id;
}

int32_t ResourceClipboardFormat() {
    static const int32_t id = Register(u"CBF_QP_RESOURCE");
    return id;
}

void RegisterClipboardFormats() {
    TaskClipboardFormat();
    ProjectClipboardFormat();
    ResourceClipboardFormat();
}

void WriteLinkList(CZRArch& archive, const PayloadLinks& links) {
    // The count goes first so that the reader can test it against the bytes left. An empty map
    // still writes its 0, and {3: 7, 5: 9} becomes 2, 3, 7, 5, 9.
    archive << static_cast<int32_t>(links.size());
    for (const auto& link : links) {
        archive << link.first << link.second;
    }
}

bool ReadLinkList(CZRArch& archive, std::vector<std::pair<int32_t, int32_t>>& links) {
    links.clear();
    int32_t count = 0;
    archive >> count;
    // One pair is two int32 values, hence 8 bytes, so a count of 3 needs 24 more bytes in the
    // archive. The test must stay ahead of the reserve below, or a damaged count could ask for a
    // huge allocation.
    if (archive.IsFailed() || !archive.CheckCount(count, 8)) {
        archive.SetFailed();
        return false;
    }
    links.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t first = 0;
        int32_t second = 0;
        archive >> first >> second;
        links.emplace_back(first, second);
    }
    // Reads inside the loop are not tested one by one; a failure at any pair shows here. The pairs
    // gathered so far are then dropped, so the caller gets the full list or an empty one.
    if (archive.IsFailed()) {
        links.clear();
        return false;
    }
    return true;
}

namespace {

// Looks up the new ids (the second of each entry) and stops at the first object the predicate
// refuses. An id without an object is passed over, and an empty table counts as not refused.
template <class Refused>
bool NoneRefused(CZRObjectManagerT<ql_ClassID>& objects,
                 const std::map<int32_t, int32_t>& translation, Refused refused) {
    for (const auto& entry : translation) {
        CZRObjectT<ql_ClassID>* object = objects.FindObjectById(entry.second, false);
        if (object != nullptr && refused(object)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool AssignmentsHoldTogether(CZRObjectManagerT<ql_ClassID>& objects,
                             const std::map<int32_t, int32_t>& translation) {
    // References outside the payload came back empty, so an assignment that still names its
    // task and resource names pasted ones.
    std::set<const IQPResource*> assigned;
    // The first pass must finish before resources are judged: the table is ordered by saved id, so
    // a resource can come ahead of the assignment that names it.
    for (const auto& entry : translation) {
        auto* assignment =
            dynamic_cast<IQPAssignment*>(objects.FindObjectById(entry.second, false));
        // The cast gives null both for a missing object and for one of another kind; neither
        // matters in this pass.
        if (assignment == nullptr) {
            continue;
        }
        if (assignment->GetTask() == nullptr || assignment->GetResource() == nullptr) {
            return false;
        }
        assigned.insert(assignment->GetResource());
    }
    return NoneRefused(objects, translation, [&assigned](CZRObjectT<ql_ClassID>* object) {
        const auto* resource = dynamic_cast<IQPResource*>(object);
        return resource != nullptr && assigned.count(resource) == 0;
    });
}

bool HoldsOnlyTasks(CZRObjectManagerT<ql_ClassID>& objects,
                    const std::map<int32_t, int32_t>& translation) {
    // Tree items pass here, unlike in HoldsNoOutline; what is refused is a project or a tree item
    // manager.
    return AssignmentsHoldTogether(objects, translation) &&
           NoneRefused(objects, translation, [](CZRObjectT<ql_ClassID>* object) {
               return dynamic_cast<IQPProject*>(object) != nullptr ||
                      dynamic_cast<IQPTreeItemManager*>(object) != nullptr;
           });
}

bool HoldsNoOutline(CZRObjectManagerT<ql_ClassID>& objects,
                    const std::map<int32_t, int32_t>& translation) {
    // The casts ask which interfaces an object implements, not its exact class, so a single match
    // is enough to refuse the block.
    return NoneRefused(objects, translation, [](CZRObjectT<ql_ClassID>* object) {
        return dynamic_cast<IQPProject*>(object) != nullptr ||
               dynamic_cast<IQPTreeItem*>(object) != nullptr ||
               dynamic_cast<IQPTreeItemManager*>(object) != nullptr ||
               dynamic_cast<IQPTask*>(object) != nullptr ||
               dynamic_cast<IQPAssignment*>(object) != nullptr;
    });
}

bool CheckProjectBlock(CZRArch& archive, PayloadKind kind) {
    if (archive.IsFailed()) {
        return false;
    }
    // Declared before the kernel that receives its address, so it is destroyed after it. Swapping
    // the two lines would leave the kernel with a dangling pointer during its own destruction.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> scratch = CreateProjectKernel(&undo);
    CZRObjectManagerT<ql_ClassID>* objects = scratch ? scratch->GetObjectManager() : nullptr;
    std::map<int32_t, int32_t> translation;
    if (objects == nullptr || !ReadObjectBlock(archive, *objects, {}, translation)) {
        archive.SetFailed();
        return false;
    }
    // Starts as refused, so a kind that matches no case brings nothing in.
    bool allowed = false;
    switch (kind) {
        case PayloadKind::kTasks:
            allowed = HoldsOnlyTasks(*objects, translation);
            break;
        case PayloadKind::kProjects:
            allowed = AssignmentsHoldTogether(*objects, translation);
            break;
        case PayloadKind::kResources:
            allowed = HoldsNoOutline(*objects, translation);
            break;
    }
    // The block was read without error, yet its content is not allowed. Failing the archive makes
    // the refusal stick for the parts that follow in the same payload.
    if (!allowed) {
        archive.SetFailed();
    }
    return allowed;
}

bool CheckGridBlock(CZRArch& archive) {
    if (archive.IsFailed()) {
        return false;
    }
    CZRGridKernel scratch(nullptr);
    scratch.Init();
    std::map<int32_t, int32_t> translation;
    // Unlike a project block, there is no test of the kinds of object brought in. ReadObjectBlock
    // fails the archive itself when the block does not load.
    return ReadObjectBlock(archive, *scratch.GetObjectManager(), {}, translation);
}

int32_t TranslatePayloadId(const std::map<int32_t, int32_t>& translation, int32_t saved_id) {
    const auto found = translation.find(saved_id);
    return found == translation.end() ? -1 : found->second;
}

bool PutPayloadOnClipboard(IZRClipboardController& clipboard, int32_t format,
                           const std::vector<uint8_t>& bytes) {
    // SetData takes an int32 size, so a larger payload would be cut by the cast. These tests run
    // before Open, so a payload refused here leaves the clipboard's content alone.
    if (format == 0 || bytes.empty() ||
        bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    if (!clipboard.Open(false)) {
        return false;
    }
    const bool put = clipboard.SetData(format, bytes.data(), static_cast<int32_t>(bytes.size()));
    clipboard.Close();
    return put;
}

PayloadTake TakePayloadFromClipboard(IZRClipboardController& clipboard, int32_t format,
                                     std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (format == 0 || !clipboard.Open(true)) {
        return PayloadTake::kNone;
    }
    // The result climbs as the steps succeed: kNone until the format is found, kBad until the data
    // is really copied, then kTaken. Any early stop thus leaves the right answer.
    PayloadTake result = PayloadTake::kNone;
    if (clipboard.IsFormatAvailable(format)) {
        result = PayloadTake::kBad;
        const int32_t size = clipboard.GetDataSize(format);
        if (size > 0) {
            bytes.resize(static_cast<size_t>(size));
            if (clipboard.GetData(format, bytes.data(), size)) {
                result = PayloadTake::kTaken;
            }
        }
    }
    clipboard.Close();
    // The buffer was already sized before GetData ran, so after a failed copy it would hold bytes
    // that are not a payload.
    if (result != PayloadTake::kTaken) {
        bytes.clear();
    }
    return result;
}

CQPPayloadWriter::CQPPayloadWriter()
    : file_(std::make_unique<CZRMemoryFile>(kPayloadFirstSize, kPayloadGrowth)),
      archive_(std::make_unique<CZRArch>(file_.get(), false)) {}

CQPPayloadWriter::~CQPPayloadWriter() {
    // The archive holds a raw pointer to the file, so it has to go first.
    archive_.reset();
    file_.reset();
}

std::vector<uint8_t> CQPPayloadWriter::Bytes() {
    // Without the flush, values still buffered in the archive would be missing from the file, and
    // its position, used here as the payload length, would be too small.
    archive_->Flush();
    const int64_t length = file_->Tell();
    if (archive_->IsFailed() || length <= 0) {
        return {};
    }
    const uint8_t* data = file_->GetBuffer();
    return std::vector<uint8_t>(data, data + length);
}

CQPPasteGroup::CQPPasteGroup(CZRStateUndoManager* undo) : undo_(undo) {
    if (undo_ != nullptr) {
        // Counted before the group opens, so the destructor can tell whether the paste left a
        // step. A null undo manager turns the whole guard into a no-op.
        steps_before_ = undo_->GetUndoCount();
        undo_->BeginGroup();
    }
}

CQPPasteGroup::~CQPPasteGroup() {
    if (undo_ == nullptr) {
        return;
    }
    // The group must be closed before its step can be counted and undone. With 5 steps before and
    // 6 now, the sixth is the paste and is undone; with 5 still, the paste recorded nothing, and
    // an Undo would take back the user's previous action.
    undo_->EndGroup();
    // Taken back as an undo, not rolled back in place: the views hear an undo and drop the
    // rows and bars the paste made. The step then goes with the redo list.
    if (!committed_ && undo_->GetUndoCount() > steps_before_) {
        undo_->Undo();
        undo_->ClearRedo();
    }
}

void ReportBadPayload() {
    ::ShowMessageBox(u"The clipboard does not hold data that can be pasted here.", u"Paste", 0x300);
}

}  // namespace hmp::views
