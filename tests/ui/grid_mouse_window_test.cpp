// The grid's mouse in a real host window, offscreen, under QTest mouse events: a click, a drag
// selection, a column resized by its divider, and a click on the text of a selected editable
// cell opening its editor at the point. pictures/grid-drag.png shows the grid during a column
// move (left) and a row move (right) with their feedback, for a person to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "grid_test_support.h"
#include "ui/controls/inplace_editors.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/wnd_win.h"
#include "ui/view/window_view.h"

using namespace grid_test;
using States = CZRGridControlStateManager;

namespace {

using Cell = std::pair<int32_t, int32_t>;

QString PicturePath(const char* name) {
    QDir().mkpath(QStringLiteral("pictures"));
    return QDir(QStringLiteral("pictures")).absoluteFilePath(QString::fromLatin1(name));
}

struct Task : CZRInplaceEditBaseData {
    std::u16string name;
};

// Id (fixed) | Task (tree, editable) | Work | Note; a header row 20 high, rows of 20.
class GridMouseWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLSetEditWindowFactory(&factory);
        host.resize(420, 220);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        name_editor = std::make_unique<CQLInplaceEditForName<Task>>(
            nullptr, [](const Task& t) { return t.name; },
            [](Task& t, const std::u16string& v) { t.name = v; });
        kernel = MakeKernel();
        grid = kernel->GetGridControl();
        host.GetView()->AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        grid->AddColumn(40, u"Id");
        grid->AddColumn(160, u"Task");
        grid->AddColumn(80, u"Work");
        grid->AddColumn(120, u"Note");
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        grid->SetTreeColumn(1);
        CZRGridControlNode* design = grid->GetRoot()->InsertChild(-1);
        design->InsertChild(-1);
        design->InsertChild(-1);
        CZRGridControlNode* build = grid->GetRoot()->InsertChild(-1);
        build->InsertChild(-1);
        grid->GetRoot()->InsertChild(-1);
        context->EndUpdate();  // the rows list is rebuilt at the commit
        context->BeginUpdate();
        const char16_t* names[] = {u"Design", u"Sketch", u"Review",
                                   u"Build",  u"Frame",  u"Hand over"};
        const char16_t* work[] = {u"10 d", u"4 d", u"2 d", u"20 d", u"8 d", u"1 d"};
        for (int r = 1; r <= 6; ++r) {
            CZRGridControlRow* row = grid->GetRow(r);
            tasks[r - 1].name = names[r - 1];
            row->SetUserData(static_cast<CZRInplaceEditBaseData*>(&tasks[r - 1]));
            const std::string id = std::to_string(r);
            row->GetCell(0)->SetText(std::u16string(id.begin(), id.end()));
            row->GetCell(1)->SetText(names[r - 1]);
            row->GetCell(1)->SetFlags(hmp::grid::kCellReadOnly, false);
            row->GetCell(2)->SetText(work[r - 1]);
        }
        grid->GetColumnHeader(1)->SetEditData(name_editor.get());
        grid->GetColumnHeader(2)->SetResizable(true);
        context->EndUpdate();
        grid->InvalidateAll();
        QApplication::processEvents();
    }
    void TearDown() override {
        grid->CancelEdit();
        host.GetView()->RemoveListener(grid);
        QLSetEditWindowFactory(nullptr);
    }
    QWidget* Client() { return host.viewport(); }
    // The middle of a cell (shown row, display column) in window pixels.
    QPoint Centre(int32_t row, int32_t column) {
        CZRRect rect;
        EXPECT_TRUE(grid->GetCellRect(row, column, rect, true));
        return QPoint(static_cast<int>((rect.left + rect.right) / 2),
                      static_cast<int>((rect.top + rect.bottom) / 2));
    }
    QImage Grab() { return host.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    CQLQtEditWindowFactory factory;
    CWZRWndWin host;
    std::unique_ptr<CQLInplaceEditForName<Task>> name_editor;
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    Task tasks[6];
};

TEST_F(GridMouseWindowTest, AClickSelectsAndADragSelectsARange) {
    QTest::mouseClick(Client(), Qt::LeftButton, Qt::NoModifier, Centre(2, 2));
    EXPECT_EQ(grid->GetFocusCell(), Cell(2, 2));
    ASSERT_EQ(grid->GetRanges().size(), 1u);
    EXPECT_TRUE(grid->IsCellSelected(2, 2));

    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, Centre(1, 2));
    QTest::mouseMove(Client(), Centre(2, 3));
    QTest::mouseMove(Client(), Centre(4, 3));
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, Centre(4, 3));
    EXPECT_EQ(grid->GetFocusCell(), Cell(4, 3));
    for (int32_t row = 1; row <= 4; ++row) {
        EXPECT_TRUE(grid->IsCellSelected(row, 2)) << row;
        EXPECT_TRUE(grid->IsCellSelected(row, 3)) << row;
    }
    EXPECT_FALSE(grid->IsCellSelected(5, 2));
    EXPECT_EQ(grid->GetMouseStates().GetCurrentStateId(), States::kNothing);
}

