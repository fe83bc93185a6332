/*
 * Runs one cell edit at a time between a host and its attached editors, which point at each other
 * without ownership. Bind makes an editor current and gives it a row before the window opens;
 * EndEdit or CancelEdit takes both away. The current-editor pointer is changed before a window is
 * hidden, because hiding may report lost focus and so call Commit again. Both destructors clear
 * the other side's pointers.
 */
#include "ui/controls/inplace_edit_base.h"

#include <algorithm>
#include <utility>

CZRInplaceEditBaseData::~CZRInplaceEditBaseData() = default;

CZRSubstrateInplaceEdit::~CZRSubstrateInplaceEdit() {
    // With m_editor already null, a Commit triggered by Detach finds this editor is not current
    // and stores nothing.
    if (CZRCustomInplaceEdit* editor = std::exchange(m_editor, nullptr)) {
        editor->m_data = nullptr;
        editor->Detach();
    }
    for (CZRCustomInplaceEdit* editor : m_attached) {
        editor->m_host = nullptr;
    }
}

CZRCustomInplaceEdit* CZRSubstrateInplaceEdit::AttachEditor(CZRCustomInplaceEdit* editor) {
    if (editor == nullptr || editor->m_host == this) {
        return editor;
    }
    if (editor->m_host != nullptr) {
        // Moving to another host: the old one forgets it first.
        CZRSubstrateInplaceEdit* old = editor->m_host;
        // An edit still open on the old host is dropped without storing.
        if (old->m_editor == editor) {
            old->CancelEdit();
        }
        std::erase(old->m_attached, editor);
    }
    editor->m_host = this;
    m_attached.push_back(editor);
    return editor;
}

void CZRSubstrateInplaceEdit::SetEditor(CZRCustomInplaceEdit* editor) {
    // The new value is in place before the previous editor hides, so a lost-focus Commit from it
    // does nothing.
    CZRCustomInplaceEdit* previous = std::exchange(m_editor, editor);
    if (previous != nullptr && previous != editor) {
        previous->Detach();
    }
}

bool CZRSubstrateInplaceEdit::Bind(CZRCustomInplaceEdit* editor, CZRInplaceEditBaseData* data) {
    if (editor == nullptr) {
        return false;
    }
    // This also runs when the same editor is reopened, so its old row is stored before m_data is
    // replaced.
    if (m_editor != nullptr) {
        EndEdit();
    }
    SetEditor(editor);
    editor->m_data = data;
    editor->LoadValue();
    return true;
}

void CZRSubstrateInplaceEdit::BeginEditAt(CZRCustomInplaceEdit* editor,
                                          CZRInplaceEditBaseData* data, const ZRIntRect& cell,
                                          int32_t x, int32_t y) {
    if (Bind(editor, data)) {
        editor->OpenAt(cell, x, y);
    }
}

void CZRSubstrateInplaceEdit::BeginEditWithChar(CZRCustomInplaceEdit* editor,
                                                CZRInplaceEditBaseData* data, const ZRIntRect& cell,
                                                uint32_t character) {
    if (Bind(editor, data)) {
        editor->OpenWithChar(cell, character);
    }
}

void CZRSubstrateInplaceEdit::EndEdit() {
    CZRCustomInplaceEdit* editor = m_editor;
    if (editor == nullptr) {
        return;
    }
    OnBeforeStore();
    OnStoring(editor);
    editor->StoreValue();
    OnStored(editor);
    // Unbinding comes after OnStored, so GetData still answers the row in both storing hooks.
    editor->m_data = nullptr;
    SetEditor(nullptr);
    OnAfterStore();
}

void CZRSubstrateInplaceEdit::CancelEdit() {
    CZRCustomInplaceEdit* editor = m_editor;
    if (editor == nullptr) {
        return;
    }
    editor->m_data = nullptr;
    SetEditor(nullptr);
}

CZRCustomInplaceEdit::~CZRCustomInplaceEdit() {
    if (m_host != nullptr) {
        // Detach is not called here: the derived part is already destroyed and the function is
        // pure virtual in this class.
        if (m_host->m_editor == this) {
            m_host->m_editor = nullptr;
        }
        std::erase(m_host->m_attached, this);
    }
}

bool CZRCustomInplaceEdit::OnKey(uint32_t flags, int32_t key) {
    if (m_host == nullptr) {
        return false;
    }
    if (key == kKeyEnter) {
        Commit();
        return true;
    }
    if (key == kKeyEscape) {
        Cancel();
        return true;
    }
    return false;
}

// Only the current editor ends the edit: a window that loses the focus because another editor
// opened must not store or close that other editor's edit.
void CZRCustomInplaceEdit::Commit() {
    if (CZRSubstrateInplaceEdit* host = m_host; host != nullptr && host->m_editor == this) {
        host->EndEdit();
        host->OnEditEnded();
    }
}

void CZRCustomInplaceEdit::Cancel() {
    if (CZRSubstrateInplaceEdit* host = m_host; host != nullptr && host->m_editor == this) {
        host->CancelEdit();
        host->OnEditEnded();
    }
}

ZRIntRect CZRCustomInplaceEdit::Normalized(const ZRIntRect& cell) {
    // A cell dragged backwards, such as left 10, right 2, top 5, bottom 8, becomes left 2, top 5,
    // right 10, bottom 8.
    return {std::min(cell.left, cell.right), std::min(cell.top, cell.bottom),
            std::max(cell.left, cell.right), std::max(cell.top, cell.bottom)};
}
