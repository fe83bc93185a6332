// The network diagram's controller: activation and the rebuild flag, stale drawings, zoom, box
// texts, notifications, printing and the stored records.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "drawing/selection_manager.h"
#include "framework/kernel/application.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/services/class_id.h"
#include "net_diagram_fixture.h"
#include "reports/format_manager.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"

namespace hmp::gantt::test {
namespace {

using NetDiagramController = NetDiagramFixture;

// A document notification as the document sends it.
class DocumentMessage : public CZRNotificationMessage {
public:
    using CZRNotificationMessage::CZRNotificationMessage;
    // Reports the document message's class, so that a receiver telling messages apart by their
    // class takes this one for the document's own. The inherited constructor supplies the code.
    const ClassID* GetTypeDescriptor() const override {
        return ZR_CLASS_ID(CQPNotificationDocumentMessage);
    }
};

TEST_F(NetDiagramController, ActivationRebuildsOnlyWithTheFlagAndClearsIt) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Link(a, b);
    // Without the flag: nothing is laid out.
    Controller().Activate();
    // The tasks and their link already exist, so the empty records come from the flag being off
    // and not from a lack of anything to lay out.
    EXPECT_TRUE(Controller().GetRecords().empty());
    flag.needed = true;
    Controller().Activate();
    EXPECT_FALSE(flag.needed);
    // A cell reads as column, then row. B follows A, so it stands one column to the right in the
    // same row.
    EXPECT_EQ(Cell(u"B"), "1,0");
    EXPECT_EQ(LinkDrawings(), 1u);
}

TEST_F(NetDiagramController, RebuildingTwiceKeepsTheLinkDrawings) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    IQPTask* c = Task(u"C");
    Link(a, b);
    Link(b, c);
    Controller().Rebuild();
    // The pointers are kept from the first rebuild and compared after the second: equal addresses
    // mean that the drawings were reused, not deleted and made again.
    const CQLDGanttLink* first = Record(a)->links.begin()->second.drawing;
    const CQLDNDItemDrawing* box = Record(b)->node;
    Controller().Rebuild();
    EXPECT_EQ(Record(a)->links.size(), 1u);
    EXPECT_EQ(Record(a)->links.begin()->second.drawing, first);
    EXPECT_EQ(Record(b)->node, box);
    // Counts the link drawings apart from the records, so a duplicate that no record refers to
    // would be noticed.
    EXPECT_EQ(LinkDrawings(), 2u);
}

TEST_F(NetDiagramController, ADeletedLinkLosesItsDrawingAtTheNextActivation) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    IQPTask* c = Task(u"C");
    Link(a, b);
    Link(a, c);
    flag.needed = true;
    Controller().Activate();
    ASSERT_EQ(LinkDrawings(), 2u);
    Edit([&] { Links()->DeleteLink(a, c, kQPLinkFinishToStart); });
    // The first activation cleared the flag, so it has to be set again or the deleted link would
    // still have its drawing.
    flag.needed = true;
    Controller().Activate();
    EXPECT_EQ(LinkDrawings(), 1u);
    EXPECT_EQ(Edges(), (std::vector<std::string>{"A>B"}));
    // C is now a root of its own: first column, below A's rows.
    EXPECT_EQ(Cell(u"C"), "0,1");
}

TEST_F(NetDiagramController, ADeletedTaskLeavesNoBox) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Link(a, b);
    Controller().Rebuild();
    Edit([&] { project->GetRootTask()->DeleteChildTask(1); });
    Controller().Rebuild();
    size_t shown = 0;
    // Looks through the kernel's objects instead of the controller's records, since a box could
    // lose its record and still be on the diagram. An object may remain in the map when dead or
    // hidden, so just live, visible boxes are counted.
    for (const auto& entry : view->GetDrawKernel()->GetObjectManager()->GetObjects()) {
        auto* box = dynamic_cast<CQLDNDItemDrawing*>(entry.second);
        shown += box && box->IsAlive() && box->GetVisibleState() ? 1 : 0;
    }
    EXPECT_EQ(shown, 1u);
    // The link goes with the task it was attached to, though it was not deleted by a call of its
    // own.
    EXPECT_EQ(LinkDrawings(), 0u);
}

