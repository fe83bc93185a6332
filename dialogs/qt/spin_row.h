#pragma once
// Small layout pieces the dialog pages share.

#include <cstdint>
#include <string>

class CQLSpinEditNumber;
class QHBoxLayout;

namespace hmp::dialogs {

// The edit and its spin button side by side, the button 16 pixels wide and as high as the edit.
// A width above 0 fixes the edit's width; with stretch the row keeps them at its left.
QHBoxLayout* SpinRow(CQLSpinEditNumber& edit, int width = 0, bool stretch = true);

// The string manager's keyed text; empty when it holds none.
std::u16string KeyedText(int32_t handle);

}  // namespace hmp::dialogs
