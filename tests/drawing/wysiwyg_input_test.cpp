// The WYSIWYG copies, keys, in-place text editing over drawings and the draw manager's own
// printing (page layout in millimetres, "Fit To:" scale, border, header and footer clear of it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "drawing/handle_zones.h"
#include "drawing/selection_manager.h"
#include "drawing/wysiwyg_manager.h"
#include "drawing_fixture.h"
#include "framework/kernel/application.h"
#include "framework/kernel/printing_properties.h"
#include "tests/support/fake_view_window.h"
#include "tests/support/recording_graphics.h"
#include "ui/controls/inplace_edit_base.h"

namespace hmp::drawing::test {
namespace {

// An editor that records how it was opened.
class FakeEditor : public CZRCustomInplaceEdit {
public:
    // The two open calls leave different marks, 'p' for a point and 'k' for a key, so a test can
    // tell which way the editor was reached. The point itself is not kept.
    void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) override {
        opened = 'p';
        this->cell = cell;
    }
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override {
        opened = 'k';
        this->cell = cell;
        typed = character;
    }
    void Detach() override {}
    void LoadValue() override {}
    // Counts calls instead of saving a value, so a test can see that an edit ended by storing
    // exactly once.
    void StoreValue() override { ++stored; }
    // Stays 0 until an open call. A test that opens the editor twice must reset it in between, or
    // the first mark hides a missing second one.
    char opened = 0;
    uint32_t typed = 0;
    int stored = 0;
    ZRIntRect cell;
};

// The addresses of these two records serve as the class keys: the same address goes to
// registration, to the creator map and to CreateDrawing.
inline ClassID g_note_record;
inline ClassID g_note_maker_record;
// Runs during static initialisation, so both descriptors are registered before any test body
// builds a kernel. The bool exists only to give the lambda a place to run.
const bool g_note_records = [] {
    RegisterTypeDescriptor(&g_note_record, "HmpTestNote", {ZR_CLASS_ID(CZRDDrawing)});
    RegisterTypeDescriptor(&g_note_maker_record, "HmpTestNoteMaker", {ZR_CLASS_ID(CZRDManager)});
    return true;
}();

// A box with an edit-text zone whose text the fake editor edits.
class Note : public Box {
public:
    using Box::Box;
    const ClassID* GetTypeDescriptor() const override { return &g_note_record; }
    // Gives the same editor for whatever zone is asked about. Null means the note names no editor,
    // which the click test uses to check that nothing opens.
    CZRCustomInplaceEdit* GetTextEditTarget(CZRDActiveZone* zone) override { return editor; }
    FakeEditor* editor = nullptr;
};

// Supplies the creator for Note, so that a drawing manager can make one from &g_note_record alone.
class NoteMaker : public CZRDManager {
public:
    using CZRDManager::CZRDManager;
    const ClassID* GetTypeDescriptor() const override { return &g_note_maker_record; }
    void RegisterCreators(CreatorMap& creators) override {
        creators[&g_note_record] = &MakeObject<Note>;
    }
};

// A kernel with one note holding one text zone, shown in an attached fake window. The note lies at
// (10, 10) and the zone at (5, 5) inside it, so in window units at scale 1 the zone covers 15 to
// 105 across and 15 to 45 down.
struct NoteKernel : DrawingKernel {
    NoteKernel() {
        // Must come before CreateDrawing below, which needs NoteMaker's creator to make a Note.
        InBracket([&] { Objects().RegisterClass(&g_note_maker_record, &MakeObject<NoteMaker>); });
        Manager().GetView().AttachHost(&host);
        note = dynamic_cast<Note*>(Manager().CreateDrawing(&g_note_record));
        InBracket([&] {
            note->SetOrigin(CZRPoint(10, 10));
            note->SetSize(CZRSize(100, 40));
            zone = note->CreateZone(CZRDActiveZone::kCursorTextBeam,
                                    ZR_CLASS_ID(CZRDEditTextActiveZone));
            zone->SetOrigin(CZRPoint(5, 5));
            zone->SetSize(CZRSize(90, 30));
        });
        // The editor belongs to this fixture; the note only points to it.
        note->editor = &editor;
        // Drops the steps the setup itself recorded, so a test starts with an empty undo history.
        Undo().ClearAll();
    }
    // The host is a member and dies before the DrawingKernel base that owns the view, so the view
    // has to let go of it here, while it still exists.
    ~NoteKernel() { Manager().GetView().DetachHost(); }
    hmp::test::FakeViewHost host;
    FakeEditor editor;
    Note* note = nullptr;
    CZRDActiveZone* zone = nullptr;
};

TEST(WYSIWYG, AddCopyMakesTemporaryCopiesOutsideUndo) {
    DrawingKernel k;
    Box* a = k.NewBox(0, 0, 10, 10);
    // 255 has eight bits set, and the box gets eight handle zones from it, the number checked on
    // the copy and on the original below.
    k.InBracket([&] { a->EnableHandles(255); });
    CZRDWYSIWYGManager* copies = k.Manager().GetWYSIWYGManager();
    ASSERT_NE(copies, nullptr);
    // Taken after the bracket above, so that enabling the handles does not count against the
    // copies.
    const int32_t steps = k.Steps();
    CZRDDrawing* first = copies->AddCopy(a);
    CZRDDrawing* second = copies->AddCopy(a);
    EXPECT_EQ(k.Steps(), steps);  // outside any bracket, still no undo step
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(copies->GetCount(), 2);
    EXPECT_EQ(a->GetParent(), nullptr);  // the drawing given stays where it was
    EXPECT_TRUE(first->IsTemporary());
    EXPECT_EQ(first->GetParent(), copies);
    EXPECT_EQ(first->GetZoneCount(), 8);         // its zones come along
    EXPECT_EQ(copies->AddCopy(first), nullptr);  // a copy is not copied again
    // Clearing destroys them and records nothing either.
    copies->Clear();
    EXPECT_TRUE(copies->IsEmpty());
    EXPECT_EQ(k.Steps(), steps);
    EXPECT_TRUE(a->IsAlive());
    EXPECT_EQ(a->GetZoneCount(), 8);
}

TEST(WYSIWYG, BeginWithNothingSelectedOpensABracketOnlyEndCloses) {
    DrawingKernel k;
    k.NewBox(0, 0, 10, 10);
    // The box exists but is not selected, so there is nothing to copy and no handle to return. The
    // null result does not mean that nothing began: the gesture is active and the updater is
    // nested one deep, so EndWYSIWYG is still due.
    EXPECT_EQ(k.Manager().BeginWYSIWYG(nullptr), nullptr);
    EXPECT_TRUE(k.Manager().IsWYSIWYGActive());
    EXPECT_EQ(k.Updater().GetNesting(), 1);
    k.Manager().EndWYSIWYG();
    EXPECT_FALSE(k.Manager().IsWYSIWYGActive());
    EXPECT_EQ(k.Updater().GetNesting(), 0);
}

TEST(WYSIWYG, ASaveDuringAGestureWritesNoCopy) {
    DrawingKernel k;
    auto* a = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
    k.InBracket([&] {
        a->SetSize(CZRSize(20, 20));
        a->EnableHandles(255);
    });
    k.Manager().SelectDrawing(a);
    // Taken with the handles made and the box selected, so the gesture is the only thing that can
    // make the second save differ.
    const Bytes before = k.Save();
    // Dragging a's right edge: the copy's handle of the same class answers.
    CZRDActiveZone* handle = k.Manager().BeginWYSIWYG(a->FindZone(ZR_CLASS_ID(CZRDHRActiveZone)));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetClassID(), ZR_CLASS_ID(CZRDHRActiveZone));
    // The handle returned belongs to the copy, so dragging it moves the copy and leaves the
    // original alone until the gesture is over.
    EXPECT_NE(handle->GetParentDrawing(), a);
    EXPECT_EQ(k.Manager().GetWYSIWYGManager()->GetCount(), 1);
    // Copies are hit first while shown.
    EXPECT_EQ(k.Manager().HitTest(CZRPoint(20, 10)), handle);
    EXPECT_EQ(k.Save(), before);
    k.Manager().EndWYSIWYG();
    // The same point now finds the original's own handle, which shows that the copy no longer
    // takes hits.
    EXPECT_EQ(k.Manager().HitTest(CZRPoint(20, 10)), a->FindZone(ZR_CLASS_ID(CZRDHRActiveZone)));
}

