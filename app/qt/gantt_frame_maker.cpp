#include "app/qt/gantt_frame_maker.h"

#include <memory>

#include "app/application_data.h"
#include "app/document.h"
#include "app/document_commands.h"
#include "app/gantt_frame_view_data.h"
#include "app/qt/gantt_frame.h"
#include "app/qt/main_frame.h"
#include "gantt/gantt_view_data.h"
#include "gantt/gantt_view_manager.h"
#include "model/outline/project.h"

namespace {

// A view data as the frame shows it: the frame hears when the view data goes away.
class ViewDataFrameView : public CQPGanttFrameViewData, public IQPGanttViewDataListener {
public:
    ViewDataFrameView(CQPGanttViewData* view_data, IQLDialogRegistry* dialogs,
                      CZRBroadcaster* filters)
        : CQPGanttFrameViewData(view_data->GetController(), view_data->GetGridKernel(),
                                view_data->GetDrawKernel(),
                                std::make_unique<CQPGanttControllerCommands>(
                                    view_data->GetController(), dialogs, filters)),
          view_data_(view_data) {}
    void SetFrameListener(IQPGanttFrameViewListener* listener) override {
        CQPGanttFrameViewData::SetFrameListener(listener);
        if (view_data_ != nullptr) {
            view_data_->SetListener(listener != nullptr ? this : nullptr);
        }
        // Detached for good: the view data may go before this object does.
        if (listener == nullptr) {
            view_data_ = nullptr;
        }
    }
    void OnViewDataRemoved(CQPGanttViewData* view_data) override {
        if (view_data != view_data_) {
            return;
        }
        ViewGone();
        view_data_ = nullptr;
    }

private:
    CQPGanttViewData* view_data_;  // not owned; null once it went away
};

}  // namespace

void RegisterGanttFrameMaker(CMainFrame* main, CQPApplicationData* data) {
    main->RegisterFrameMaker(
        EQPFrameKind::kGantt, [main, data](CQPProject* project) -> CQPChildFrameWindow* {
            CQPDocument* document = main->AttachedDocument();
            CQPGanttViewManager* views = document ? document->GetGanttViewManager() : nullptr;
            if (views == nullptr) {
                return nullptr;
            }
            if (project == nullptr) {
                CQPDocumentCommands* commands = main->GetDocumentCommands();
                project = commands ? commands->GetLastGanttProject() : nullptr;
                if (project == nullptr && commands != nullptr && !commands->GetProjects().empty()) {
                    project = commands->GetProjects().front();
                }
            }
            CQPGanttViewData* view_data =
                project ? views->FindViewData(project->GetObjectID()) : nullptr;
            if (view_data == nullptr || view_data->GetController() == nullptr) {
                return nullptr;
            }
            auto* frame = new CQPGanttFrame(CQPGanttFrame::MainWindowServices(main, data));
            frame->SetOwnedGanttView(std::make_unique<ViewDataFrameView>(
                view_data, data != nullptr ? &data->GetDialogFactory() : nullptr,
                data != nullptr ? &data->GetFilterManager() : nullptr));
            frame->resize(900, 500);
            return frame;
        });
}
