#pragma once
// The project list and resource sheet frames: one window showing the grid of the sheet's view
// data, "<document> : Projects" or "<document> : Resource Sheet". Their commands go to the
// sheet's controller (CQPSheetFrameCommands); while the controller is the active one and the
// grid edits no cell they take Ctrl+C / Ctrl+Insert, Ctrl+V / Shift+Insert, Ctrl+X, Insert
// (add a project or resource) and Delete (delete the selection) before the accelerators.
// Activated by the main window, they bring their pane ("Project" or "Resource") to the front.

#include <memory>

#include "app/qt/view_frame.h"
#include "app/view_frame_commands.h"

class CQPSheetController;
class CQPSheetViewData;

class CQPSheetFrame : public CQPViewFrame {
public:
    ~CQPSheetFrame() override;

    // The view data whose grid the window shows (null shows nothing).
    void SetViewData(CQPSheetViewData* view_data);
    CQPSheetViewData* GetViewData() const { return view_data_; }
    CQPSheetController* GetSheetController() const;
    EQPSheetKind GetSheetKind() const { return kind_; }

    // CQPViewFrame
    CQPViewController* GetController() const override;

    // IQPChildFrame
    EQPFrameKind GetFrameKind() const override;
    IQPCommandView* GetCommandView() override { return nullptr; }
    IQPCommandTarget* GetCommandTarget() override { return commands_.get(); }

protected:
    CQPSheetFrame(EQPSheetKind kind, Services services, QWidget* parent);

    CZRView* ShownView() const override;
    void ClearViewData() override { view_data_ = nullptr; }
    bool HandleViewKey(QKeyEvent* key, bool override_only) override;

private:
    EQPSheetKind kind_;
    CQPSheetViewData* view_data_ = nullptr;  // not owned
    std::unique_ptr<CQPSheetFrameCommands> commands_;
};

class CQPProjectFrame : public CQPSheetFrame {
public:
    static constexpr char16_t kPositionValue[] = u"Project Frame Position";
    static constexpr int32_t kPane = 1116;

    explicit CQPProjectFrame(Services services, QWidget* parent = nullptr);
};

class CQPResourceFrame : public CQPSheetFrame {
public:
    static constexpr char16_t kPositionValue[] = u"Resource Frame Position";
    static constexpr int32_t kPane = 101;

    explicit CQPResourceFrame(Services services, QWidget* parent = nullptr);
};