TEST_F(NetDiagramController, ZoomInAndOutThreeTimesRestoresTheScale) {
    Task(u"A");
    Controller().Rebuild();
    // Copies the scale by value. GetScale returns a pointer, and reading through it after zooming
    // would give the new scale.
    const ZRViewScale before = *Chart().GetView().GetScale();
    for (int i = 0; i < 3; ++i) {
        Controller().ZoomIn();
    }
    EXPECT_EQ(Controller().GetZoomSteps(), 3);
    // One step multiplies the scale by 1.1, so three make 1.1 x 1.1 x 1.1 = 1.331.
    EXPECT_NEAR(Chart().GetView().GetScale()->x, before.x * 1.331, 1e-9);
    for (int i = 0; i < 3; ++i) {
        Controller().ZoomOut();
    }
    EXPECT_EQ(Controller().GetZoomSteps(), 0);
    // The scale goes up and back down in floating point, so it is compared with a tiny tolerance;
    // the step count above is an integer and must be exactly 0.
    EXPECT_NEAR(Chart().GetView().GetScale()->x, before.x, 1e-12);
    EXPECT_NEAR(Chart().GetView().GetScale()->y, before.y, 1e-12);
    // While printing, no zoom.
    doc.SetPrinting(true);
    Controller().ZoomIn();
    // Neither direction has been stepped since the count returned to 0, so a zoom that got through
    // would leave it at 1.
    EXPECT_EQ(Controller().GetZoomSteps(), 0);
    doc.SetPrinting(false);
}

TEST_F(NetDiagramController, ADurationInWeeksShowsWeeks) {
    CQLFormatManager formats;
    Controller().SetFormatManager(&formats);
    IQPTask* task = Task(u"A");
    Edit([&] { task->SetDurationInUnit(2.0, 3); });
    ASSERT_EQ(task->GetDurationUnit(), 3);
    Controller().Rebuild();
    const CQLDNDItemDrawing* box = Record(task)->node;
    EXPECT_EQ(box->GetField(CQLDNDItemDrawing::kDuration), formats.FormatDuration(2.0, 3));
    // The slacks are expected in the task's own duration unit, not in a fixed one: the value is
    // asked for in unit 3 and formatted with unit 3.
    EXPECT_EQ(box->GetField(CQLDNDItemDrawing::kEarlySlack),
              formats.FormatDuration(task->GetDesignESEFSlackInUnit(3), 3));
    EXPECT_EQ(box->GetField(CQLDNDItemDrawing::kLateSlack),
              formats.FormatDuration(task->GetDesignLSLFSlackInUnit(3), 3));
    // Makes the checks above meaningful: if units 2 and 3 gave the same text, a box showing the
    // wrong unit would still pass.
    EXPECT_NE(formats.FormatDuration(2.0, 3), formats.FormatDuration(2.0, 2));
    EXPECT_EQ(box->GetField(CQLDNDItemDrawing::kCost), formats.FormatCost(0.0));
    // The format manager is a local of this test and is destroyed before the fixture, so the
    // controller must let go of it first.
    Controller().SetFormatManager(nullptr);
}

