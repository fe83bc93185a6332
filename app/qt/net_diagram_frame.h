#pragma once
// The network diagram frame: one window showing the draw manager of the document's network
// diagram, "<document> : Network Diagram". It zooms and prints; the view data may change at
// any time. It has no keys of its own and leaves the panes alone when activated.

#include <memory>

#include "app/qt/view_frame.h"
#include "app/view_frame_commands.h"

class CQPNetDiagramController;
class CQPNetDiagramViewData;

class CQPNetDiagramFrame : public CQPViewFrame {
public:
    static constexpr char16_t kPositionValue[] = u"Net Diagram Frame Position";

    explicit CQPNetDiagramFrame(Services services, QWidget* parent = nullptr);
    ~CQPNetDiagramFrame() override;

    // Detaches the shown draw manager's view, stores the view data (null shows nothing) and
    // attaches its draw manager's view.
    void SetViewData(CQPNetDiagramViewData* view_data);
    CQPNetDiagramViewData* GetViewData() const { return view_data_; }
    CQPNetDiagramController* GetNetDiagramController() const;

    // CQPViewFrame
    CQPViewController* GetController() const override;

    // IQPChildFrame
    EQPFrameKind GetFrameKind() const override { return EQPFrameKind::kNetDiagram; }
    IQPCommandView* GetCommandView() override { return nullptr; }
    IQPCommandTarget* GetCommandTarget() override { return commands_.get(); }

protected:
    CZRView* ShownView() const override;
    void ClearViewData() override { view_data_ = nullptr; }

private:
    CQPNetDiagramViewData* view_data_ = nullptr;  // not owned
    std::unique_ptr<CQPNetDiagramFrameCommands> commands_;
};
