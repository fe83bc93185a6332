/*
 * Registers three factories with the main window, one per frame kind. Each looks up the attached
 * document when a frame is requested, not at registration, so it follows a change of document. It
 * then builds the frame, gives it the document's view data and sets the opening size.
 */
#include "app/qt/view_frame_maker.h"

#include "app/document.h"
#include "app/qt/main_frame.h"
#include "app/qt/net_diagram_frame.h"
#include "app/qt/sheet_frame.h"
#include "gantt/net_diagram_view_data.h"
#include "views/sheet_view_data.h"

namespace {

// The size a frame opens at before a stored position applies.
constexpr int kFrameWidth = 900;
constexpr int kFrameHeight = 500;

}  // namespace

// The makers keep both pointers, so the application data must stay valid as long as frames can be
// made; it may be null, and dialogs are then not refreshed.
void RegisterViewFrameMakers(CMainFrame* main, CQPApplicationData* data) {
    main->RegisterFrameMaker(
        EQPFrameKind::kProjectList, [main, data](CQPProject*) -> CQPChildFrameWindow* {
            CQPDocument* document = main->AttachedDocument();
            // Checked before the frame is allocated: without a document or its view data the
            // caller gets null and nothing has to be undone.
            if (document == nullptr || !document->GetProjectViewData()) {
                return nullptr;
            }
            auto* frame = new CQPProjectFrame(CQPViewFrame::MainWindowServices(main, data));
            frame->SetViewData(document->GetProjectViewData());
            frame->resize(kFrameWidth, kFrameHeight);
            return frame;
        });
    // The project argument is ignored here as in the other makers, because the view data comes
    // from the document as a whole.
    main->RegisterFrameMaker(
        EQPFrameKind::kResourceSheet, [main, data](CQPProject*) -> CQPChildFrameWindow* {
            CQPDocument* document = main->AttachedDocument();
            if (document == nullptr || !document->GetResourceViewData()) {
                return nullptr;
            }
            auto* frame = new CQPResourceFrame(CQPViewFrame::MainWindowServices(main, data));
            frame->SetViewData(document->GetResourceViewData());
            frame->resize(kFrameWidth, kFrameHeight);
            return frame;
        });
    main->RegisterFrameMaker(
        EQPFrameKind::kNetDiagram, [main, data](CQPProject*) -> CQPChildFrameWindow* {
            CQPDocument* document = main->AttachedDocument();
            if (document == nullptr || !document->GetNetDiagramViewData()) {
                return nullptr;
            }
            auto* frame = new CQPNetDiagramFrame(CQPViewFrame::MainWindowServices(main, data));
            frame->SetViewData(document->GetNetDiagramViewData());
            frame->resize(kFrameWidth, kFrameHeight);
            return frame;
        });
}
