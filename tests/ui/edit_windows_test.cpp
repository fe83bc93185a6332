// The Qt windows of the edit controls, offscreen: placement over a cell, keys reaching the
// owner first, focus leaving committing an in-place edit (except in the date editor), and the
// cost combo's rewrite after a unit is chosen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "ui/controls/inplace_editors.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/spin_edit.h"

namespace {

// Two defaults matter when the editors load them: type 1 is the data of the "Work" item added
// below, and start 40000 is the OLE day of 6 July 2009.
struct Row : CZRInplaceEditBaseData {
    std::u16string name = u"Design";
    double work = 8;
    double start = 40000;
    int32_t type = 1;
    QLCostValue cost{10, 7};
};

class Host : public CZRSubstrateInplaceEdit {
public:
    void OnEditEnded() override { ++ended; }
    int ended = 0;
};

const ZRIntRect kCell{10, 20, 110, 38};

// An active top-level window with a second focusable widget to move the focus to; the Qt
// window factory is installed while a test runs.
class EditWindowsTest : public ::testing::Test {
protected:
    // The factory goes in before any control is shown, because the controls get their Qt windows
    // from it. Focus checks need an active window, so the wait is an ASSERT: when it fails, gtest
    // skips the test body but still runs TearDown.
    void SetUp() override {
        QLSetEditWindowFactory(&factory);
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        other = new QPushButton(QStringLiteral("other"), window.get());
        other->setGeometry(200, 150, 80, 30);
        other->setFocusPolicy(Qt::StrongFocus);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The factory is a member of the fixture, so the global pointer has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { QLSetEditWindowFactory(nullptr); }

    // Moves the focus as a mouse click would, then handles pending events, so that work queued by
    // the focus change is done before the caller checks the row.
    void LeaveToOther() {
        other->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    CQLQtEditWindowFactory factory;
    std::unique_ptr<QWidget> window;
    QPushButton* other = nullptr;
    Host host;
    Row row;
};

QLineEdit* LineOf(CQLSpinEditImplement* window) {
    return dynamic_cast<CQLEdit*>(window)->Widget();
}

TEST_F(EditWindowsTest, ControlsArePlacedOverTheCell) {
    CQLNumberEdit spin(nullptr, false, true, false);
    spin.ShowAt(10, 20, 110, 38, nullptr);
    auto* edit = dynamic_cast<CQLEdit*>(spin.GetWindow());
    EXPECT_EQ(edit->Widget()->parentWidget(), window.get());
    // The cell is 110 - 10 = 100 wide; the button takes 15 on the right, which leaves 85 for the
    // text. The height is 38 - 20 = 18.
    EXPECT_EQ(edit->Widget()->geometry(), QRect(10, 20, 85, 18));
    ASSERT_NE(edit->Button(), nullptr);
    // The button starts at 10 + 85 = 95. It begins one pixel above the cell and is one pixel
    // taller than it, so both end at the same bottom edge.
    EXPECT_EQ(edit->Button()->geometry(), QRect(95, 19, 15, 19));
    EXPECT_TRUE(edit->Widget()->isVisible());
    EXPECT_TRUE(edit->Widget()->hasFocus());
    spin.Hide();
    EXPECT_FALSE(edit->Widget()->isVisible());
    EXPECT_FALSE(edit->Button()->isVisible());

    CQLNumberEdit bare(nullptr, false, false, false);
    // The corners come in reverse, bottom right first, and must still give the same cell. Without
    // a button the edit keeps the full width of 100.
    bare.ShowAt(110, 38, 10, 20, nullptr);
    EXPECT_EQ(LineOf(bare.GetWindow())->geometry(), QRect(10, 20, 100, 18));

    CQLComboEditBase combo(nullptr, false, false, kQLComboList);
    combo.ShowAt(10, 20, 110, 38, nullptr);
    // A combo sits one pixel higher than the cell but keeps its height of 18.
    EXPECT_EQ(dynamic_cast<CQLComboEdit*>(combo.GetWindow())->Widget()->geometry(),
              QRect(10, 19, 100, 18));

    CQLDateTimeBase date(nullptr, false);
    date.ShowAt(10, 20, 110, 38, nullptr);
    // A date editor reaches one pixel past the cell both above and below: 18 + 2 = 20.
    EXPECT_EQ(dynamic_cast<CQLDateTimeCtrl*>(date.GetWindow())->Widget()->geometry(),
              QRect(10, 19, 100, 20));
}

TEST_F(EditWindowsTest, TypedDigitOpensTheEditAndEnterStores) {
    CQLInplaceEditForName<Row> name(
        nullptr, [](const Row& r) { return r.name; },
        [](Row& r, const std::u16string& v) { r.name = v; });
    host.AttachEditor(&name);
    host.BeginEditWithChar(&name, &row, kCell, '5');
    QLineEdit* line = LineOf(static_cast<CQLSpinEditImplement*>(name.GetWindow()));
    // The typed character replaces the loaded "Design". The cursor stands behind it with nothing
    // selected, so the next keys append: 5 and then 0x give 50x.
    EXPECT_EQ(line->text(), QStringLiteral("5"));
    EXPECT_EQ(line->cursorPosition(), 1);
    EXPECT_FALSE(line->hasSelectedText());
    QTest::keyClicks(line, QStringLiteral("0x"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(row.name, u"50x");
    EXPECT_EQ(host.GetEditor(), nullptr);
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(host.ended, 1);

    // A space opens with the loaded text, all selected; Escape keeps the row as it was.
    host.BeginEditWithChar(&name, &row, kCell, ' ');
    // The pointer dates from the first edit, so this also expects the editor to reuse its hidden
    // widget instead of making a new one.
    EXPECT_EQ(line->selectedText(), QStringLiteral("50x"));
    QTest::keyClicks(line, QStringLiteral("gone"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(row.name, u"50x");
    EXPECT_EQ(host.GetEditor(), nullptr);
}

TEST_F(EditWindowsTest, FocusLeavingTextSpinAndComboStoresButNotTheDateEditor) {
    CQLInplaceEditForName<Row> name(
        nullptr, [](const Row& r) { return r.name; },
        [](Row& r, const std::u16string& v) { r.name = v; });
    CQLInplaceEditForNumber<Row> work(
        nullptr, [](const Row& r) { return r.work; }, [](Row& r, double v) { r.work = v; });
    CQLInplaceEditForType<Row> type(
        nullptr, [](const Row& r) { return r.type; }, [](Row& r, int32_t v) { r.type = v; });
    CQLInplaceEditForTime<Row> start(
        nullptr, [](const Row& r) { return r.start; }, [](Row& r, double v) { r.start = v; });
    // The element type is spelled out because the four addresses have different pointer types,
    // from which a bare braced list could not deduce one.
    for (CZRCustomInplaceEdit* e :
         std::initializer_list<CZRCustomInplaceEdit*>{&name, &work, &type, &start}) {
        host.AttachEditor(e);
    }
    type.AddItem(0, u"Material");
    type.AddItem(1, u"Work");

    host.BeginEditAt(&name, &row, kCell, 0, 0);
    QTest::keyClicks(LineOf(static_cast<CQLSpinEditImplement*>(name.GetWindow())),
                     QStringLiteral("Plan"));
    LeaveToOther();
    EXPECT_EQ(row.name, u"Plan");
    EXPECT_EQ(host.GetEditor(), nullptr);

    host.BeginEditWithChar(&work, &row, kCell, '3');
    QLineEdit* spinLine = LineOf(work.GetWindow());
    EXPECT_EQ(spinLine->text(), QStringLiteral("3"));
    QTest::keyClick(spinLine, Qt::Key_Up);  // 3 -> 4
    LeaveToOther();
    EXPECT_EQ(row.work, 4);
    EXPECT_EQ(host.GetEditor(), nullptr);

    host.BeginEditAt(&type, &row, kCell, 0, 0);
    QComboBox* combo = dynamic_cast<CQLComboEdit*>(type.GetWindow())->Widget();
    // The row's type 1 is the data of "Work", so the combo opens on the second item. One step up
    // reaches "Material", whose data 0 is then stored.
    EXPECT_EQ(combo->currentIndex(), 1);
    QTest::keyClick(combo, Qt::Key_Up);
    LeaveToOther();
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(host.GetEditor(), nullptr);

    host.BeginEditAt(&start, &row, kCell, 0, 0);
    QDateEdit* date = dynamic_cast<CQLDateTimeCtrl*>(start.GetWindow())->Widget();
    EXPECT_EQ(date->date(), QDate(2009, 7, 6));
    // This changes the widget alone: after the focus has left, the row must still hold 40000 and
    // the host must still have this editor open.
    date->setDate(QDate(2009, 7, 10));
    LeaveToOther();
    EXPECT_EQ(row.start, 40000);
    EXPECT_EQ(host.GetEditor(), &start);
    // Enter in the date editor stores.
    date->setFocus();
    // The edit was never closed, so the key can still finish it. 10 July is four days after 6
    // July: 40000 + 4 = 40004.
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(row.start, 40004);
}

// The list belongs to the combo, so focus passing to it and back must not commit the way
// LeaveToOther does. The edit is checked with the list open and again after it closes.
TEST_F(EditWindowsTest, OpeningTheCombosListIsNotLeavingIt) {
    CQLInplaceEditForType<Row> type(
        nullptr, [](const Row& r) { return r.type; }, [](Row& r, int32_t v) { r.type = v; });
    host.AttachEditor(&type);
    type.AddItem(0, u"Material");
    type.AddItem(1, u"Work");
    host.BeginEditAt(&type, &row, kCell, 0, 0);
    QComboBox* combo = dynamic_cast<CQLComboEdit*>(type.GetWindow())->Widget();
    combo->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(host.GetEditor(), &type);
    combo->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(host.GetEditor(), &type);
}

TEST_F(EditWindowsTest, CostComboWritesTheAmountWithTheChosenUnit) {
    CQLComboEditBase cost(nullptr, false, false, kQLComboCost);
    cost.AddItem(7, u"$/h");
    cost.AddItem(8, u"$/d");
    // The first character of a unit goes in front of the amount and the rest behind it: "$/h" with
    // 12.5 becomes "$12.50 /h".
    cost.SetPrefixLength(1);
    cost.SelectByData(8);
    cost.ShowAt(10, 20, 110, 38, nullptr);
    QComboBox* combo = dynamic_cast<CQLComboEdit*>(cost.GetWindow())->Widget();
    ASSERT_TRUE(combo->isEditable());
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("12.5"));
    QTest::keyClick(combo, Qt::Key_Up);  // the user picks "$/h"
    // Runs the event loop for a moment, so the check holds even if the text is rewritten only
    // after the key has been handled.
    QTest::qWait(20);
    EXPECT_EQ(cost.GetText(), u"$12.50 /h");
    EXPECT_EQ(cost.GetSelectedData(), 7);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::qWait(20);
    EXPECT_EQ(cost.GetText(), u"$12.50 /d");
}

TEST_F(EditWindowsTest, DialogSpinEditsAreWindowAndLogicInOne) {
    CQLSpinEditNumber number(window.get());
    number.Move(10, 10, 110, 30);
    EXPECT_EQ(number.Widget()->parentWidget(), window.get());
    EXPECT_EQ(number.Widget()->width(), 85);
    number.SetValue(9);
    EXPECT_EQ(number.Widget()->text(), QStringLiteral("9.0"));
    number.Widget()->setFocus();
    QTest::keyClick(number.Widget(), Qt::Key_Up);
    // The step is not constant: the key takes 9 to 10, while the first click below takes 10 to 20
    // and the second takes 20 back to 10.
    EXPECT_EQ(number.Value(), 10);
    // The button spins its edit: the upper half up, the lower half down.
    QTest::mouseClick(number.Button(), Qt::LeftButton, {}, QPoint(7, 2));
    EXPECT_EQ(number.Value(), 20);
    QTest::mouseClick(number.Button(), Qt::LeftButton, {}, QPoint(7, 17));
    EXPECT_EQ(number.Value(), 10);

    CQLSpinEditDuration duration(window.get());
    duration.SetValue(2, kQLWeeks);
    duration.Widget()->setFocus();
    // setText bypasses the keys, so the number is dealt with when the focus leaves: 70000 is cut
    // to 50000 and, having no unit of its own, is shown in the weeks set before.
    duration.Widget()->setText(QStringLiteral("70000"));
    LeaveToOther();
    EXPECT_EQ(duration.Widget()->text(), QStringLiteral("50000.0 w"));
}

TEST(SpinButtonTest, HoldingASecondStepsByTen) {
    EXPECT_EQ(CQLSpinBut::StepsAfter(0), 1);
    EXPECT_EQ(CQLSpinBut::StepsAfter(999), 1);
    // The limit is inclusive: 999 still gives single steps, 1000 already gives ten.
    EXPECT_EQ(CQLSpinBut::StepsAfter(1000), 10);
}

TEST(OleDateTest, DatesAndOleDaysRoundTrip) {
    EXPECT_EQ(QLDateFromOle(0), QDate(1899, 12, 30));
    // The fraction is the time of day and is dropped, so the way back gives the whole day 39873,
    // not 39873.75.
    EXPECT_EQ(QLDateFromOle(39873.75), QDate(2009, 3, 1));
    EXPECT_EQ(QLOleFromDate(QDate(2009, 3, 1)), 39873);
    EXPECT_EQ(QLDateFromOle(-1.5), QDate(1899, 12, 28));
}

}  // namespace

namespace {

// The controls shown over three cells of a window, for a person to look at:
// pictures/edit_controls.png. The spin button sits at the spin edit's right end.
TEST_F(EditWindowsTest, PictureOfTheControlsOverTheirCells) {
    window->resize(260, 130);
    CQLNumberEdit number(nullptr, false, true, false);
    number.SetValue(12.5);
    number.ShowAt(10, 10, 110, 30, nullptr);
    CQLDurationEdit duration(nullptr, false, true, false);
    duration.SetValue(3, kQLWeeks);
    duration.ShowAt(120, 10, 250, 30, nullptr);
    CQLComboEditBase cost(nullptr, false, false, kQLComboCost);
    cost.AddItem(7, u"$/h");
    cost.SetTextSelected(u"$12.50 /h");
    cost.ShowAt(10, 50, 130, 72, nullptr);
    CQLDateTimeBase date(nullptr, false);
    date.SetDate(39882);
    date.ShowAt(140, 50, 250, 72, nullptr);
    QApplication::processEvents();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(image.save(QDir(QStringLiteral("pictures")).absoluteFilePath("edit_controls.png")));
    // The button is drawn in its 15 pixels: its arrows are darker than the button face.
    auto* spin = dynamic_cast<CQLEdit*>(number.GetWindow());
    const QRect button = spin->Button()->geometry();
    // The same rule as in the placement test, for a cell from 10, 10 to 110, 30: left 110 - 15 =
    // 95, top 10 - 1 = 9, height 20 + 1 = 21.
    EXPECT_EQ(button, QRect(95, 9, 15, 21));
    int dark = 0;
    // Walks down the middle column of the button, where the arrows are. With top 9 and bottom 29
    // it reads rows 11 to 27, leaving out two rows at each end so that a dark frame is not
    // counted.
    for (int y = button.top() + 2; y < button.bottom() - 1; ++y) {
        dark += qGray(image.pixel(button.center().x(), y)) < 100 ? 1 : 0;
    }
    EXPECT_GE(dark, 2);
}

}  // namespace
