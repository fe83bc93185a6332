#pragma once
// Base of every dialog data object: a flat record of the values a dialog shows.

#include <cstdint>

#include "dialogs/value_state.h"

class CQLDlgData : public CValueStateManager {
public:
    // True while the controller holds objects to show; views enable their controls by it.
    bool IsValid() const { return valid_; }
    void SetValid(bool valid) { valid_ = valid; }

    // The state of the first field with the index; 3 when none has it.
    int32_t GetFieldState(int32_t index) const;
    // Sets the state of the first field with the index; nothing when none has it.
    void SetFieldState(int32_t index, int32_t state);

private:
    CBaseValueState* FindField(int32_t index) const;

    bool valid_ = false;
};
