// The grid in a real host window, drawn offscreen into pictures/grid.png under the build folder
// for a person to look at, and its first printed page into pictures/grid_page1.pdf and
// pictures/grid_page1.png: a header row, a fixed column, two levels with a collapsed node, a
// check-box column, a rich-text cell, a rich-text note too long for its cell, a picture in a
// cell, a column sorted descending and a selection with its focus. A few pixels are checked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPdfWriter>
#include <QTest>

#include "grid_test_support.h"
#include "platform/bm_context.h"
#include "ui/controls/rich_text_service.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/wnd_win.h"
#include "ui/view/window_view.h"

using namespace grid_test;

namespace {

QString PicturePath(const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    return QDir(QStringLiteral("pictures")).absoluteFilePath(QString::fromLatin1(name));
}

// Sorts by no column, so a sorted header shows its mark while the tree keeps its order.
class Sorter : public CZRRowsComparator {
public:
    int32_t Compare(CZRGridControlRow*, CZRGridControlRow*, int32_t) override { return 0; }
    bool CanSortBy(int32_t) override { return false; }
    bool IsFilterActive() override { return false; }
    bool PassesFilter(CZRGridControlRow*, int32_t) override { return true; }
};

// Id | Task (tree) | Done (check boxes) | Work | Note (rich text).
struct Picture {
    Picture() : kernel(MakeKernel()) {
        host.resize(560, 240);
        host.show();
        grid = kernel->GetGridControl();
        host.GetView()->AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        grid->AddColumn(40, u"Id");
        grid->AddColumn(170, u"Task");
        grid->AddColumn(50, u"Done");
        grid->AddColumn(90, u"Work");
        grid->AddColumn(170, u"Note");
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        grid->SetTreeColumn(1);
        grid->GetColumnHeader(2)->SetCheckBoxColumn(true);
        grid->GetColumnHeader(4)->SetDisplayKind(1);
        CZRGridControlNode* design = grid->GetRoot()->InsertChild(-1);
        CZRGridControlNode* sketch = design->InsertChild(-1);
        sketch->InsertChild(-1);
        design->InsertChild(-1);
        CZRGridControlNode* build = grid->GetRoot()->InsertChild(-1);
        build->InsertChild(-1);
        build->InsertChild(-1);
        grid->GetRoot()->InsertChild(-1);
        context->EndUpdate();
        const char16_t* names[] = {u"Design", u"Sketch", u"Review sketch", u"Approve",
                                   u"Build",  u"Frame",  u"Roof",          u"Hand over"};
        const char16_t* work[] = {u"10 d", u"4 d", u"1 d", u"2 d", u"20 d", u"8 d", u"6 d", u"1 d"};
        for (int r = 1; r <= 8; ++r) {
            CZRGridControlRow* row = grid->GetRow(r);
            const std::string id = std::to_string(r);
            row->GetCell(0)->SetText(std::u16string(id.begin(), id.end()));
            row->GetCell(1)->SetText(names[r - 1]);
            row->GetCell(3)->SetText(work[r - 1]);
            row->GetCell(2)->SetFlags(hmp::grid::kCellChecked, r % 3 == 0);
        }
        grid->GetRow(1)->GetCell(4)->SetText(
            u"{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}\\fs16 Plan \\b first\\b0 , "
            u"\\cf1 then\\cf0  build}");
        grid->GetRow(4)->GetCell(4)->SetText(
            u"{\\rtf1\\fs16 Sign off the sketch with the client, the architect and the "
            u"site manager before ordering anything}");
        grid->SetRichTextService(CreateRichTextService(host.GetView()));
        // An orange mark left of "Hand over", in the band its level leaves free.
        const std::vector<uint32_t> orange(12 * 12, 0xFFFF8C00u);
        mark.CreateFromPixels(12, 12, orange.data());
        grid->GetRow(8)->GetCell(1)->SetImageList({&mark});
        grid->SetNodeExpanded(build, false);
        grid->SetRowsComparator(&sorter);
        grid->OnSortClick(3);
        grid->OnSortClick(3);  // descending
        grid->SetFocusCell(2, 3, true, true);
        grid->SelectCell(3, 3);
        grid->InvalidateAll();
    }
    ~Picture() {
        grid->SetRowsComparator(nullptr);
        host.GetView()->RemoveListener(grid);
    }

    CWZRWndWin host;
    KVBMContext mark;
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    Sorter sorter;
};

TEST(GridPictureTest, TheGridOnScreenAndItsFirstPrintedPage) {
    Picture p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.host));
    ASSERT_EQ(p.grid->GetSortState(), 1);
    const QImage screen = p.host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(screen.save(PicturePath("grid.png")));

    // The tint over the focus cell differs from the plain background of a data cell, and
    // the empty header box right of the last column is not the window's background.
    CZRRect focus;
    ASSERT_TRUE(p.grid->GetCellRect(2, 3, focus, true));
    CZRRect plain;
    ASSERT_TRUE(p.grid->GetCellRect(5, 4, plain, true));
    const QRgb background =
        screen.pixel(static_cast<int>(plain.right) - 3, static_cast<int>(plain.bottom) - 3);
    EXPECT_NE(screen.pixel(static_cast<int>(focus.right) - 5, static_cast<int>(focus.top) + 5),
              background);
    EXPECT_NE(screen.pixel(540, 8), background);
    // Below the last row the window shows its background.
    EXPECT_EQ(screen.pixel(300, 230), background);
    // The mark is drawn 1 in from the content's left, centred in its row.
    CZRRect hand_over;
    ASSERT_TRUE(p.grid->GetCellRect(6, 1, hand_over, true));
    EXPECT_EQ(screen.pixel(static_cast<int>(hand_over.left) + 2 + 1 + 6,
                           static_cast<int>(hand_over.top) + 10),
              qRgb(0xFF, 0x8C, 0x00));
    // The note too long for its row stays in its cell: the note cell of the row below
    // (collapsed "Build", shown row 5) is blank.
    CZRRect below;
    ASSERT_TRUE(p.grid->GetCellRect(5, 4, below, true));
    int marked = 0;
    for (int y = static_cast<int>(below.top) + 1; y < static_cast<int>(below.bottom) - 1; ++y) {
        for (int x = static_cast<int>(below.left) + 1; x < static_cast<int>(below.right) - 1; ++x) {
            marked += screen.pixel(x, y) != background ? 1 : 0;
        }
    }
    EXPECT_EQ(marked, 0);

    // Page 1 printed: once to PDF, once into a picture with the painter in printing mode.
    p.grid->SetPrinterPage(600, 400);
    p.grid->OnBeginPrinting();
    p.grid->OnPrintHook1(0, nullptr);
    {
        QPdfWriter pdf(PicturePath("grid_page1.pdf"));
        pdf.setResolution(96);
        CKVGdiPlusDraw graphics(&pdf, true);
        p.grid->PrintPage(0, &graphics);
    }
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        CKVGdiPlusDraw graphics(&page, true);
        p.grid->PrintPage(0, &graphics);
    }
    ASSERT_TRUE(page.save(PicturePath("grid_page1.png")));
    EXPECT_GT(QFileInfo(PicturePath("grid_page1.pdf")).size(), 0);
}

}  // namespace
