#include "framework/persistence/document_serialization.h"

#include "framework/kernel/document.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/serialization_manager.h"

namespace hmp::persistence {

bool SerializeDocument(IZRDocument& document, CZRSerializationManager& sections, CZRArch& archive) {
    if (archive.IsStoring()) {
        const bool stored = sections.Serialize(archive);
        if (stored) {
            document.SetModified(false);
        }
        return stored;
    }
    document.BeginUndoGroup();
    const bool loaded = sections.Serialize(archive);
    // A failed load closes only the group it opened; a caller's open group stays open.
    if (!loaded) {
        document.CancelUndoGroup();
        return false;  // it changed nothing, so an unsaved document still counts as modified
    }
    document.EndUndoGroup();
    document.SetModified(false);
    return true;
}

bool LoadDocumentSettled(IZRDocument& document, CZRSerializationManager& sections, CZRArch& archive,
                         CZRStateUndoManager* undo) {
    if (archive.IsStoring()) {
        return false;
    }
    document.BeginUndoGroup();
    if (!sections.Serialize(archive)) {
        document.CancelUndoGroup();
        return false;
    }
    // Inside a caller's group the load belongs to that group's step.
    const bool outermost =
        undo != nullptr && undo->GetNesting() == 1 && !undo->IsUpdating() && !undo->IsCancelled();
    if (outermost) {
        undo->SettleChangedObjects();
    }
    document.EndUndoGroup();
    if (outermost) {
        undo->ClearRedo();
    }
    document.SetModified(false);
    return true;
}

}  // namespace hmp::persistence
