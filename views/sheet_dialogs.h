#pragma once
// What the sheet controllers hand to the dialogs and panes, and the clipboard payloads they
// copy and paste. The dialogs live above the views; their controllers implement these beside
// IQLDialogControllerBase and are reached by casting what the dialog registry hands out. The
// clipboard payloads are the sheets' view data's (CQPSheetPayload).

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_object.h"
#include "views/pane_dialogs.h"

class CZRGridControl;
class CZRGridControlNode;
class IQPProject;
class IQPResource;
class IQPTreeItem;
class IQPViewDocument;
class IQLFormatManager;

// Dialog numbers of the registry.
namespace hmp::views::dialogs {
inline constexpr int32_t kColumnCustomization = 0;
inline constexpr int32_t kResourcePane = 2;
inline constexpr int32_t kNotePane = 4;
inline constexpr int32_t kProjectPane = 5;
inline constexpr int32_t kLinePane = 6;
inline constexpr int32_t kAssignmentPane = 13;
}  // namespace hmp::views::dialogs

class IQLColumnsDialog {
public:
    virtual ~IQLColumnsDialog() = default;
    virtual void SetGrid(CZRGridControl* grid) = 0;
};

// The modeless panes beside those of pane_dialogs.h; an empty list lets go of what a pane
// showed.
// The Resource pane takes the document's formats for its cost texts.
class IQLResourcePane {
public:
    virtual ~IQLResourcePane() = default;
    virtual void SetResources(const std::vector<IQPResource*>& resources,
                              IQLFormatManager* formats) = 0;
};

class IQLLinePane {
public:
    virtual ~IQLLinePane() = default;
    virtual void SetObjects(const std::vector<CZRGridControlNode*>& rows,
                            IQPViewDocument* document) = 0;
};

class IQLAssignmentPane {
public:
    virtual ~IQLAssignmentPane() = default;
    // reload 0 ignores an unchanged list; invalidView nonzero: the caller is not the Gantt chart.
    virtual void SetTasks(const std::vector<IQPTreeItem*>& tasks, CZRKernel<ql_ClassID>* kernel,
                          int32_t reload, int32_t invalidView) = 0;
};

// The clipboard payload of one sheet (projects or resources).
class IQPSheetClipboard {
public:
    virtual ~IQPSheetClipboard() = default;
    // Puts the objects (in the order given) on the clipboard; false when nothing was put.
    virtual bool Copy(const std::vector<IZRObject*>& objects, IQPViewDocument* document) = 0;
    // Whether the clipboard holds this sheet's format.
    virtual bool CanPaste() const = 0;
    // Adds the clipboard's objects to the document in one undo step; false when the payload
    // was missing or bad (the document is then as it was). `finish` runs inside that step once
    // the objects and their rows are in.
    virtual bool Paste(IQPViewDocument* document, const std::function<void()>& finish = {}) = 0;
};