TEST_F(GridMouseWindowTest, AColumnDividerDraggedResizesTheColumnWithTheSizingCursor) {
    // Work spans x 200..280.
    QTest::mouseMove(Client(), QPoint(230, 50));
    QTest::mouseMove(Client(), QPoint(280, 50));
    EXPECT_EQ(grid->GetMouseStates().GetCurrentStateId(), States::kColDivide);
    EXPECT_EQ(Client()->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(280, 50));
    QTest::mouseMove(Client(), QPoint(300, 50));
    QTest::mouseMove(Client(), QPoint(320, 50));
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 50));
    EXPECT_DOUBLE_EQ(grid->GetColumnHeader(2)->GetWidth(), 120.0);
    EXPECT_DOUBLE_EQ(grid->GetTotalWidth(), 440.0);
}

TEST_F(GridMouseWindowTest, AClickOnTheTextOfASelectedEditableCellOpensItsEditorThere) {
    const QPoint at = Centre(4, 1);  // Build's name
    QTest::mouseClick(Client(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(grid->IsCellSelected(4, 1));
    EXPECT_EQ(grid->GetEditor(), nullptr);  // the first click only selects
    QTest::mouseMove(Client(), at + QPoint(4, 0));
    EXPECT_EQ(grid->GetMouseStates().GetCurrentStateId(), States::kOverText);
    QTest::mouseClick(Client(), Qt::LeftButton, Qt::NoModifier, at + QPoint(4, 0));
    ASSERT_EQ(grid->GetEditor(), name_editor.get());
    EXPECT_EQ(grid->GetEditedCell(), Cell(4, 1));
    auto* edit = dynamic_cast<CQLEdit*>(name_editor->GetWindow());
    ASSERT_NE(edit, nullptr);
    QLineEdit* line = edit->Widget();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Build"));
    // The editor lies over the clicked point.
    const QPoint in_editor = line->mapFromGlobal(Client()->mapToGlobal(at + QPoint(4, 0)));
    EXPECT_TRUE(line->rect().contains(in_editor));

    // While the editor is open no divider is found: the divider of Work shows no sizing.
    QTest::mouseMove(Client(), QPoint(280, 50));
    EXPECT_NE(grid->GetMouseStates().GetCurrentStateId(), States::kColDivide);
}

TEST_F(GridMouseWindowTest, GridDragPictureShowsColumnAndRowMoveFeedback) {
    // Column move: Work's header pressed and dragged towards Note's right edge.
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(240, 10));
    QTest::mouseMove(Client(), QPoint(300, 10));
    QTest::mouseMove(Client(), QPoint(395, 10));
    ASSERT_EQ(grid->GetMouseStates().GetCurrentStateId(), States::kDragColumn);
    grid->InvalidateAll();
    const QImage column_move = Grab();
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(395, 10));
    EXPECT_EQ(grid->GetDisplayOrder(), (std::vector<int32_t>{0, 1, 3, 2}));

    // Row move: Hand over (row 6) pressed on its Id and dragged under Build, one level in.
    QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 130));
    QTest::mouseMove(Client(), QPoint(20, 110));
    QTest::mouseMove(Client(), QPoint(70, 98));
    ASSERT_EQ(grid->GetMouseStates().GetCurrentStateId(), States::kDragRow);
    grid->InvalidateAll();
    const QImage row_move = Grab();
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 98));

    QImage picture(column_move.width() * 2 + 10, column_move.height(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, column_move);
        painter.drawImage(column_move.width() + 10, 0, row_move);
    }
    ASSERT_TRUE(picture.save(PicturePath("grid-drag.png")));

    // The target band at Note's right edge (x 400) and the dragged column are tinted; a plain
    // data cell of the Task column is not.
    const QRgb plain = column_move.pixel(150, 150);
    EXPECT_NE(column_move.pixel(400, 150), plain);
    EXPECT_NE(column_move.pixel(250, 150), plain);
    // The insertion mark on Build's bottom edge (y 100), from 40 + 15 x 2 on: Hand over
    // becomes Build's first child.
    EXPECT_NE(row_move.pixel(200, 101), row_move.pixel(200, 110));
    EXPECT_EQ(row_move.pixel(50, 101), row_move.pixel(50, 110));
}

}  // namespace
