#pragma once
// What the view controllers hand to the docking panes when their selection changes. The panes
// live above the views; their controllers implement these interfaces beside
// IQLDialogControllerBase, and a view reaches one by casting what the dialog registry hands out
// under the pane's number. An empty list clears a pane and disables it.

#include <cstdint>
#include <vector>

#include "framework/kernel/kernel.h"
#include "model/class_ids.h"

class IQPProject;
class IQPResource;
class IQPTreeItem;
class IQPViewDocument;
class IZRStyleContainer;

// Dialog numbers of the panes in the registry.
namespace hmp::views::panes {
inline constexpr int32_t kGeneral = 3;
inline constexpr int32_t kNotes = 4;
inline constexpr int32_t kProject = 5;
inline constexpr int32_t kFormat = 6;
}  // namespace hmp::views::panes

// The Notes pane: the note of the first selected task (or project root) or resource.
class IQLNotePane {
public:
    virtual ~IQLNotePane() = default;
    virtual void SetItems(const std::vector<IQPTreeItem*>& items,
                          CZRKernel<ql_ClassID>* kernel) = 0;
    virtual void SetResources(const std::vector<IQPResource*>& resources,
                              CZRKernel<ql_ClassID>* kernel) = 0;
};

// The Project pane: name, start, company and author of the selected projects.
class IQLProjectPane {
public:
    virtual ~IQLProjectPane() = default;
    virtual void SetProjects(const std::vector<IQPProject*>& projects,
                             CZRKernel<ql_ClassID>* kernel) = 0;
};

// The Format pane: colours and fill patterns of the selected bars or grid rows, each reached
// through its style. The document gives the undo history and the modified flag.
class IQLFormatPane {
public:
    virtual ~IQLFormatPane() = default;
    virtual void SetObjects(IQPViewDocument* document,
                            const std::vector<IZRStyleContainer*>& objects) = 0;
};
