#pragma once
// The undo manager interface of a document, as the kernel and the document call it.

#include <string_view>

class IZRUndoManager {
public:
    IZRUndoManager() = default;
    IZRUndoManager(const IZRUndoManager&) = delete;
    IZRUndoManager& operator=(const IZRUndoManager&) = delete;
    virtual ~IZRUndoManager() = default;

    // Groups collect everything recorded between an outermost begin and its end into one step.
    virtual void BeginGroup(std::u16string_view name) = 0;
    virtual void EndGroup() = 0;
    virtual void CancelGroup() = 0;
    virtual bool IsGroupOpen() const = 0;
};
