#pragma once
// What the command layer sees of the windows: the child frames inside the main window, the view
// a frame shows, and the main window that makes and activates frames. The Qt frames implement
// these; tests use fakes.

#include <cstdint>
#include <string>
#include <vector>

class CQPProject;
class IQPCommandTarget;

enum class EQPFrameKind : int32_t { kGantt, kResourceSheet, kProjectList, kNetDiagram };

// The active view of a frame as the workspace commands drive it.
class IQPCommandView {
public:
    virtual ~IQPCommandView() = default;
    // The id of the view's filter; -1 without one.
    virtual int32_t GetFilterID() const = 0;
    virtual void SetFilterID(int32_t id) = 0;
    // Whether the view's grid has a cell open for editing, and ending that edit.
    virtual bool IsEditing() const = 0;
    virtual void EndEditing() = 0;
    virtual std::u16string GetFontFace() const = 0;
    // Whole points.
    virtual int32_t GetFontSize() const = 0;
    virtual void SetFont(const std::u16string& face, int32_t size) = 0;
};

class IQPChildFrame {
public:
    virtual ~IQPChildFrame() = default;
    virtual EQPFrameKind GetFrameKind() const = 0;
    // The frame's view; null for the network diagram.
    virtual IQPCommandView* GetCommandView() = 0;
    // The project a Gantt frame shows; null for the other kinds.
    virtual CQPProject* GetShownProject() const { return nullptr; }
    // The frame's own commands; null without any.
    virtual IQPCommandTarget* GetCommandTarget() { return nullptr; }
};

// The main window as the document's commands use it.
class IQPFrameHost {
public:
    virtual ~IQPFrameHost() = default;
    // Null when no child frame is active.
    virtual IQPChildFrame* GetActiveChildFrame() const = 0;
    // The document's frames in the order they were made.
    virtual std::vector<IQPChildFrame*> GetChildFrames() const = 0;
    // Whether a frame of the kind can be made (its maker is registered).
    virtual bool CanCreateFrame(EQPFrameKind kind) const = 0;
    // Makes, shows and activates a frame of the kind (a Gantt frame for the project); null when
    // the kind cannot be made.
    virtual IQPChildFrame* CreateFrame(EQPFrameKind kind, CQPProject* project) = 0;
    virtual void ActivateFrame(IQPChildFrame* frame) = 0;
    // Routes a command as if the user had chosen it.
    virtual void SendCommand(int32_t id) = 0;
};