TEST(DrawManagerKeys, EscapeDropsTheToolAndTypingOpensTheSelectedDrawingsEditor) {
    NoteKernel k;
    CZRDDrawManagerView& view = k.Manager().GetView();
    k.Manager().SetToolId(2);
    // An ordinary key leaves the tool in place; only then does the Escape below (code 27) prove
    // anything by setting it to 0.
    view.OnKeyUp('A', 0);
    EXPECT_EQ(k.Manager().GetToolId(), 2);
    view.OnKeyUp(27, 0);
    EXPECT_EQ(k.Manager().GetToolId(), 0);

    // Nothing selected: typing does nothing.
    view.OnChar('7', 0);
    EXPECT_EQ(k.editor.opened, 0);
    k.Manager().SelectDrawing(k.note);
    // None of these may start an edit, though the note is selected. 0xD7 is the multiplication
    // sign, which sits among the accented Latin letters without being one, so a plain range check
    // on letters would let it through.
    for (const int32_t punctuation : {int32_t{'!'}, int32_t{'.'}, int32_t{'-'}, int32_t{0xD7}}) {
        view.OnChar(punctuation, 0);
    }
    EXPECT_EQ(k.editor.opened, 0);
    view.OnChar('7', 0);
    EXPECT_EQ(k.editor.opened, 'k');
    EXPECT_EQ(k.editor.typed, static_cast<uint32_t>('7'));
    EXPECT_EQ(k.Manager().GetEditedZone(), k.zone);
    // The zone's own rectangle, seen through the scrolled window.
    EXPECT_EQ(k.editor.cell.left, 15);
    EXPECT_EQ(k.editor.cell.top, 15);
    EXPECT_EQ(k.editor.cell.right, 105);
    EXPECT_EQ(k.editor.cell.bottom, 45);
    // A press ends the edit (stored) and the edited zone is cleared.
    view.OnLButtonDown(300, 250, 0);
    EXPECT_EQ(k.editor.stored, 1);
    EXPECT_EQ(k.Manager().GetEditedZone(), nullptr);
}

