#include "framework/persistence/document_serialization.h"

#include "framework/kernel/document.h"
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
    if (!loaded) {
        document.CancelUndoGroup();
    }
    document.EndUndoGroup();
    // A failed load changed nothing, so an unsaved document must still count as modified.
    if (loaded) {
        document.SetModified(false);
    }
    return loaded;
}

}  // namespace hmp::persistence
