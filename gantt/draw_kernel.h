#pragma once
// The drawing kernel of the Gantt chart and the network diagram: the kernel with the Gantt
// draw manager and a default style that also holds the chart's colours and fill patterns.
// Building one never makes an undo step, on its own undo manager or on a document's.

#include "drawing/draw_kernel.h"

class CQLDrawKernel : public CZRDrawKernel {
public:
    using CZRDrawKernel::CZRDrawKernel;
    ~CQLDrawKernel() override;

    // Registers CQLGanttDrawManager as the kernel's draw manager.
    bool RegisterDrawManager() override;

protected:
    // Attributes 2, 6, 5 and 7 get the chart's values; 256-269 are added.
    void ExtendDefaultStyle(CZRDStyle& style) override;
};
