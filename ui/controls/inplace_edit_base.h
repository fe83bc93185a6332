#pragma once
// In-place editing inside a grid. Three small bases make the contract:
// - CZRSubstrateInplaceEdit, the host (the grid): shows at most one editor at a time and is told
//   when a value is about to be stored, was stored, and when an edit ended;
// - CZRCustomInplaceEdit, an editor: one per editable column, owned by whoever made it (never by
//   the host), attached to one host for its life and bound to one row while an edit is open;
// - CZRInplaceEditBaseData, the base of every row-data object an editor reads and writes; an
//   editor recognises its own row class by a run-time type test.
//
// Protocol: Begin* stores and closes an open edit first, then makes the editor current, binds
// the row, loads the value and opens the window. EndEdit runs OnBeforeStore, OnStoring, the
// editor's StoreValue, OnStored, unbinds, detaches and runs OnAfterStore. CancelEdit only
// unbinds and detaches: nothing is stored and no hook runs.

#include <cstdint>
#include <vector>

#include "framework/services/geometry.h"

class CKVFont;
class CZRCustomInplaceEdit;

class CZRInplaceEditBaseData {
public:
    CZRInplaceEditBaseData() = default;
    CZRInplaceEditBaseData(const CZRInplaceEditBaseData&) = default;
    CZRInplaceEditBaseData& operator=(const CZRInplaceEditBaseData&) = default;
    virtual ~CZRInplaceEditBaseData();
};

class CZRSubstrateInplaceEdit {
public:
    CZRSubstrateInplaceEdit() = default;
    CZRSubstrateInplaceEdit(const CZRSubstrateInplaceEdit&) = delete;
    CZRSubstrateInplaceEdit& operator=(const CZRSubstrateInplaceEdit&) = delete;
    // Editors outlive their host in some teardown orders: they are told the host is gone.
    virtual ~CZRSubstrateInplaceEdit();

    // Points the editor at this host; returns the editor.
    virtual CZRCustomInplaceEdit* AttachEditor(CZRCustomInplaceEdit* editor);
    // Makes the editor current (or none); a different editor that was current is detached.
    virtual void SetEditor(CZRCustomInplaceEdit* editor);
    virtual CZRCustomInplaceEdit* GetEditor() const { return m_editor; }

    virtual void OnBeforeStore() {}
    virtual void OnAfterStore() {}
    // Called by an editor after its edit was stored or cancelled.
    virtual void OnEditEnded() = 0;
    virtual void OnStoring(CZRCustomInplaceEdit* editor) {}
    virtual void OnStored(CZRCustomInplaceEdit* editor) {}

    // Opens an edit started by the mouse at (x, y) inside the cell.
    virtual void BeginEditAt(CZRCustomInplaceEdit* editor, CZRInplaceEditBaseData* data,
                             const ZRIntRect& cell, int32_t x, int32_t y);
    // Opens an edit started by a typed character.
    virtual void BeginEditWithChar(CZRCustomInplaceEdit* editor, CZRInplaceEditBaseData* data,
                                   const ZRIntRect& cell, uint32_t character);
    // Stores and closes the open edit; nothing when idle.
    virtual void EndEdit();
    // Closes the open edit without storing; nothing when idle.
    virtual void CancelEdit();

private:
    friend class CZRCustomInplaceEdit;
    bool Bind(CZRCustomInplaceEdit* editor, CZRInplaceEditBaseData* data);

    CZRCustomInplaceEdit* m_editor = nullptr;
    std::vector<CZRCustomInplaceEdit*> m_attached;  // not owned
};

class CZRCustomInplaceEdit {
public:
    // Key codes the editor reacts to (window-system virtual keys).
    static constexpr int32_t kKeyEnter = 13;
    static constexpr int32_t kKeyEscape = 27;
    // Characters below this code only select the loaded text when an edit opens with a key.
    static constexpr uint32_t kFirstReplacingChar = 48;

    CZRCustomInplaceEdit() = default;
    CZRCustomInplaceEdit(const CZRCustomInplaceEdit&) = delete;
    CZRCustomInplaceEdit& operator=(const CZRCustomInplaceEdit&) = delete;
    virtual ~CZRCustomInplaceEdit();

    virtual void SetEditFont(const CKVFont& font) {}
    // Shows the window over the cell (normalised) with the loaded text wholly selected.
    virtual void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) = 0;
    // Shows the window over the cell; a character below kFirstReplacingChar selects the whole
    // text, any other replaces the text with itself and puts the caret after it.
    virtual void OpenWithChar(const ZRIntRect& cell, uint32_t character) = 0;
    // Hides the window.
    virtual void Detach() = 0;
    // Reads the row's value into the window; nothing when the row is not of the editor's class.
    virtual void LoadValue() = 0;
    // Writes the window's value into the row; nothing when the row is not of the editor's class.
    virtual void StoreValue() = 0;
    // Every key-down of the window, before the window handles it; true when consumed.
    virtual bool OnKey(uint32_t flags, int32_t key);
    // The host's EndEdit, then its OnEditEnded; only while this editor is the current one.
    virtual void Commit();
    // The host's CancelEdit, then its OnEditEnded; only while this editor is the current one.
    virtual void Cancel();

    CZRSubstrateInplaceEdit* GetHost() const { return m_host; }
    CZRInplaceEditBaseData* GetData() const { return m_data; }

    // The character an edit opened with decides whether the loaded text is replaced.
    static bool ReplacesText(uint32_t character) { return character >= kFirstReplacingChar; }
    // The cell with left <= right and top <= bottom.
    static ZRIntRect Normalized(const ZRIntRect& cell);

private:
    friend class CZRSubstrateInplaceEdit;
    CZRSubstrateInplaceEdit* m_host = nullptr;
    CZRInplaceEditBaseData* m_data = nullptr;
};
