#pragma once
// The workspace commands of the application document: switching and opening views, the Gantt
// view list and the filter list, undo and redo, the fonts of the active view, printing set-up,
// working time, workspace properties and reports, with their update rules.
//
// The active view is the view of the active child frame; a network-diagram frame, or no active
// frame, has none. Most commands that change or print the document are off while a view prints.
// A command whose frame cannot be made yet, or whose dialog is not registered, is off.
//
// The two id registries (the Gantt view list, 40000.., and the filter list, 41000..) are rebuilt
// each time the main frame shows one of the lists; an id is good until the next rebuild.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/command_router.h"

class CQPDocument;
class CQPProject;
class CZRFilter;
class CZRFilterManager;
class IQLDialogRegistry;
struct CZRPrinterInfo;

// Dialog numbers the document's commands open.
inline constexpr int32_t kDlgEditCalendar = 7;
inline constexpr int32_t kDlgReportList = 10;
inline constexpr int32_t kDlgWorkspaceProperties = 12;
inline constexpr int32_t kDlgFilter = 14;
inline constexpr int32_t kDlgPageSetup = 18;

// A dialog controller that is loaded with the document before it runs.
class IQPDocumentDialogController {
public:
    virtual ~IQPDocumentDialogController() = default;
    virtual void SetDocument(CQPDocument* document) = 0;
};

// A filter dialog's controller is also given the view whose filter it edits.
class IQPViewDialogController {
public:
    virtual ~IQPViewDialogController() = default;
    virtual void SetCommandView(IQPCommandView* view) = 0;
};

struct SQPChosenFont {
    std::u16string face;
    int32_t size_twips = 0;
    bool bold = false;
    bool italic = false;
};

// The windows the document's commands open.
class IQPDocumentCommandUi {
public:
    virtual ~IQPDocumentCommandUi() = default;
    // A font dialog preset with the face and size, sizes limited to the range; false when
    // cancelled.
    virtual bool ChooseFont(const std::u16string& face, int32_t size, int32_t min_size,
                            int32_t max_size, SQPChosenFont* chosen) = 0;
    // The default printer's paper orientation.
    virtual void SetPrinterOrientation(bool landscape) = 0;
    // The print set-up dialog; on OK fills the printer's measures and the chosen orientation.
    virtual bool RunPrintSetup(CZRPrinterInfo* info, bool* landscape) = 0;
};

// The file commands of the document (save, import, export), made elsewhere.
class IQPDocumentFileCommands {
public:
    virtual ~IQPDocumentFileCommands() = default;
    virtual void Save() = 0;
    virtual void SaveAs() = 0;
    virtual void ImportMsProjectToWorkspace() = 0;
    virtual void ExportOutline() = 0;
    virtual void ExportMsProjectXml() = 0;
};

namespace hmp::app {
// The range the view fonts keep to, in points.
inline constexpr int32_t kMinFontSize = 8;
inline constexpr int32_t kMaxFontSize = 48;
int32_t ClampFontSize(int32_t size);
}  // namespace hmp::app

class CQPDocumentCommands : public CQPCommandMap {
public:
    struct Services {
        CQPDocument* document = nullptr;
        IQPFrameHost* frames = nullptr;
        IQLDialogRegistry* dialogs = nullptr;
        CZRFilterManager* filters = nullptr;
        IQPDocumentCommandUi* ui = nullptr;
        // The application's printer measures; may be null.
        CZRPrinterInfo* printer_info = nullptr;
        // May be null while the file commands are not there.
        IQPDocumentFileCommands* files = nullptr;
        // Whether the network diagram can be shown; null: it can.
        std::function<bool()> can_show_network_diagram;
        // Told after the workspace properties were confirmed; may be null.
        std::function<void()> workspace_changed;
    };

    explicit CQPDocumentCommands(Services services);

    // The Gantt view list.
    void ResetGanttViewList();
    int32_t AddGanttViewListEntry(CQPProject* project);
    // Rebuilds the list from the document's projects in their order; the id bound to the
    // project, 0 when none.
    int32_t FindGanttViewCommand(CQPProject* project);
    CQPProject* GetGanttViewListProject(int32_t id) const;

    // The filter list.
    void ResetFilterList();
    int32_t AddFilterListEntry(CZRFilter* filter);
    CZRFilter* GetFilterListEntry(int32_t id) const;

    struct SQPListEntry {
        int32_t id;
        std::u16string caption;
    };
    // Rebuilds the Gantt view list from the document's projects and gives its entries.
    std::vector<SQPListEntry> RebuildGanttViewList();
    // Rebuilds the filter list for the active frame: the filters of the frame's row kind in id
    // order. Empty (and the list left alone) without a Gantt, resource or project frame; empty
    // (after the reset) while the document prints.
    std::vector<SQPListEntry> RebuildFilterList();
    // The filter drop-down: a Gantt, resource or project frame, a filter of its kind, and the
    // document not printing.
    bool CanShowFilterList() const;

    // Set by a Gantt frame when it becomes active.
    void SetLastGanttProject(CQPProject* project) { last_gantt_project_ = project; }
    CQPProject* GetLastGanttProject() const { return last_gantt_project_; }

    // The document's projects in the project manager's order.
    std::vector<CQPProject*> GetProjects() const;

    // The font boxes of the toolbar: a face chosen in the name box, a size (in twips) in the
    // size box. Both apply to the active view.
    void OnFontNameChosen(const std::u16string& face);
    void OnFontSizeChosen(int32_t twips);
    // Whether the font boxes take input, and what they show (size in twips).
    bool CanUseFontBoxes() const;
    std::u16string GetActiveFontFace() const;
    int32_t GetActiveFontSizeTwips() const;

private:
    // The row kind of the active frame's filters; -1 for other frames or none.
    int32_t ActiveFilterKind() const;
    IQPChildFrame* ActiveFrame() const;
    IQPCommandView* ActiveView() const;
    bool NotPrinting() const;
    bool HasDialog(int32_t number) const;
    bool RunDocumentDialog(int32_t number, IQPCommandView* view);
    void ShowFrame(EQPFrameKind kind);
    void ShowGanttViewListEntry(int32_t id);
    void RunGanttViewListButton();
    void ChooseFilter(int32_t id);
    void RunFont();
    void ApplyFont(const std::u16string& face, int32_t size);
    void RunPrintSetup();
    void SetPrinterOrientation();
    void SendToActiveFrame(int32_t id);
    void RegisterCommands();

    Services services_;
    std::map<int32_t, CQPProject*> gantt_views_;
    int32_t next_gantt_view_ = 0;
    std::map<int32_t, CZRFilter*> filter_list_;
    int32_t next_filter_ = 0;
    CQPProject* last_gantt_project_ = nullptr;
};