TEST_F(NetDiagramController, DocumentCodeZeroRefreshesEveryBoxOtherCodesNone) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Controller().Rebuild();
    // Renamed without the diagram hearing it.
    Edit([&] {
        a->SetName(u"A2");
        b->SetName(u"B2");
    });
    struct Case {
        int32_t code;
        const char16_t* name_a;
    };
    // Code 0 has to come last. Once it has refreshed the boxes they show the new names, and it
    // could no longer be seen that codes 1 and 2 leave them alone.
    for (const Case& c : {Case{1, u"A"}, Case{2, u"A"}, Case{0, u"A2"}}) {
        DocumentMessage message(c.code);
        doc.GetViewBroadcaster()->BroadcastMessage(&message);
        EXPECT_EQ(Record(a)->node->GetField(CQLDNDItemDrawing::kName), c.name_a) << c.code;
    }
    // The loop watches A; this shows that the same message reached the second box too.
    EXPECT_EQ(Record(b)->node->GetField(CQLDNDItemDrawing::kName), u"B2");
}

TEST_F(NetDiagramController, PrintingClearsTheSelectionFirst) {
    IQPTask* a = Task(u"A");
    Controller().Rebuild();
    Record(a)->node->Select();
    ASSERT_TRUE(Record(a)->node->IsSelected());
    int32_t pages = 0;
    // Asking for the page count is enough to clear the selection. The box is selected again
    // afterwards, so that OnBeginPrinting is tested by itself.
    Controller().GetPageCount(pages);
    EXPECT_FALSE(Record(a)->node->IsSelected());
    Record(a)->node->Select();
    Controller().OnBeginPrinting();
    EXPECT_FALSE(Record(a)->node->IsSelected());
    EXPECT_TRUE(doc.IsPrinting());
    Controller().OnEndPrinting();
    EXPECT_FALSE(doc.IsPrinting());
}

// The printed chart is the boxes' bounds with a margin of 10 left and above.
TEST_F(NetDiagramController, PrintsTheBoxesBoundsWithAMarginLeftAndAbove) {
    CZRPrinterInfo printer;
    printer.printer_dpi_x = printer.printer_dpi_y = 600.0;
    printer.screen_dpi_x = printer.screen_dpi_y = 96.0;
    // At 600 dots per inch the sheet is about 11.7 by 8.3 inches, or roughly 1122 by 794 units at
    // 96 per inch. The chart below, 527 by 150 with its margins, fits on one page.
    printer.printable_width_pixels = 7016.0;
    printer.printable_height_pixels = 4961.0;
    Controller().SetPrinterInfo(&printer);
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Link(a, b);
    Controller().Rebuild();
    const CZRRect extent = Controller().GetPrintChartExtent(CZRRect());
    EXPECT_EQ(extent.left, -10.0);
    EXPECT_EQ(extent.top, -10.0);
    // B's box starts at 287, which is the first box's width of 230 and a gap of 57. The right and
    // bottom edges are those of the boxes, without a margin.
    EXPECT_EQ(extent.right, 287.0 + 230.0);
    EXPECT_EQ(extent.bottom, 140.0);
    int32_t pages = 0;
    Controller().GetPageCount(pages);
    EXPECT_EQ(pages, 1);
    Controller().SetPrinterInfo(nullptr);
}

