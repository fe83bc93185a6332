/*
 * Finds a dialog's fields by a linear scan over GetFields, so with a duplicate index the first
 * field in that order is the one read or set.
 */
#include "dialogs/dlg_data.h"

CBaseValueState* CQLDlgData::FindField(int32_t index) const {
    for (CBaseValueState* field : GetFields()) {
        if (field->GetIndex() == index) {
            return field;
        }
    }
    return nullptr;
}

int32_t CQLDlgData::GetFieldState(int32_t index) const {
    const CBaseValueState* field = FindField(index);
    return field != nullptr ? field->GetState() : hmp::dialogs::kStateNone;
}

void CQLDlgData::SetFieldState(int32_t index, int32_t state) {
    if (CBaseValueState* field = FindField(index)) {
        field->SetState(state);
    }
}
