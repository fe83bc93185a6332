#pragma once
// The Gantt chart's background: everything of the chart that is not a drawing. The time-scale
// band of two tiers at the top, the vertical tier lines, the shading of non-working time, the
// line of today, the row lines that continue the task grid's rows into the chart and the
// highlight of the selected rows. The chart's draw manager calls Draw at the start of every
// content paint, on screen and on paper (the painter's output flag tells which).
//
// Geometry follows the grid: H = the grid's header row height - 1 is the band's height, each of
// its two tiers is T = H / 2 - 1 high, and the chart's rows start at y = H with the heights of
// the grid's shown rows. On screen the band stays at the top of the visible chart (its top is
// the view's vertical scroll position); on paper it is drawn only on the first row of pages.

#include <cstdint>

#include "framework/services/geometry.h"

class CKVPen;
class CQPTimeScale;
class CZRGridControlCustom;
class IKVGraphics;
class IZRViewController;

class CQPBkgrDraw {
public:
    // Neither is owned. The chart view gives the scroll position, the visible rectangle, the
    // system colours and the raised panels of the band; a null view paints with defaults.
    CQPBkgrDraw(CZRGridControlCustom* grid, IZRViewController* chartView);
    virtual ~CQPBkgrDraw();
    CQPBkgrDraw(const CQPBkgrDraw&) = delete;
    CQPBkgrDraw& operator=(const CQPBkgrDraw&) = delete;

    // The project's time scale, not owned; none until a project is set.
    void SetTimeScale(CQPTimeScale* timeScale) { m_timeScale = timeScale; }
    CQPTimeScale* GetTimeScale() const { return m_timeScale; }

    // area: the rectangle to paint in chart coordinates (on paper the page's part of the
    // chart); visible: the part of the view that shows rows.
    virtual void Draw(IKVGraphics& graphics, const CZRRect& area, const CZRRect& visible);

    // One open path of one line, stroked.
    static void DrawLine(IKVGraphics& graphics, double x1, double y1, double x2, double y2,
                         const CKVPen& pen);
    // A grey line at x and a white one at x + 1.
    static void DrawEtchedLine(IKVGraphics& graphics, double x1, double y1, double x2, double y2);

private:
    CZRGridControlCustom* m_grid;    // not owned
    IZRViewController* m_chartView;  // not owned
    CQPTimeScale* m_timeScale = nullptr;
};