// A new document's header and footer on the printed page: the document title with the view's
// name, the page of the page total; the project dates are the document's, no project title.
TEST_F(NetDiagramController, ThePrintedPageCarriesTheViewTitleAndThePageNumber) {
    CZRPrinterInfo printer;
    printer.printer_dpi_x = printer.printer_dpi_y = 600.0;
    printer.screen_dpi_x = printer.screen_dpi_y = 96.0;
    printer.printable_width_pixels = 7016.0;
    printer.printable_height_pixels = 4961.0;
    Controller().SetPrinterInfo(&printer);
    doc.print_setup.SetHeaderCenter(u"&v");
    doc.print_setup.SetFooterCenter(u"Page &p of &r ");
    // Names the project so that the &n check below means something: the tag still expands to
    // nothing, so it is not filled from the project's name.
    Edit([&] { project->SetName(u"Fit-out"); });
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Link(a, b);
    Controller().Rebuild();
    int32_t pages = 0;
    Controller().GetPageCount(pages);
    ASSERT_EQ(pages, 1);
    const QPPrintInfo& info = Controller().GetPrintInfo();
    std::u16string text;
    ASSERT_TRUE(Controller().ExpandHeaderFooterTags(u"&v", text, &info));
    EXPECT_EQ(text, u"Plan : Network Diagram");
    // The brackets show that the tag was replaced by an empty text; without them, an expansion
    // that returned nothing at all would look the same.
    ASSERT_TRUE(Controller().ExpandHeaderFooterTags(u"[&n]", text, &info));
    EXPECT_EQ(text, u"[]");
    EXPECT_FALSE(info.start_date.empty());

    hmp::test::CKVRecordingGraphics paper;
    Controller().PrintPage(1, &paper);
    // Keeps the texts in the order in which they were drawn, because the header is expected to be
    // the first of them.
    std::vector<std::u16string> drawn;
    for (const auto& call : paper.calls) {
        if (call.name == "DrawTextBox") {
            drawn.push_back(call.text);
        }
    }
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn.front(), u"Plan : Network Diagram");
    // The blank after &r in the footer's setting is kept, so the expected text ends with one too.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"Page 1 of 1 "), drawn.end());
    // The boxes print below the header band.
    const double band = Controller().GetHeaderBandHeight();
    const CZRRect page = Controller().GetPrintableRect();
    for (const auto& call : paper.calls) {
        if (call.name == "DrawTextBox" && call.text == u"A") {
            ASSERT_FALSE(call.device.empty());
            // The recorded device points have the page's transformation applied, which puts them
            // in the same coordinates as the printable rectangle. The top of that rectangle plus
            // the band is where the chart may begin.
            EXPECT_GT(call.device.front().y, page.top + band);
        }
    }
    Controller().SetPrinterInfo(nullptr);
}

TEST_F(NetDiagramController, TheExtentGrowsByTenOnEachSide) {
    CZRRect extent(0, 0, 230, 140);
    // The message carries a pointer to the rectangle, and the receiver widens it in place. Here
    // the margin is added on all four sides, unlike the printed extent: 230 by 140 becomes 250 by
    // 160.
    CZRDrawKernelNotificationMessage message(CZRDrawKernelNotificationMessage::kContentRect,
                                             &extent);
    Chart().BroadcastMessage(&message);
    EXPECT_EQ(extent.left, -10);
    EXPECT_EQ(extent.top, -10);
    EXPECT_EQ(extent.right, 240);
    EXPECT_EQ(extent.bottom, 150);
}

// A press and release on a section header, given to the diagram's view after a move as the
// window gives them, reach the header's zone through the mouse states.
TEST_F(NetDiagramController, AClickOnASectionHeaderThroughTheViewTogglesItsSection) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Link(a, b);
    Controller().Rebuild();
    hmp::test::FakeViewHost host;
    // The client area has to cover B's box, which lies between 287 and 517 across.
    host.client = CZRRect(0, 0, 800, 600);
    CZRDDrawManagerView& view = Chart().GetView();
    view.AttachHost(&host);
    auto* box = dynamic_cast<CQLDNDItemDrawing*>(Record(b)->node);
    ASSERT_NE(box, nullptr);
    const CZRPoint origin = box->GetAbsoluteOrigin();
    auto click = [&](double y) {
        // Half of the box's width of 230, so the click lands in the middle of a header.
        const double x = origin.x + 115.0;
        view.OnMouseMove(x, origin.y + y, 0);
        view.OnLButtonDown(x, origin.y + y, 0);
        view.OnLButtonUp(x, origin.y + y, 0);
    };
    // The first header spans 20 to 30 from the box's top.
    click(25.0);
    EXPECT_FALSE(box->IsTaskInfoOpen());
    EXPECT_TRUE(box->IsDatesOpen());
    EXPECT_EQ(box->GetSize().cy, 100.0);
    EXPECT_TRUE(box->IsSelected());
    // With the first section closed the second header has moved up from 70 to 30, so 35 now hits
    // it. In an open box the same point would lie in the first section's body.
    click(35.0);
    EXPECT_FALSE(box->IsDatesOpen());
    EXPECT_EQ(box->GetSize().cy, 40.0);
    // The title bar selects without toggling; the other box keeps its sections.
    click(10.0);
    // Both sections are closed, which leaves the title and the two headers: 20 + 10 + 10.
    EXPECT_EQ(box->GetSize().cy, 40.0);
    auto* other = dynamic_cast<CQLDNDItemDrawing*>(Record(a)->node);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetSize().cy, 140.0);
    // The host is a local of this test, so the view is detached before it is destroyed.
    view.DetachHost();
}

