// What the document gives the views: the row-data managers as sections 240, 270 and 300, the
// view fonts, the printing flag and the broadcaster the controllers hear.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/document.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "gantt/time_scale.h"
#include "model/class_ids.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "tests/app/document_fixture.h"
#include "views/font_data_manager.h"
#include "views/project_data_manager.h"
#include "views/resource_data_manager.h"
#include "views/task_data_manager.h"

namespace {

using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::SaveBytes;
using Bytes = std::vector<uint8_t>;

// Checks a document with no window involved, through the objects it hands out: managers found by
// section number or class id, fonts edited under the kernel's transactions, and a round trip
// through byte vectors. The two helpers cast with dynamic_cast, so they give null when the manager
// is of another type, and the tests use the result without checking it. Projects, tasks, resources
// and fonts are edited between BeginTransaction and EndTransaction. Each test builds its own
// documents, so nothing carries over from one to the next.
IQPProjectManager* Projects(CQPDocument& document) {
    return dynamic_cast<IQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
}

IQPResourceManager* Resources(CQPDocument& document) {
    return dynamic_cast<IQPResourceManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassResourceManager));
}

TEST(DocumentViews, ANewDocumentHasTheManagersAndArial8) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    CZRSerializationManager* sections = document->GetSerializationManager();
    // These compare pointers: the section must be the same object the getter returns, not an equal
    // one.
    EXPECT_EQ(sections->FindItem(240), document->GetTaskDataManager());
    EXPECT_EQ(sections->FindItem(270), document->GetResourceDataManager());
    EXPECT_EQ(sections->FindItem(300), document->GetProjectDataManager());
    CQPFontDataManager* fonts = document->GetFontDataManager();
    ASSERT_NE(fonts, nullptr);
    for (const CZRFontDataSrc* source :
         {fonts->GetGanttFont(), fonts->GetResourceFont(), fonts->GetProjectFont()}) {
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetFaceName(), u"Arial");
        EXPECT_EQ(source->GetSize(false), 8);
        EXPECT_EQ(source->GetSize(true), 8);
    }
    // Headers and footers print in the default source's large font: Arial at 1.2 x 8.
    ASSERT_NE(fonts->GetDefaultFont().GetLargeFont(true), nullptr);
    // 1.2 has no exact binary form, so the product is compared with EXPECT_DOUBLE_EQ, which allows
    // a few units of rounding.
    EXPECT_DOUBLE_EQ(fonts->GetDefaultFont().GetLargeFont(true)->Size(), 9.6);
    // Whatever NewDocument does to set the document up must not be left as a step the user could
    // undo.
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->IsPrinting());
    document->SetPrinting(true);
    EXPECT_TRUE(document->IsPrinting());
}

TEST(DocumentViews, AGanttFontChangeAndItsUndo) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    CQPFontDataManager* fonts = document->GetFontDataManager();
    document->GetKernel()->BeginTransaction();
    // 60 is above the largest size allowed: the clamp brings it to 48, the size read back below.
    fonts->EditFonts()->gantt.BuildFontsForSize(static_cast<int32_t>(fonts->ClampFontSize(60)));
    document->GetKernel()->EndTransaction();
    EXPECT_EQ(fonts->GetGanttFont()->GetSize(false), 48);
    // One undo has to take back the whole transaction, from 48 to 8, and one redo has to bring it
    // back.
    ASSERT_TRUE(document->DoUndo());
    EXPECT_EQ(fonts->GetGanttFont()->GetSize(false), 8);
    ASSERT_TRUE(document->DoRedo());
    EXPECT_EQ(fonts->GetGanttFont()->GetSize(false), 48);
}

TEST(DocumentViews, RowDataSaveAndReopenWithTheirTimeScales) {
    std::unique_ptr<CQPDocument> source = NewDocument();
    source->GetKernel()->BeginTransaction();
    // This project takes an id ahead of Bridge and is deleted before the save. The copy gives out
    // its own ids, so Bridge gets a different one there, and its row data must be found under the
    // new id.
    IQPProject* gone = Projects(*source)->AddProject();
    IQPProject* project = Projects(*source)->AddProject();
    project->SetName(u"Bridge");
    IQPTask* task = project->GetRootTask()->AddChildTask(-1);
    task->SetName(u"Piers");
    IQPResource* resource = Resources(*source)->CreateResource(1, false);
    resource->SetName(u"Crane");
    Projects(*source)->DeleteProject(gone);
    source->GetKernel()->EndTransaction();
    // The test never adds this entry: the project has its attributes once the transaction has
    // ended. The cast reaches the concrete time scale, whose units are set below.
    auto* scale = dynamic_cast<CQPTimeScale*>(
        source->GetProjectDataManager()->FindProjectAttrib(project)->GetTimeScale());
    ASSERT_NE(scale, nullptr);
    scale->SetBottomTierUnits(kQPUnitHours);
    const Bytes saved = SaveBytes(*source);

    std::unique_ptr<CQPDocument> copy = NewDocument();
    ASSERT_TRUE(LoadBytes(*copy, saved));
    IQPProject* loaded = nullptr;
    // The loop keeps the last project it meets. Only Bridge outlived the save, and the name check
    // confirms it.
    for (auto it = Projects(*copy)->CreateIterator(); !it.IsDone(); it.Next()) {
        loaded = it.GetCurrent();
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), u"Bridge");
    EXPECT_NE(loaded->GetObjectID(), project->GetObjectID());
    CQPProjectAttrib* attributes = copy->GetProjectDataManager()->FindProjectAttrib(loaded);
    ASSERT_NE(attributes, nullptr);
    auto* loaded_scale = dynamic_cast<CQPTimeScale*>(attributes->GetTimeScale());
    ASSERT_NE(loaded_scale, nullptr);
    EXPECT_EQ(loaded_scale->GetBottomTierUnits(), kQPUnitHours);
    IQPTask* loaded_task = loaded->GetRootTask()->GetChildTask(0);
    ASSERT_NE(copy->GetTaskDataManager()->FindTaskData(loaded_task), nullptr);
    EXPECT_EQ(copy->GetTaskDataManager()->FindTaskData(loaded_task)->GetName(), u"Piers");
    EXPECT_EQ(copy->GetResourceDataManager()->GetResourceDataCount(), 1u);
    // The reopened document lists its own ids; reopened again, it saves the same bytes.
    const Bytes resaved = SaveBytes(*copy);
    std::unique_ptr<CQPDocument> again = NewDocument();
    ASSERT_TRUE(LoadBytes(*again, resaved));
    // The comparison is with the second save, not the first, because the ids changed on the first
    // load. From then on a load and save must change nothing.
    EXPECT_EQ(SaveBytes(*again), resaved);

    // A load that fails in the row data leaves the open document as it was.
    Bytes cut = saved;
    // Only the end of the stream is lost, so the load gets through the earlier bytes before it
    // fails.
    cut.resize(cut.size() - 10);
    EXPECT_FALSE(LoadBytes(*copy, cut));
    // The same pointer must come back, so the failed load may not even rebuild the attributes. The
    // save after it compares the contents as well.
    EXPECT_EQ(copy->GetProjectDataManager()->FindProjectAttrib(loaded), attributes);
    EXPECT_EQ(SaveBytes(*copy), resaved);
}

}  // namespace