TEST(DrawManagerKeys, ClickingTheTextZoneOpensTheEditorAtThePoint) {
    NoteKernel k;
    // Only x is scaled. The left edge becomes 15 * 0.5 = 7.5 and rounds down to 7. The width stays
    // 90 instead of shrinking to 45, so the right edge is 97.5 and rounds up to 98.
    k.Manager().GetView().GetScale()->x = 0.5;  // zoomed out: the editor keeps the zone's width
    k.zone->Click(CZRPoint(30, 20));
    EXPECT_EQ(k.editor.opened, 'p');
    EXPECT_EQ(k.editor.cell.left, 7);
    EXPECT_EQ(k.editor.cell.right, 98);  // 7.5 + 90, rounded out
    // A drawing that names no editor opens none.
    k.note->editor = nullptr;
    // The click above left 'p' here, which would make the last check fail even if nothing opened.
    k.editor.opened = 0;
    EXPECT_EQ(k.Manager().BeginTextEditKey(k.zone, 'x'), nullptr);
    EXPECT_EQ(k.editor.opened, 0);
}

TEST(DrawManagerPrinting, OnlyFitToScalesAndOnlyWithDrawings) {
    //   paper 1000 x 1000, no margins; the drawings span 1000 x 500
    struct Case {
        const char* what;
        int32_t mode;
        bool drawings;
        double scale;
    };
    const Case cases[] = {
        {"Fit To", 1, true, 0.39},
        {"Actual (100%)", 0, true, 1.0},
        {"Fit To, empty chart", 1, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingKernel k;
        if (c.drawings) {
            auto* a = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
            k.InBracket([&] {
                a->SetOrigin(CZRPoint(0, 0));
                a->SetSize(CZRSize(1000, 500));
            });
        }
        // Every case asks for 2 x 3 pages, so the count is 6 whether or not the mode scales and
        // even when the chart is empty.
        CZRPrintingProperties props;
        props.scaling_mode = c.mode;
        props.pages_wide = 2;
        props.pages_tall = 3;
        k.Manager().SetPrintSetup(&props, CZRSize(1000, 1000));
        int32_t pages = 0;
        k.Manager().GetPageCount(pages);
        EXPECT_EQ(pages, 6);
        // The scale is worked out here and holds until OnEndPrinting puts it back to 1. Only the
        // "Fit To" case can show that reset, since the other two print at 1 anyway.
        k.Manager().OnBeginPrinting();
        EXPECT_DOUBLE_EQ(k.Manager().GetPrintScaleX(), c.scale);
        EXPECT_DOUBLE_EQ(k.Manager().GetPrintScaleY(), c.scale);
        k.Manager().OnEndPrinting();
        EXPECT_EQ(k.Manager().GetPrintScaleX(), 1.0);
        EXPECT_EQ(k.Manager().GetPrintScaleY(), 1.0);
    }
}

// The screen resolution a print preparation records, set for one test and put back after it.
class PinnedScreenDpi {
public:
    // Copies the whole printer info, not just the two fields set here, so changes a test makes
    // later, such as to the printer's resolution, are undone as well.
    PinnedScreenDpi(double x, double y) : saved_(*GetZRApplication()->GetPrinterInfo()) {
        CZRPrinterInfo* info = GetZRApplication()->GetPrinterInfo();
        info->screen_dpi_x = x;
        info->screen_dpi_y = y;
    }
    ~PinnedScreenDpi() { *GetZRApplication()->GetPrinterInfo() = saved_; }
    // A copy would restore the saved values a second time, at whatever moment it happened to die.
    PinnedScreenDpi(const PinnedScreenDpi&) = delete;
    PinnedScreenDpi& operator=(const PinnedScreenDpi&) = delete;

private:
    const CZRPrinterInfo saved_;
};

// Margins of 20 mm on A4 (210 x 297 mm) leave 170 x 257 mm, whatever the screen's resolution
// (drawing units are its pixels) and the printer's.
TEST(DrawManagerPrinting, MarginsAreTenthsOfAMillimetreAtEveryResolution) {
    const struct {
        // The last case has different resolutions across and down, so a mix-up of the two axes
        // shows.
        double screen_x, screen_y, printer;
    } cases[] = {{96, 96, 600}, {192, 192, 300}, {120, 144, 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen_x << " x " << c.screen_y << " dpi");
        PinnedScreenDpi screen(c.screen_x, c.screen_y);
        GetZRApplication()->GetPrinterInfo()->printer_dpi_x = c.printer;
        GetZRApplication()->GetPrinterInfo()->printer_dpi_y = c.printer;
        // An inch is 25.4 mm, so at 96 dots per inch a 20 mm margin is 20 / 25.4 * 96, about 75.6
        // units.
        const auto units_x = [&](double mm) { return mm / 25.4 * c.screen_x; };
        const auto units_y = [&](double mm) { return mm / 25.4 * c.screen_y; };
        DrawingKernel k;
        CZRPrintingProperties props;
        // 200 tenths of a millimetre are 20 mm. The far edges of the page are then 210 - 20 = 190
        // mm and 297 - 20 = 277 mm.
        props.left_margin = props.top_margin = props.right_margin = props.bottom_margin = 200;
        // The paper size goes in as drawing units, while the margins stay in tenths of a
        // millimetre; the layout has to bring the two together.
        k.Manager().SetPrintSetup(&props, CZRSize(units_x(210), units_y(297)));
        k.Manager().OnBeginPrinting();
        const CZRRect page = k.Manager().GetPageRect();
        EXPECT_NEAR(page.left, units_x(20), 1e-9);
        EXPECT_NEAR(page.top, units_y(20), 1e-9);
        EXPECT_NEAR(page.right, units_x(190), 1e-9);
        EXPECT_NEAR(page.bottom, units_y(277), 1e-9);
        k.Manager().OnEndPrinting();
    }
}

// Text rectangles as the recording painter measures them.
std::vector<CZRRect> TextRects(const hmp::test::CKVRecordingGraphics& g) {
    std::vector<CZRRect> rects;
    for (const auto* call : g.Calls("DrawTextAt")) {
        // Takes the recorded device point as the top left corner of the text and extends it by the
        // measured width and one line height.
        const CZRPoint at = call->device.front();
        rects.emplace_back(at.x, at.y, at.x + g.TextWidth(call->text), at.y + g.lineHeight);
    }
    return rects;
}

// Rectangles that merely touch count as meeting, so a stroke whose bottom is 12 meets a text whose
// top is 12. The border test thus demands a real gap.
bool Meet(const CZRRect& a, const CZRRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Header and footer texts each lie in their band, and no border line (as wide as its pen) meets
// any of them.
TEST(DrawManagerPrinting, HeaderAndFooterTextsStayClearOfTheBorder) {
    PinnedScreenDpi screen(96, 96);
    const struct {
        const char16_t* header;
        const char16_t* footer;
        double line;
    } cases[] = {
        {u"Head", u"Foot", 12}, {u"Head", u"", 12}, {u"", u"Foot", 12}, {u"Head", u"Foot", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << (*c.header ? " header" : "")
                                        << (*c.footer ? " footer" : ""));
        DrawingKernel k;
        hmp::test::FakeViewHost host;
        hmp::test::CKVRecordingGraphics measure;
        // Set before OnBeginPrinting, which lays out the bands from the host's graphics. The
        // printer below gets the same line height, so the texts drawn are as tall as the ones
        // measured.
        measure.lineHeight = c.line;
        host.graphics = &measure;
        k.Manager().GetView().AttachHost(&host);
        CZRPrintingProperties props;
        props.border = true;
        props.left_margin = props.top_margin = props.right_margin = props.bottom_margin = 100;
        props.header_text = c.header;
        props.footer_text = c.footer;
        k.Manager().SetPrintSetup(&props, CZRSize(800, 1100));
        k.Manager().OnBeginPrinting();
        // The layout is done by now. Taking the screen graphics away shows that printing a page
        // works without them.
        host.graphics = nullptr;
        hmp::test::CKVRecordingGraphics printer;
        printer.lineHeight = c.line;
        printer.SetOutputFlag(true);
        k.Manager().PrintPage(1, printer);

        const std::vector<CZRRect> texts = TextRects(printer);
        // An empty header or footer must draw no text at all, not an empty one.
        ASSERT_EQ(texts.size(), (*c.header ? 1u : 0u) + (*c.footer ? 1u : 0u));
        for (const CZRRect& text : texts) {
            // The page rectangle already excludes the bands, so a text starting above its top
            // belongs to the header and any other to the footer.
            const CZRRect& band = text.top < k.Manager().GetPageRect().top
                                      ? k.Manager().GetHeaderRect()
                                      : k.Manager().GetFooterRect();
            EXPECT_GE(text.top, band.top);
            EXPECT_LE(text.bottom, band.bottom);
        }
        ASSERT_EQ(printer.Count("AddLine"), 4u);
        // A stroke is centred on its line, so it reaches half the pen width to either side.
        const double half = printer.Last("StrokePath")->pen->width / 2;
        for (const auto* edge : printer.Calls("AddLine")) {
            // An edge may run in either direction, so its ends are put in order before the stroke
            // is widened.
            CZRRect stroke(std::min(edge->device[0].x, edge->device[1].x) - half,
                           std::min(edge->device[0].y, edge->device[1].y) - half,
                           std::max(edge->device[0].x, edge->device[1].x) + half,
                           std::max(edge->device[0].y, edge->device[1].y) + half);
            for (const CZRRect& text : texts) {
                EXPECT_FALSE(Meet(stroke, text))
                    << "edge (" << stroke.left << ", " << stroke.top << ", " << stroke.right << ", "
                    << stroke.bottom << ") text (" << text.left << ", " << text.top << ", "
                    << text.right << ", " << text.bottom << ")";
            }
        }
        k.Manager().GetView().DetachHost();
    }
}

TEST(DrawManagerPrinting, PageLayoutBorderHeaderAndFooter) {
    // At 254 dots per inch a tenth of a millimetre is one drawing unit.
    PinnedScreenDpi screen(254, 254);
    DrawingKernel k;
    hmp::test::FakeViewHost host;
    hmp::test::CKVRecordingGraphics measure;
    host.graphics = &measure;
    k.Manager().GetView().AttachHost(&host);
    auto* box = dynamic_cast<Box*>(k.Manager().CreateDrawing(&g_box_record));
    k.InBracket([&] { box->SetSize(CZRSize(10, 10)); });
    CZRPrintingProperties props;
    props.left_margin = 10;
    props.top_margin = 20;
    props.right_margin = 30;
    props.bottom_margin = 40;
    props.border = true;
    props.header_text = u"Head";
    props.footer_text = u"Foot";
    k.Manager().SetPrintSetup(&props, CZRSize(500, 600));
    k.Manager().OnBeginPrinting();
    const double line = measure.lineHeight;
    // With a line height of 0 the bands would collapse, and the checks below would say nothing
    // about text height.
    ASSERT_GT(line, 0.0);
    // The bands span from the left margin, 10, to 500 - 30 = 470. The header hangs from the top
    // margin at 20, and the footer stands on 600 - 40 = 560.
    EXPECT_TRUE(SameRect(k.Manager().GetHeaderRect(), CZRRect(10, 20, 470, 20 + line)));
    EXPECT_TRUE(SameRect(k.Manager().GetFooterRect(), CZRRect(10, 560 - line, 470, 560)));
    const double gap = 6;  // between each band and the border
    EXPECT_TRUE(
        SameRect(k.Manager().GetPageRect(), CZRRect(10, 20 + line + gap, 470, 560 - line - gap)));

    host.graphics = nullptr;
    hmp::test::CKVRecordingGraphics printer;
    printer.SetOutputFlag(true);
    k.Manager().PrintPage(1, printer);
    EXPECT_EQ(printer.Count("AddLine"), 4u);  // the border's four edges
    EXPECT_EQ(printer.Count("DrawTextAt"), 2u);
    ASSERT_EQ(printer.Count("PushClipRect"), 1u);
    const auto* clip = printer.Last("PushClipRect");
    EXPECT_EQ(clip->args[0], 9.0);
    EXPECT_EQ(clip->args[2], 460.0 - 2);
    EXPECT_EQ(printer.Count("AddRectangle"), 1u);  // the box
    EXPECT_EQ(printer.Count("FillPath"), 0u);      // no screen background
    // The host was declared after the kernel and so is destroyed first; the view must not keep it
    // until then.
    k.Manager().GetView().DetachHost();
}

}  // namespace
}  // namespace hmp::drawing::test