TEST_F(NetDiagramController, FindsTheTaskOfABox) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Controller().Rebuild();
    // Looks up the second task first, so a search that simply returned the first record would
    // fail.
    EXPECT_EQ(Controller().FindTaskOfNode(Record(b)->node), b);
    EXPECT_EQ(Controller().FindTaskOfNode(Record(a)->node), a);
    EXPECT_EQ(Controller().FindTaskOfNode(nullptr), nullptr);
    EXPECT_TRUE(Controller().CanShowNetworkDiagram());
}

TEST_F(NetDiagramController, AnEmptyProjectShowsNoDiagramAndRebuildsNothing) {
    EXPECT_FALSE(Controller().CanShowNetworkDiagram());
    // Rebuilding without tasks is allowed and must return without making a record.
    Controller().Rebuild();
    EXPECT_TRUE(Controller().GetRecords().empty());
}

TEST_F(NetDiagramController, TheStoredRecordsReadBack) {
    IQPTask* a = Task(u"A");
    IQPTask* b = Task(u"B");
    Link(a, b);
    Controller().Rebuild();
    CZRMemoryFile file(size_t{0}, 256);
    {
        // The last argument chooses the direction: false writes, true reads. The scope ends the
        // writing archive before the bytes are taken from the file.
        CZRArch archive(&file, false);
        view->Serialize(archive);
        ASSERT_FALSE(archive.IsFailed());
    }
    // After writing, the file's position is the length of the stored data; the buffer itself may
    // be larger.
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());

    // The second view works on the same document, so the tasks it reads back are the same objects
    // and a and b can be used as keys into its records.
    CQPNetDiagramViewData other(&doc, nullptr, nullptr);
    {
        CZRArch archive(bytes.data(), bytes.size(), true);
        other.Serialize(archive);
        ASSERT_FALSE(archive.IsFailed());
    }
    const auto& records = other.GetController()->GetRecords();
    ASSERT_EQ(records.size(), 2u);
    const QPNDItemDrawingStruct& read = *records.at(b);
    EXPECT_EQ(read.column, 1);
    EXPECT_TRUE(read.placed);
    ASSERT_NE(read.node, nullptr);
    EXPECT_EQ(read.node->GetField(CQLDNDItemDrawing::kName), u"B");
    ASSERT_EQ(records.at(a)->links.size(), 1u);
    // The successor must come back as the live task itself, and the link must have a drawing
    // again.
    EXPECT_EQ(records.at(a)->links.begin()->second.successor, b);
    EXPECT_NE(records.at(a)->links.begin()->second.drawing, nullptr);

    // Damaged: cut anywhere, the reading fails and keeps no half record.
    for (size_t cut : {bytes.size() - 2, bytes.size() - 13}) {
        CQPNetDiagramViewData damaged(&doc, nullptr, nullptr);
        CZRArch archive(bytes.data(), cut, true);
        damaged.Serialize(archive);
        EXPECT_TRUE(archive.IsFailed()) << cut;
        // The cuts take just 2 or 13 bytes off the end, so much of the data can still be read. The
        // records must be empty all the same: a failed read also drops what it had already taken
        // in.
        EXPECT_TRUE(damaged.GetController()->GetRecords().empty()) << cut;
    }
}

}  // namespace
}  // namespace hmp::gantt::test
