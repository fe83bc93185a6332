#pragma once
// The base of the view controllers (Gantt chart, project list, resource sheet, network
// diagram). A controller stands between one view of a document and the model: it hears the
// kernel's change events in batches, it is an undoable object of the document, it hears the
// document's notifications and it is the printing delegate of its view.
//
// Event handling is on from construction, off once the controller is marked deleted or an undo
// takes it away, and on again when an undo brings it back. One process-wide pointer names the
// active controller (that of the active child frame).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_event_base.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/services/geometry.h"
#include "ui/view/view_interfaces.h"

class IQPViewDocument;
class CZRGridControl;
class CZRDDrawManager;
class CQPPrintingProperties;
class IKVGraphics;
struct CZRPrinterInfo;

// The values of the header and footer tags of a printed view.
struct QPPrintInfo {
    int32_t page_total = 0;        // &r
    int32_t page_number = 0;       // &p
    std::u16string project_title;  // &n
    std::u16string author;         // &a
    std::u16string company;        // &c
    std::u16string start_date;     // &s
    std::u16string finish_date;    // &f
    std::u16string long_date;      // &l
    std::u16string short_date;     // &d
};

// One extent that page breaks are fitted to; a splittable one may be cut across pages.
struct QPPrintItem {
    double extent = 0.0;
    bool splittable = false;
};

// What a printed view is made of, in screen pixels: the grid's columns and shown rows (below its
// column-header row) and the chart beside it.
struct QPPrintCanvas {
    bool has_grid = false;
    bool has_chart = false;  // a draw manager prints the chart
    std::vector<double> column_widths;
    std::vector<double> row_heights;
    double header_height = 0.0;
    CZRRect grid_extent;   // all columns, all rows
    CZRRect chart_extent;  // empty when no chart is printed
};

// The samples of the printed legend, in their order on the page.
enum class QPLegendSample : int32_t { kPhase, kTask, kDeadline, kMilestone, kLink };

// The base record; the derived controllers' records add their fields. Any two are equal.
class CQPViewControllerProp : public CZRStateUndoObjectData {};

