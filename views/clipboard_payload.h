#pragma once
// The pieces every clipboard payload of the views is made of, and the clipboard round around
// them. A payload is one archive: object blocks written by a kernel's object manager
// (SaveObjects: version, count, then class id and data of each object) and link lists (an
// int32 count, then (int32, int32) pairs in ascending order of the first id).
//
// Reading trusts nothing: counts are checked against the bytes left before anything is made,
// a failed read fails the archive, and a link whose ids were not both in the payload is
// dropped, so an id that happens to be taken in this document binds nothing.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "framework/kernel/object_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"

class IZRClipboardController;
class CZRStateUndoManager;

namespace hmp::views {

// The logical formats of the three payloads ("CBF_QP_TASK", "CBF_QP_PROJECT",
// "CBF_QP_RESOURCE"), registered with the process-wide format manager on first use.
int32_t TaskClipboardFormat();
int32_t ProjectClipboardFormat();
int32_t ResourceClipboardFormat();
// Registers all three; the application calls it at start-up.
void RegisterClipboardFormats();

// Sorted by the first id.
using PayloadLinks = std::map<int32_t, int32_t>;

template <class T>
bool WriteObjectBlock(CZRArch& archive, CZRObjectManagerT<T>& objects, std::vector<int32_t> ids) {
    return objects.SaveObjects(archive, std::move(ids));
}

// The saved id -> new id table of the block read, through `translation`. A failed block leaves
// the kernel as it was and fails the archive.
template <class T>
bool ReadObjectBlock(CZRArch& archive, CZRObjectManagerT<T>& objects,
                     std::map<int32_t, int32_t> parameters,
                     std::map<int32_t, int32_t>& translation) {
    translation.clear();
    if (archive.IsFailed() || !objects.LoadObjects(archive, std::move(parameters), translation)) {
        archive.SetFailed();
        return false;
    }
    return true;
}

void WriteLinkList(CZRArch& archive, const PayloadLinks& links);
// False (and the archive failed) when the list is cut short or its count is negative or more
// than the bytes left can hold.
bool ReadLinkList(CZRArch& archive, std::vector<std::pair<int32_t, int32_t>>& links);

// What a block of the project kernel may bring, by payload. Tasks and projects bring their
// assignments with the assigned resources: every assignment names its task and resource among
// the pasted objects, and every resource is one an assignment of the payload names
// (AssignmentsHoldTogether). A task payload brings no project besides; a resource payload
// nothing of an outline and no assignment. Another program's block that passes the reader is
// refused here.
bool AssignmentsHoldTogether(CZRObjectManagerT<ql_ClassID>& objects,
                             const std::map<int32_t, int32_t>& translation);
bool HoldsOnlyTasks(CZRObjectManagerT<ql_ClassID>& objects,
                    const std::map<int32_t, int32_t>& translation);
bool HoldsNoOutline(CZRObjectManagerT<ql_ClassID>& objects,
                    const std::map<int32_t, int32_t>& translation);

enum class PayloadKind { kTasks, kProjects, kResources };
// Reads a project-kernel block into a scratch kernel: the archive ends up behind the block when
// it is sound and holds only what the payload kind may bring. A paste checks every part this
// way before it changes anything, so that nothing it cannot finish reaches the document or the
// views.
bool CheckProjectBlock(CZRArch& archive, PayloadKind kind);

// The same for a block of grid objects (row styles), read into a scratch grid kernel.
bool CheckGridBlock(CZRArch& archive);

// The new id of a saved id of the payload; -1 when the payload did not hold it.
int32_t TranslatePayloadId(const std::map<int32_t, int32_t>& translation, int32_t saved_id);

// Empties the clipboard and puts the bytes there under the format, then closes it. False when
// the clipboard cannot be opened or refuses the data.
bool PutPayloadOnClipboard(IZRClipboardController& clipboard, int32_t format,
                           const std::vector<uint8_t>& bytes);
enum class PayloadTake {
    kNone,  // the clipboard cannot be opened or does not offer the format
    kBad,   // offered, but empty or unreadable
    kTaken,
};
// The bytes the clipboard offers under the format; the clipboard is closed again on every
// path.
PayloadTake TakePayloadFromClipboard(IZRClipboardController& clipboard, int32_t format,
                                     std::vector<uint8_t>& bytes);

// The bytes written so far by an archive over a growable memory file.
class CQPPayloadWriter {
public:
    CQPPayloadWriter();
    ~CQPPayloadWriter();
    CQPPayloadWriter(const CQPPayloadWriter&) = delete;
    CQPPayloadWriter& operator=(const CQPPayloadWriter&) = delete;

    CZRArch& Archive() { return *archive_; }
    // Empty when a write failed.
    std::vector<uint8_t> Bytes();

private:
    std::unique_ptr<IZRMemoryFile> file_;
    std::unique_ptr<CZRArch> archive_;
};

// One undo group around a paste. Unless Commit is called, what the paste made so far is taken
// back when the group closes, and no undo step remains.
class CQPPasteGroup {
public:
    explicit CQPPasteGroup(CZRStateUndoManager* undo);
    ~CQPPasteGroup();
    CQPPasteGroup(const CQPPasteGroup&) = delete;
    CQPPasteGroup& operator=(const CQPPasteGroup&) = delete;

    void Commit() { committed_ = true; }

private:
    CZRStateUndoManager* undo_;
    int32_t steps_before_ = 0;
    bool committed_ = false;
};

// Tells the user that the clipboard held nothing that could be pasted.
void ReportBadPayload();

}  // namespace hmp::views
