// The document's network diagram: made with the document, never stored in the file, laid out
// afresh from the model when it is activated after a change or a read.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/document.h"
#include "gantt/nd_item_drawing.h"
#include "gantt/net_diagram_controller.h"
#include "gantt/net_diagram_view_data.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/link_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "tests/app/document_fixture.h"

namespace {

using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::SaveBytes;
using Bytes = std::vector<uint8_t>;

// Checks when a document's network diagram asks for a new layout and what that layout then shows.
// AddChain puts two linked tasks into a document in one transaction, reaching the managers through
// ManagerOf, and the tests then call Activate on the diagram's controller. The document's rebuild
// flag is the state under test: changes raise it and Activate lowers it, so a test has to activate
// once before it can tell which later change raised the flag. ShownBoxes reads the result back
// from the controller's records.
template <class I>
I* ManagerOf(CQPDocument& document, ql_ClassID id) {
    return dynamic_cast<I*>(document.GetObjectManager()->GetManagerByClassID(id));
}

// A -> B in a new project.
struct Chain {
    // These pointers refer to objects in the document's kernel, so a Chain is of use only while
    // that document lives.
    IQPProject* project = nullptr;
    IQPTask* a = nullptr;
    IQPTask* b = nullptr;
    // Null when the lookup after AddLink finds nothing; the test that edits the link asserts on
    // this first.
    IQPLink* link = nullptr;
};

// One transaction wraps the project, both tasks and the link, so a single undo takes them all
// back. Child index -1 appends, which puts A at index 0 and B at index 1 under the root task.
Chain AddChain(CQPDocument& document) {
    Chain chain;
    document.GetKernel()->BeginTransaction();
    chain.project = ManagerOf<IQPProjectManager>(document, kQPClassProjectManager)->AddProject();
    chain.a = chain.project->GetRootTask()->AddChildTask(-1);
    chain.a->SetName(u"A");
    chain.b = chain.project->GetRootTask()->AddChildTask(-1);
    chain.b->SetName(u"B");
    IQPLinkManager* links = ManagerOf<IQPLinkManager>(document, kQPClassLinkManager);
    links->AddLink(chain.a, chain.b, kQPLinkFinishToStart, 0.0, 2, false);
    chain.link = links->FindLink(chain.a, chain.b, kQPLinkFinishToStart);
    document.GetKernel()->EndTransaction();
    return chain;
}

// Counts the records whose node exists and is visible. The node pointer is tested first because a
// record may have none.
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
    // One box each for A and B; the project's root task adds none to the count.
    EXPECT_EQ(ShownBoxes(*view->GetController()), 2u);
    // The diagram's drawings are no step of the document's history.
    ASSERT_TRUE(document->CanUndo());
    // This one undo has to empty the project. If Activate had put a step of its own on the
    // history, the undo would take back that step and the two boxes would stay.
    ASSERT_TRUE(document->DoUndo());
    EXPECT_TRUE(document->IsNetDiagramRebuildNeeded());
    view->GetController()->Activate();
    EXPECT_EQ(ShownBoxes(*view->GetController()), 0u);
}

// After a layout, a change of what the boxes and edges show asks for the next one; other
// changes, and a change whose transaction was cancelled, leave the diagram as it is.
TEST(DocumentNetDiagram, OnlyChangesTheDiagramShowsAskForALayout) {
    // The field cancelled picks how the transaction ends, and relayout is the flag expected
    // afterwards. The last case makes the same edit as the first, so only the way the transaction
    // ends can explain their different results.
    struct Case {
        const char* what;
        std::function<void(CQPDocument&, const Chain&)> change;
        bool cancelled;
        bool relayout;
    };
    const Case cases[] = {
        {"task renamed", [](CQPDocument&, const Chain& c) { c.a->SetName(u"A2"); }, false, true},
        {"duration", [](CQPDocument&, const Chain& c) { c.b->SetDuration(3.0, 2); }, false, true},
        {"lag", [](CQPDocument&, const Chain& c) { c.link->SetLag(1.0, 2); }, false, true},
        {"task added",
         [](CQPDocument&, const Chain& c) { c.project->GetRootTask()->AddChildTask(-1); }, false,
         true},
        {"task deleted",
         [](CQPDocument&, const Chain& c) { c.project->GetRootTask()->DeleteChildTask(1); }, false,
         true},
        {"link deleted",
         [](CQPDocument& d, const Chain& c) {
             ManagerOf<IQPLinkManager>(d, kQPClassLinkManager)
                 ->DeleteLink(c.a, c.b, kQPLinkFinishToStart);
         },
         false, true},
        {"note", [](CQPDocument&, const Chain& c) { c.a->SetNote(u"Call first"); }, false, false},
        {"author", [](CQPDocument&, const Chain& c) { c.project->SetAuthor(u"Ann"); }, false,
         false},
        {"resource added",
         [](CQPDocument& d, const Chain&) {
             ManagerOf<IQPResourceManager>(d, kQPClassResourceManager)->CreateResource(1, true);
         },
         false, false},
        {"renamed, cancelled", [](CQPDocument&, const Chain& c) { c.a->SetName(u"A2"); }, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case keeps the flag and the edits of one case out of the next.
        std::unique_ptr<CQPDocument> document = NewDocument();
        const Chain chain = AddChain(*document);
        ASSERT_NE(chain.link, nullptr);
        // AddChain has raised the flag itself. Lowering it here, and asserting that it is down,
        // means the value read at the end comes from the case's own change.
        document->GetNetDiagramViewData()->GetController()->Activate();
        ASSERT_FALSE(document->IsNetDiagramRebuildNeeded());
        document->GetKernel()->BeginTransaction();
        c.change(*document, chain);
        if (c.cancelled) {
            document->GetKernel()->CancelTransaction();
        } else {
            document->GetKernel()->EndTransaction();
        }
        EXPECT_EQ(document->IsNetDiagramRebuildNeeded(), c.relayout);
    }
}

TEST(DocumentNetDiagram, ASavedDocumentHoldsNoDiagramAndAReadOneIsLaidOutAfresh) {
    std::unique_ptr<CQPDocument> source = NewDocument();
    AddChain(*source);
    source->GetNetDiagramViewData()->GetController()->Activate();
    // 510 is the id the view data gives for itself. The serialization manager must not know it
    // even right after a layout, when there are drawings that could be stored.
    EXPECT_EQ(source->GetSerializationManager()->FindItem(510), nullptr);
    const Bytes saved = SaveBytes(*source);

    std::unique_ptr<CQPDocument> copy = NewDocument();
    ASSERT_TRUE(LoadBytes(*copy, saved));
    CQPNetDiagramController* controller = copy->GetNetDiagramViewData()->GetController();
    // Loading only raises the flag; the records stay empty until Activate builds them from the
    // tasks just read.
    EXPECT_TRUE(controller->GetRecords().empty());
    EXPECT_TRUE(copy->IsNetDiagramRebuildNeeded());
    // Taken between the load and the layout, so the comparison at the end sees the effect of
    // Activate alone.
    const Bytes before = SaveBytes(*copy);
    controller->Activate();
    EXPECT_EQ(ShownBoxes(*controller), 2u);
    // Laying the diagram out changes nothing that is saved.
    EXPECT_EQ(SaveBytes(*copy), before);
}

}  // namespace
