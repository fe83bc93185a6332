#pragma once
// Number texts of the Gantt grid's cells and bar labels.

#include <string>

namespace hmp::gantt {

// Appends `value` with one decimal as printf's "%.1f" writes it in the current numeric locale,
// the bytes of the locale's decimal point widened one by one.
void AppendFixed1(std::u16string& text, double value);

// The text AppendFixed1 appends, alone.
std::u16string Fixed1(double value);

}  // namespace hmp::gantt
