// The document's network diagram: made with the document, never stored in the file, laid out
// afresh from the model when it is activated after a change or a read.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/document.h"
#include "gantt/nd_item_drawing.h"
#include "gantt/net_diagram_controller.h"
#include "gantt/net_diagram_view_data.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "tests/app/document_fixture.h"

namespace {

using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::SaveBytes;
using Bytes = std::vector<uint8_t>;

template <class I>
I* ManagerOf(CQPDocument& document, ql_ClassID id) {
    return dynamic_cast<I*>(document.GetObjectManager()->GetManagerByClassID(id));
}

// A -> B in a new project.
void AddChain(CQPDocument& document) {
    document.GetKernel()->BeginTransaction();
    IQPProject* project =
        ManagerOf<IQPProjectManager>(document, kQPClassProjectManager)->AddProject();
    IQPTask* a = project->GetRootTask()->AddChildTask(-1);
    a->SetName(u"A");
    IQPTask* b = project->GetRootTask()->AddChildTask(-1);
    b->SetName(u"B");
    ManagerOf<IQPLinkManager>(document, kQPClassLinkManager)
        ->AddLink(a, b, kQPLinkFinishToStart, 0.0, 2, false);
    document.GetKernel()->EndTransaction();
}

size_t ShownBoxes(CQPNetDiagramController& controller) {
    size_t shown = 0;
    for (const auto& entry : controller.GetRecords()) {
        shown += entry.second->node && entry.second->node->GetVisibleState() ? 1 : 0;
    }
    return shown;
}

TEST(DocumentNetDiagram, ChangesSetTheFlagWhichActivationLaysOutAndClears) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    CQPNetDiagramViewData* view = document->GetNetDiagramViewData();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetID(), 510);
    EXPECT_FALSE(document->IsNetDiagramRebuildNeeded());
    AddChain(*document);
    EXPECT_TRUE(document->IsNetDiagramRebuildNeeded());
    view->GetController()->Activate();
    EXPECT_FALSE(document->IsNetDiagramRebuildNeeded());
    EXPECT_EQ(ShownBoxes(*view->GetController()), 2u);
    // The diagram's drawings are no step of the document's history.
    ASSERT_TRUE(document->CanUndo());
    ASSERT_TRUE(document->DoUndo());
    EXPECT_TRUE(document->IsNetDiagramRebuildNeeded());
    view->GetController()->Activate();
    EXPECT_EQ(ShownBoxes(*view->GetController()), 0u);
}

TEST(DocumentNetDiagram, ASavedDocumentHoldsNoDiagramAndAReadOneIsLaidOutAfresh) {
    std::unique_ptr<CQPDocument> source = NewDocument();
    AddChain(*source);
    source->GetNetDiagramViewData()->GetController()->Activate();
    EXPECT_EQ(source->GetSerializationManager()->FindItem(510), nullptr);
    const Bytes saved = SaveBytes(*source);

    std::unique_ptr<CQPDocument> copy = NewDocument();
    ASSERT_TRUE(LoadBytes(*copy, saved));
    CQPNetDiagramController* controller = copy->GetNetDiagramViewData()->GetController();
    EXPECT_TRUE(controller->GetRecords().empty());
    EXPECT_TRUE(copy->IsNetDiagramRebuildNeeded());
    const Bytes before = SaveBytes(*copy);
    controller->Activate();
    EXPECT_EQ(ShownBoxes(*controller), 2u);
    // Laying the diagram out changes nothing that is saved.
    EXPECT_EQ(SaveBytes(*copy), before);
}

}  // namespace
