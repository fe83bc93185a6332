// Editing in the grid, offscreen with real editor windows: which keys open the focus cell's
// editor, which cells refuse, and the store between notifications 1 and 2 in one bracket.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>

#include "grid_test_support.h"
#include "tests/support/fake_view_window.h"
#include "ui/controls/inplace_editors.h"
#include "ui/qt/edit_windows.h"

using namespace grid_test;

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kSpace = 32;
constexpr int32_t kF2 = 113;

struct Task : CZRInplaceEditBaseData {
    std::u16string name = u"Design";
    QLDurationValue duration{3, kQLDays};
};

using Cell = std::pair<int32_t, int32_t>;

// Notification codes in order, with the editor's state when each was heard.
class Heard : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification* message) override {
        if (auto* grid = dynamic_cast<CZRGridNotificationMessage*>(message)) {
            order.push_back(grid->GetCode());
            params[grid->GetCode()] = Cell(grid->GetParam1(), grid->GetParam2());
            if (grid->GetCode() == 1 || grid->GetCode() == 2) {
                stored_when[grid->GetCode()] = task ? task->duration.value : -1;
            }
        }
        return false;
    }
    std::vector<int32_t> order;
    std::map<int32_t, Cell> params;
    std::map<int32_t, double> stored_when;
    const Task* task = nullptr;
};

// Columns: name (fixed), name, duration, a read-only duration (cells are read-only unless
// made editable). A header row and three task rows; the last row has no user data.
class GridEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLSetEditWindowFactory(&factory);
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

        name_editor = std::make_unique<CQLInplaceEditForName<Task>>(
            nullptr, [](const Task& t) { return t.name; },
            [](Task& t, const std::u16string& v) { t.name = v; });
        duration_editor = std::make_unique<CQLInplaceEditForDuration<Task>>(
            nullptr, [](const Task& t) { return t.duration; },
            [](Task& t, const QLDurationValue& v) { t.duration = v; });
        kernel = MakeKernel();
        grid = kernel->GetGridControl();
        view.AddListener(grid);
        CZRGridControlContext* context = kernel->GetContext();
        context->BeginUpdate();
        for (int c = 0; c < 4; ++c) {
            grid->AddColumn(c == 0 ? 40 : 80, u"C");
        }
        grid->ShowHeaderRow(true);
        grid->SetFixedColumnCount(1);
        for (int r = 0; r < 3; ++r) {
            CZRGridControlRow* row = grid->GetRoot()->InsertChild(-1)->GetHeldRow();
            if (r < 2) {
                row->SetUserData(static_cast<CZRInplaceEditBaseData*>(&tasks[r]));
            }
            // Cells start read-only; the name and duration cells are made editable.
            row->GetCell(1)->SetFlags(hmp::grid::kCellReadOnly, false);
            row->GetCell(2)->SetFlags(hmp::grid::kCellReadOnly, false);
        }
        grid->GetColumnHeader(1)->SetEditData(name_editor.get());
        grid->GetColumnHeader(2)->SetEditData(duration_editor.get());
        grid->GetColumnHeader(3)->SetEditData(duration_editor.get());
        context->EndUpdate();
        grid->AddListener(&heard);
        heard.task = &tasks[0];
    }
    void TearDown() override {
        grid->CancelEdit();
        grid->RemoveListener(&heard);
        view.RemoveListener(grid);
        QLSetEditWindowFactory(nullptr);
    }
    template <class Implement>
    QLineEdit* Line(Implement* implement) {
        auto* edit = dynamic_cast<CQLEdit*>(implement);
        return edit ? edit->Widget() : nullptr;
    }
    // The bridge's order: the character first, then the key-down of the same key.
    void Press(int32_t key, int32_t character) {
        if (character) {
            grid->OnChar(character, 0);
        }
        grid->OnKeyDown(character ? character : key, 0);
    }

    CQLQtEditWindowFactory factory;
    std::unique_ptr<QWidget> window;
    hmp::test::FakeViewHost host;
    CZRView view{&host};
    std::unique_ptr<CZRGridKernel> kernel;
    CZRGridControl* grid = nullptr;
    Task tasks[2];
    // Made once the window factory is installed, so they get real windows.
    std::unique_ptr<CQLInplaceEditForName<Task>> name_editor;
    std::unique_ptr<CQLInplaceEditForDuration<Task>> duration_editor;
    Heard heard;
};

TEST_F(GridEditTest, TypedDigitOpensTheDurationEditorAndEnterStoresBetweenOneAndTwo) {
    ASSERT_TRUE(grid->SetFocusCell(1, 2, true, true));
    Press(0, '7');
    ASSERT_EQ(grid->GetEditor(), duration_editor.get());
    EXPECT_EQ(grid->GetEditedCell(), Cell(1, 2));
    QLineEdit* line = Line(duration_editor->GetWindow());
    EXPECT_EQ(line->text(), QStringLiteral("7"));
    EXPECT_TRUE(line->isVisible());
    // The key-down of "7" did not act as a second key.
    EXPECT_EQ(grid->GetFocusCell(), Cell(1, 2));

    heard.order.clear();
    host.invalidated.clear();
    host.log.clear();
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(tasks[0].duration.value, 7);
    ASSERT_EQ(heard.order.size(), 2u);
    EXPECT_EQ(heard.order[0], 1);
    EXPECT_EQ(heard.order[1], 2);
    EXPECT_EQ(heard.params[1], Cell(1, 2));
    EXPECT_EQ(heard.params[2], Cell(1, 2));
    EXPECT_DOUBLE_EQ(heard.stored_when[1], 3);  // 1 before the setter, 2 after it
    EXPECT_DOUBLE_EQ(heard.stored_when[2], 7);
    EXPECT_EQ(grid->GetEditor(), nullptr);
    EXPECT_EQ(grid->GetEditedCell(), Cell(-1, -1));
    EXPECT_FALSE(line->isVisible());
    EXPECT_FALSE(host.invalidated.empty());
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "SetFocus"), host.log.end());
    // The bracket around the store is closed.
    EXPECT_EQ(grid->GetUpdateNesting(), 0);
}

