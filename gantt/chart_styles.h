#pragma once
// The colours and fill patterns of the chart's bars, phases, milestones and deadline markers,
// laid over a kernel's default style: the general fill (task bodies) becomes blue from dark at
// the bottom to light at the top, and attributes 256-269 are added.

class CZRDStyle;

namespace hmp::gantt {

// Sets 2, 6 and 5 (colours) and 7 (pattern 42), then creates and sets 256-269, in that order.
// Colours are of kind 1; patterns are integers.
void ApplyChartStyleValues(CZRDStyle& style);

}  // namespace hmp::gantt
