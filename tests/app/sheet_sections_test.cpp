// Sections 390 and 360 in the project document: the project list and the resource sheet save,
// reload and save to the same bytes with their rows bound again; a document of version 9 gets
// one row per project and resource in the managers' order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "model/class_ids.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "tests/app/document_file.h"
#include "tests/app/document_fixture.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_row.h"
#include "views/project_controller.h"
#include "views/resource_controller.h"
#include "views/sheet_view_data.h"

namespace {

using hmp::test::Bytes;
using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::SaveBytes;

std::vector<std::u16string> Names(CQPSheetController& sheet) {
    std::vector<std::u16string> names;
    CZRGridControl* grid = sheet.GetGridControl();
    for (int32_t i = grid->GetFirstDataRow(); i < grid->GetRowCount(); ++i) {
        CZRGridControlRow* row = grid->GetShownRow(i);
        // Only rows bound to their model object count.
        names.push_back(sheet.ObjectOfRow(row) != nullptr ? row->GetCell(1)->GetText() : u"?");
    }
    return names;
}

// Two projects and a work and a material resource; a project made and deleted first moves the
// ids away from those a fresh document gives when it reads them.
std::unique_ptr<CQPDocument> Populated() {
    std::unique_ptr<CQPDocument> document = NewDocument();
    auto* objects = document->GetObjectManager();
    auto* projects =
        dynamic_cast<IQPProjectManager*>(objects->GetManagerByClassID(kQPClassProjectManager));
    auto* resources =
        dynamic_cast<IQPResourceManager*>(objects->GetManagerByClassID(kQPClassResourceManager));
    document->GetKernel()->BeginTransaction();
    IQPProject* gone = projects->AddProject();
    projects->AddProject()->SetName(u"Alpha");
    projects->AddProject()->SetName(u"Beta");
    projects->DeleteProject(gone);
    IQPResource* welder = resources->CreateResource(1, true);
    welder->SetName(u"Welder");
    welder->SetStandardRate(25.0);
    resources->CreateResource(0, false)->SetName(u"Steel");
    document->GetKernel()->EndTransaction();
    return document;
}

TEST(SheetSections, TheSheetsSaveReloadAndSaveToTheSameBytes) {
    std::unique_ptr<CQPDocument> source = Populated();
    CQPProjectController* list = source->GetProjectViewData()->GetController();
    CQPResourceController* sheet = source->GetResourceViewData()->GetController();
    ASSERT_EQ(Names(*list), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    ASSERT_EQ(Names(*sheet), (std::vector<std::u16string>{u"Welder", u"Steel"}));
    const Bytes saved = SaveBytes(*source);

    std::unique_ptr<CQPDocument> fresh = NewDocument();
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    CQPProjectController* reloaded = fresh->GetProjectViewData()->GetController();
    EXPECT_EQ(Names(*reloaded), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_EQ(Names(*fresh->GetResourceViewData()->GetController()),
              (std::vector<std::u16string>{u"Welder", u"Steel"}));
    // The reopened document lists its own ids; reopened again, it saves the same bytes.
    const Bytes resaved = SaveBytes(*fresh);
    std::unique_ptr<CQPDocument> again = NewDocument();
    ASSERT_TRUE(LoadBytes(*again, resaved));
    EXPECT_EQ(Names(*again->GetResourceViewData()->GetController()),
              (std::vector<std::u16string>{u"Welder", u"Steel"}));
    EXPECT_EQ(SaveBytes(*again), resaved);

    // The reloaded list still follows the model.
    auto* projects = dynamic_cast<IQPProjectManager*>(
        fresh->GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    fresh->GetKernel()->BeginTransaction();
    projects->AddProject()->SetName(u"Gamma");
    fresh->GetKernel()->EndTransaction();
    EXPECT_EQ(Names(*reloaded), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));
}

TEST(SheetSections, AVersionNineDocumentGetsOneRowPerObjectInTheManagersOrder) {
    std::unique_ptr<CQPDocument> source = Populated();
    const Bytes nine = hmp::test::ComposeFile(
        CQPDocument::kSignature, 9, {{30, hmp::test::SectionBytes(*source->GetKernelSection())}});
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_TRUE(LoadBytes(*document, nine));
    std::vector<std::u16string> order;
    auto* projects = dynamic_cast<IQPProjectManager*>(
        document->GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
    for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
        order.push_back(it.GetCurrent()->GetName());
    }
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(Names(*document->GetProjectViewData()->GetController()), order);
    EXPECT_EQ(Names(*document->GetResourceViewData()->GetController()),
              (std::vector<std::u16string>{u"Welder", u"Steel"}));
    EXPECT_EQ(Names(*document->GetProjectViewData()->GetController()).front(), u"Alpha");
}

}  // namespace