TEST_F(GridEditTest, LettersAndDigitsOfAnyScriptOpenTheEditorOtherCharactersDoNot) {
    struct Case {
        char16_t character;
        bool opens;
    };
    const Case cases[] = {
        {u'7', true}, {u'a', true},  {u'Z', true},  {u'é', true},  {u'ä', true},  {u'ß', true},
        {u'Ж', true}, {u'-', false}, {u'+', false}, {u'×', false}, {u'§', false}, {u'\t', false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(grid->SetFocusCell(1, 1, true, true));
        Press(0, c.character);
        EXPECT_EQ(grid->GetEditor() != nullptr, c.opens) << static_cast<int>(c.character);
        if (c.opens) {
            EXPECT_EQ(Line(name_editor->GetWindow())->text(), QString(QChar(c.character)));
        }
        grid->CancelEdit();
    }
    // With Ctrl held nothing opens.
    grid->OnChar('a', 2);
    EXPECT_EQ(grid->GetEditor(), nullptr);
}

TEST_F(GridEditTest, SpaceAndF2OpenWithTheLoadedTextAndLeaveNoKeySuppressed) {
    ASSERT_TRUE(grid->SetFocusCell(1, 1, true, true));
    Press(kSpace, ' ');
    ASSERT_EQ(grid->GetEditor(), name_editor.get());
    EXPECT_EQ(Line(name_editor->GetWindow())->selectedText(), QStringLiteral("Design"));
    grid->CancelEdit();

    // On a read-only cell Space and F2 open nothing, and the next key still acts.
    ASSERT_TRUE(grid->SetFocusCell(1, 3, true, true));
    Press(kSpace, ' ');
    EXPECT_EQ(grid->GetEditor(), nullptr);
    Press(kF2, 0);
    EXPECT_EQ(grid->GetEditor(), nullptr);
    Press(kEnter, '\r');
    EXPECT_EQ(grid->GetFocusCell(), Cell(2, 3));

    // F2 opens an editable cell; after a cancel the next Enter moves down.
    ASSERT_TRUE(grid->SetFocusCell(1, 1, true, true));
    Press(kF2, 0);
    EXPECT_EQ(grid->GetEditor(), name_editor.get());
    grid->CancelEdit();
    Press(kEnter, '\r');
    EXPECT_EQ(grid->GetFocusCell(), Cell(2, 1));
}

TEST_F(GridEditTest, BeginEditRefusesCellsThatCannotBeEdited) {
    CZRGridControlCustom* custom = grid;
    struct Case {
        const char* what;
        int32_t row;
        int32_t column;
    };
    const Case refused[] = {
        {"read-only cell", 1, 3},        {"header row", 0, 1},
        {"row without user data", 3, 1}, {"column without editor", 1, 0},
        {"outside the grid", 9, 1},
    };
    for (const Case& c : refused) {
        custom->BeginEdit(c.row, c.column, 0, -1, -1);
        EXPECT_EQ(grid->GetEditor(), nullptr) << c.what;
        EXPECT_EQ(grid->GetEditedCell(), Cell(-1, -1)) << c.what;
    }
    // A cell scrolled out of sight.
    host.origin = CZRPoint(0, 1000);
    custom->BeginEdit(1, 1, 0, -1, -1);
    EXPECT_EQ(grid->GetEditor(), nullptr);
    host.origin = CZRPoint(0, 0);
    custom->BeginEdit(1, 1, 0, -1, -1);
    EXPECT_EQ(grid->GetEditor(), name_editor.get());
    // The editor sits over the cell, 2 in from its left and 1 in from top and bottom.
    EXPECT_EQ(Line(name_editor->GetWindow())->geometry().left(), 42);
    EXPECT_EQ(Line(name_editor->GetWindow())->geometry().top(), 21);
}

TEST_F(GridEditTest, ScrollingStoresTheTypedTextAndResetOptionsCancels) {
    ASSERT_TRUE(grid->SetFocusCell(1, 1, true, true));
    Press(0, 'X');
    QLineEdit* line = Line(name_editor->GetWindow());
    QTest::keyClicks(line, QStringLiteral("yz"));
    heard.order.clear();
    grid->ValidateVScroll(0, 20);
    EXPECT_EQ(tasks[0].name, u"Xyz");
    EXPECT_EQ(grid->GetEditor(), nullptr);
    EXPECT_EQ(heard.order, (std::vector<int32_t>{1, 2}));

    ASSERT_TRUE(grid->SetFocusCell(2, 1, true, true));
    Press(0, 'Q');
    heard.order.clear();
    grid->ResetOptions();
    EXPECT_EQ(tasks[1].name, u"Design");
    EXPECT_EQ(grid->GetEditor(), nullptr);
    EXPECT_EQ(std::count(heard.order.begin(), heard.order.end(), 1), 0);
    EXPECT_EQ(grid->GetEditedCell(), Cell(-1, -1));
}

}  // namespace