class CQPViewController : public CZREventListenerT<CZREventEnum>,
                          public CZRStateUndoObject,
                          public CZRListener,
                          public IZRPrintingDelegate {
public:
    // With register_undo the controller joins the document's undo manager (an undo group must
    // be open); with listen it hears the document's notifications and the kernel's events.
    CQPViewController(IQPViewDocument* document, bool register_undo, bool listen);
    // Leaves no active controller behind when it was the active one.
    ~CQPViewController() override;

    // --- kernel events ---------------------------------------------------------------------
    int32_t OnBatchBegin(const Batch& batch) override = 0;
    int32_t OnBatchEnd(const Batch& batch) override = 0;
    int32_t OnEvent(const Event& event) override = 0;
    int32_t OnFlushBegin() override { return 0; }
    int32_t OnFlushEnd() override { return 0; }

    // --- printing ------------------------------------------------------------------------------
    // A view prints as a grid of pages cut from its canvas (grid columns, then the chart) in
    // screen pixels; the print loop scales by printer over screen resolution. The layout reads
    // the document's page setup and the printer information, which tests may replace.
    //
    // Refines the scale so the items fill the wanted number of pages.
    virtual void FitColumnsToPageWidth(double& scale, double page_extent, double leading_extent,
                                       double first_page_reduction, int32_t wanted_pages,
                                       const QPPrintItem* items, int32_t item_count);
    // Keeps the printed grid and draw manager and answers the page count; 0 when the layout is
    // refused (a column or row larger than a page, no printable area).
    virtual void LayoutPrintPages(CZRGridControl* grid, CZRDDrawManager* draw_manager,
                                  int32_t& page_count);
    // The layout of a described canvas; LayoutPrintPages describes the grid and the chart.
    void LayoutPrintCanvas(const QPPrintCanvas& canvas, int32_t& page_count);
    // A header or footer text in its printed form; false (result unchanged) without print info
    // or text.
    virtual bool ExpandHeaderFooterTags(const std::u16string& text, std::u16string& result,
                                        const QPPrintInfo* info) const;
    virtual void CollectPrintInfo();
    // Pages count from 1; a page beyond the layout prints nothing (the legend page excepted).
    void PrintPage(int32_t page, IKVGraphics* graphics) override;

    // What the concrete views add to the printing. The chart's part of the canvas beside the
    // grid (empty: no chart); whether the view prints the chart legend; the view's name after
    // the document title in "&v"; one legend sample in its box; the printed chart's area (chart
    // coordinates) and the grid's area (grid coordinates), each drawn where it lies.
    virtual CZRRect GetPrintChartExtent(const CZRRect& grid_extent) { return CZRRect(); }
    virtual bool PrintsLegend() const { return false; }
    virtual std::u16string GetPrintViewName() const { return {}; }
    virtual void DrawLegendSample(IKVGraphics& graphics, QPLegendSample sample,
                                  const CZRRect& box) {}
    virtual void DrawPrintedChart(IKVGraphics& graphics, const CZRRect& area);
    virtual void DrawPrintedGrid(IKVGraphics& graphics, const CZRRect& area);

    // The page setup: the document's, else the controller's own defaults.
    const CQPPrintingProperties& GetPrintSetup() const;
    // Null restores the application's printer information.
    void SetPrinterInfo(const CZRPrinterInfo* info) { m_printer_info = info; }
    const CZRPrinterInfo& GetPrinterInfo() const;
    // The header and footer band height (without the gap below or above it).
    double GetHeaderBandHeight() const;

    // The layout's results.
    int32_t GetPagesAcross() const { return m_pages_across; }
    int32_t GetPagesDown() const { return m_pages_down; }
    double GetPrintScale() const { return m_print_scale; }
    const CZRRect& GetPrintableRect() const { return m_printable_rect; }
    const std::vector<double>& GetColumnBreaks() const { return m_column_breaks; }
    const std::vector<double>& GetRowBreaks() const { return m_row_breaks; }
    const QPPrintInfo& GetPrintInfo() const { return m_print_info; }

    // --- view operations -------------------------------------------------------------------
    // Cancels in-place editing and redraws the rows.
    virtual void RefreshView() {}
    // Whether the filter of that index applies to this view.
    virtual bool CanApplyFilter(int32_t index) { return false; }
    virtual void RebuildGrid() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // --- undo --------------------------------------------------------------------------------
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPViewControllerProp>();
    }
    // Runs before the controller is marked deleted: it hears nothing more.
    void OnDelete() override { SuspendEventHandling(); }
    // Coming back turns event handling on; going away turns it off.
    void OnUndoRedo(int32_t change_code) override;
    // Clears both enabled flags (kernel events and document notifications).
    void SuspendEventHandling();
    bool IsHandlingEvents() const { return IsEnabled() && IsListening(); }

    // --- document notifications --------------------------------------------------------------
    // Every message counts as handled.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override { return true; }

    // --- printing delegate -------------------------------------------------------------------
    void GetPageCount(int32_t& pages) override { pages = 1; }
    // Set and clear the document's printing flag.
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    bool IsNotPrinting() const;

    // --- the active controller and the filter ------------------------------------------------
    // Activating deactivates the previously active controller first; deactivating a controller
    // that is not the active one does nothing.
    static void ActivateController(CQPViewController* controller, bool activate);
    static CQPViewController* GetActiveController();

    // -1 clears the filter and refreshes; another index is applied (and refreshes) only when
    // CanApplyFilter accepts it. Neither undone nor stored.
    void SetActiveFilter(int32_t index);
    int32_t GetActiveFilter() const { return m_active_filter; }

    IQPViewDocument* GetDocument() const { return m_document; }

    // The text under `key`, or `fallback` when the string table lacks it.
    static std::u16string KeyedText(int32_t key, const char16_t* fallback);

protected:
    IQPViewDocument* m_document;  // not owned
    int32_t m_active_filter = -1;
    CZRGridControl* m_printed_grid = nullptr;           // not owned
    CZRDDrawManager* m_printed_draw_manager = nullptr;  // not owned
    int32_t m_pages_across = 0;
    int32_t m_pages_down = 0;
    CZRRect m_printable_rect;
    CZRRect m_grid_extent;
    CZRRect m_chart_extent;
    double m_print_scale = 1.0;
    double m_border_width = 0.0;
    double m_border_height = 0.0;
    std::vector<double> m_column_breaks;
    std::vector<double> m_row_breaks;
    QPPrintInfo m_print_info;
    QPPrintCanvas m_canvas;
    const CZRPrinterInfo* m_printer_info = nullptr;  // not owned
    std::unique_ptr<CQPPrintingProperties> m_default_setup;

private:
    void PrintHeaderFooter(IKVGraphics& graphics, double& top, double& bottom, double left,
                           double right);
    void PrintBorders(IKVGraphics& graphics, int32_t column, int32_t row, double& left, double& top,
                      double& right, double& bottom);
    void PrintSlice(IKVGraphics& graphics, int32_t column, int32_t row, double left, double top);
    void PrintLegend(IKVGraphics& graphics, double left, double bottom);
};
