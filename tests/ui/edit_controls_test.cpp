// The edit-control logic against the headless windows: spinning, parsing, display through the
// format manager, the cost combo, and the in-place editors bound to a row class.
#include <gtest/gtest.h>

#include <string>

#include "reports/format_manager.h"
#include "ui/controls/edit_base.h"
#include "ui/controls/headless_edit_windows.h"
#include "ui/controls/inplace_editors.h"

namespace {

// Reaches the window behind a control, so that a test can press keys and move the focus as a user
// would. The control's window must be a CQLHeadlessEdit, since the cast is dereferenced at once.
CQLHeadlessEdit& WindowOf(const CQLSpinEditBase& edit) {
    return *dynamic_cast<CQLHeadlessEdit*>(edit.GetWindow());
}

// The step is the power of ten of the value's first digit: 23 goes up by 10 to 33, 150 by 100 to
// 250. Down from an exact power of ten the next smaller step applies, so 10 goes to 9 and undoes
// the step up from 9. The significant digits set the smallest step: with 2 digits 0 goes to 0.01,
// while with none 0.5 goes up by a whole 1.
TEST(NumberEditTest, SpinStepsByTheValuesOwnDecimalPlace) {
    struct Case {
        double from;
        bool up;
        double digits;
        double expected;
    };
    const Case cases[] = {
        {9, true, 0, 10},   {10, true, 0, 20},     {10, false, 0, 9},     {100, false, 0, 90},
        {5, true, 0, 6},    {23, true, 0, 33},     {150, true, 0, 250},   {20, false, 0, 10},
        {0, true, 2, 0.01}, {0.05, true, 2, 0.06}, {0.5, true, 2, 0.6},   {1, false, 2, 0.9},
        {1, false, 0, 0},   {0.5, true, 0, 1.5},   {0.12, true, 2, 0.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from << (c.up ? " up" : " down") << " digits " << c.digits);
        CQLNumberEdit edit(nullptr, false, true, false);
        edit.SetSignificantDigits(c.digits);
        // The usual display has one decimal and would show 0.12 as 0.1; "%g" keeps the whole value
        // in the text.
        edit.SetPrintfFormat(u"%g");
        edit.SetValue(c.from);
        edit.Spin(c.up);
        EXPECT_NEAR(edit.Value(), c.expected, 1e-9);
    }
}

TEST(NumberEditTest, SpinAndParseClampToTheRange) {
    CQLNumberEdit edit(nullptr, false, true, false);
    edit.SetRange(0, 100);
    edit.SetValue(95);
    // From 95 the step is 10, and 105 is cut to the maximum.
    edit.Spin(true);
    EXPECT_EQ(edit.Value(), 100);
    edit.SetValue(0);
    edit.Spin(false);
    EXPECT_EQ(edit.Value(), 0);
    edit.SetText(u"250");
    // GetValue() reads the text before it answers, so the clamp applies without a call of Parse().
    // Once the focus is lost, the text shows the clamped value too.
    EXPECT_EQ(edit.GetValue(), 100);
    edit.OnKillFocus();
    EXPECT_EQ(edit.GetText(), u"100.0");
}

// A sign or a point before the first digit belongs to the number; then the range applies.
TEST(NumberEditTest, ParseReadsSignAndPointThenClamps) {
    struct Case {
        const char16_t* text;
        double minimum;
        double expected;
    };
    // The point in "Fr." is not taken for a decimal point, so "Fr.12.5" is 12.5 and not 0.12. An
    // exponent is read, giving 1000 for "1e3". "-5" is read as negative and then raised to the
    // minimum of 0 unless the range reaches lower.
    const Case cases[] = {
        {u".5", 0, 0.5},   {u"-5", 0, 0},         {u"-5", -10, -5},  {u"-.25", -1, -0.25},
        {u"abc 7x", 0, 7}, {u"Fr.12.5", 0, 12.5}, {u"1e3", 0, 1000}, {u"+3", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        CQLNumberEdit edit(nullptr, false, false, false);
        edit.SetRange(c.minimum, 1000);
        // No case expects 42, so a parse that left the old value in place would fail.
        edit.SetValue(42);
        edit.SetText(c.text);
        EXPECT_TRUE(edit.Parse());
        EXPECT_DOUBLE_EQ(edit.Value(), c.expected);
    }
}

TEST(NumberEditTest, TextWithoutDigitsKeepsTheValueAndShowsItAgain) {
    CQLNumberEdit edit(nullptr, false, false, false);
    edit.SetValue(12);
    edit.SetText(u"abc");
    // Without a digit there is nothing to read, so the last value of 12 stands and the text is
    // written anew from it.
    EXPECT_FALSE(edit.Parse());
    EXPECT_EQ(edit.GetValue(), 12);
    EXPECT_EQ(edit.GetText(), u"12.0");
}

TEST(NumberEditTest, CostAndPercentShowThroughTheFormatManager) {
    CQLFormatManager formats;
    formats.SetCurrencySymbol(u"$");
    formats.SetCurrencyPosition(0);
    CQLNumberEdit cost(nullptr, false, false, false);
    cost.SetFormatter(&formats, kQLNumberCost);
    cost.SetValue(12.5);
    EXPECT_EQ(cost.GetText(), u"$12.50");
    // Reading the shown text back gives the same amount.
    EXPECT_EQ(cost.GetValue(), 12.5);

    CQLNumberEdit percent(nullptr, false, false, false);
    percent.SetFormatter(&formats, kQLNumberPercent);
    percent.SetValue(50);
    EXPECT_EQ(percent.GetText(), formats.FormatPercent(50));
    // Supports the check above: if percentages looked like the plain one-decimal display, that
    // check would pass without the formatter being used.
    EXPECT_NE(percent.GetText(), u"50.0");
}

TEST(NumberEditTest, PrintfFormatsAreCheckedBeforeUse) {
    using hmp::ui::FormatNumber;
    // 2.25 is exact in binary, so it is a true tie, and the usual rounding to even gives 2.2.
    EXPECT_EQ(FormatNumber(u"%.1f", 2.25), u"2.2");
    EXPECT_EQ(FormatNumber(u"%.3f h", 1.5), u"1.500 h");
    EXPECT_EQ(FormatNumber(u"%5.1f%%", 7.0), u"  7.0%");
    EXPECT_EQ(FormatNumber(u"%g", 0.01), u"0.01");
    // Conversions that would read a missing argument or a pointer fall back to "%.1f".
    EXPECT_EQ(FormatNumber(u"%s", 3.0), u"3.0");
    EXPECT_EQ(FormatNumber(u"%f %f", 3.0), u"3.0");
    EXPECT_EQ(FormatNumber(u"%n", 3.0), u"3.0");
    // One floating-point conversion is not enough by itself: a width this large would ask for a
    // text of that length, so it is refused. A format with no conversion would not show the number
    // at all.
    EXPECT_EQ(FormatNumber(u"%999999.1f", 3.0), u"3.0");
    EXPECT_EQ(FormatNumber(u"none", 3.0), u"3.0");
}

TEST(DurationEditTest, ParseTakesTheNumberAndTheFirstUnitNamed) {
    struct Case {
        const char16_t* text;
        double value;
        int32_t unit;
    };
    // Both "mo" and "min" begin with m and are told apart by the letters that follow. In "5 hm"
    // the h comes first and wins. A bare "7" keeps the hours set beforehand, and "-5 d" is raised
    // to 0 while its unit is still taken.
    const Case cases[] = {
        {u"3 mo", 3, kQLMonths}, {u"2 min", 2, kQLMinutes}, {u"2 months", 2, kQLMonths},
        {u"5 hm", 5, kQLHours},  {u"4 w", 4, kQLWeeks},     {u"1.5 d", 1.5, kQLDays},
        {u"7", 7, kQLHours},     {u"2 Days", 2, kQLDays},   {u".5 h", 0.5, kQLHours},
        {u"-5 d", 0, kQLDays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        CQLDurationEdit edit(nullptr, false, true, false);
        edit.SetValue(1, kQLHours);
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetValue(), c.value);
        EXPECT_EQ(edit.GetUnit(), c.unit);
    }
}

TEST(DurationEditTest, ClampsShowsAndKeepsTheValueWithoutDigits) {
    CQLDurationEdit edit(nullptr, false, true, false);
    edit.SetText(u"70000");
    edit.OnKillFocus();
    EXPECT_EQ(edit.GetText(), u"50000.0 d");

    edit.SetValue(3, kQLWeeks);
    EXPECT_EQ(edit.GetText(), u"3.0 w");
    edit.SetText(u"soon");
    EXPECT_EQ(edit.GetValue(), 3);
    EXPECT_EQ(edit.GetText(), u"3.0 w");

    edit.Spin(true);
    EXPECT_EQ(edit.GetText(), u"4.0 w");
    edit.SetValue(0.5, kQLDays);
    // A whole step down from 0.5 would be negative, so the value stops at 0.
    edit.Spin(false);
    EXPECT_EQ(edit.Value(), 0);

    CQLFormatManager formats;
    edit.SetFormatter(&formats);
    edit.SetValue(2, kQLMonths);
    EXPECT_EQ(edit.GetText(), formats.FormatDuration(2, kQLMonths));
}

TEST(SpinEditTest, ArrowKeysSpinAndFocusShowsTheValueAgain) {
    CQLNumberEdit edit(nullptr, false, true, false);
    edit.SetValue(9);
    CQLHeadlessEdit& window = WindowOf(edit);
    edit.ShowAt(0, 0, 100, 20, nullptr);
    // 0x26 and 0x28 are the Windows key codes of the up and down arrows. PressKey reports whether
    // the control used the key, which is why the letter A below gives false.
    EXPECT_TRUE(window.PressKey(0, 0x26));
    EXPECT_EQ(edit.Value(), 10);
    EXPECT_TRUE(window.PressKey(0, 0x28));
    EXPECT_EQ(edit.Value(), 9);
    window.SetText(u"12 apples");
    window.LoseFocus();
    EXPECT_EQ(edit.GetText(), u"12.0");
    EXPECT_FALSE(window.PressKey(0, 'A'));
}

TEST(ComboEditTest, CostComboRewritesTheTextWithTheChosenUnit) {
    // The text is made of the item's first characters up to the prefix length, the amount with two
    // decimals, a space and the rest of the item: "$/h" with prefix 1 gives "$", "12.50", " " and
    // "/h". A prefix longer than the item takes all of it, and a rest that already starts with a
    // space gets no second one.
    EXPECT_EQ(hmp::ui::CostComboText(u"$/h", 1, 12.5), u"$12.50 /h");
    EXPECT_EQ(hmp::ui::CostComboText(u"/d", 0, 3), u"3.00 /d");
    EXPECT_EQ(hmp::ui::CostComboText(u"x", 5, 1), u"x1.00 ");
    EXPECT_EQ(hmp::ui::CostComboText(u" $/h", 0, 2), u"2.00 $/h");
    EXPECT_EQ(hmp::ui::CostComboAmount(u"$12.50 /h"), 12.5);
    EXPECT_EQ(hmp::ui::CostComboAmount(u"no amount"), 0);

    CQLComboEditBase combo(nullptr, false, false, kQLComboCost);
    auto& window = *dynamic_cast<CQLHeadlessComboEdit*>(combo.GetWindow());
    combo.AddItem(7, u"$/h");
    combo.AddItem(8, u"$/d");
    combo.SetPrefixLength(1);
    window.Type(u"12.5");
    window.Choose(0);
    EXPECT_EQ(combo.GetText(), u"$12.50 /h");
    EXPECT_EQ(combo.GetSelectedData(), 7);
    // The new choice reads the amount back out of "$12.50 /h", so changing the unit keeps the
    // number.
    window.Choose(1);
    EXPECT_EQ(combo.GetText(), u"$12.50 /d");

    combo.SelectByData(99);  // no such item: nothing changes
    EXPECT_EQ(combo.GetSelectedData(), 8);
    combo.ResetContent();
    // A cost combo without a selection answers the unit it remembered.
    EXPECT_EQ(combo.GetSelectedData(), 8);

    CQLComboEditBase list(nullptr, false, false, kQLComboList);
    list.AddItem(1, u"Work");
    list.SelectByData(1);
    list.ResetContent();
    EXPECT_EQ(list.GetSelectedData(), -1);
}

TEST(EditPlacementTest, ControlsSitWhereTheirCellSays) {
    QLPlacement button;
    // The button takes the right 15 of the cell's width of 100 and leaves 85 for the text. It
    // starts one above the cell, so it is 19 high against the cell's 18.
    const QLPlacement spin = QLPlaceSpinEdit(10, 20, 110, 38, true, &button);
    EXPECT_EQ(spin.width, 85);
    EXPECT_EQ(spin.height, 18);
    EXPECT_EQ(button.x, 95);
    EXPECT_EQ(button.y, 19);
    EXPECT_EQ(button.width, 15);
    EXPECT_EQ(button.height, 19);
    // Without a button the text gets the full width, and the pointer for the button's place may be
    // null.
    EXPECT_EQ(QLPlaceSpinEdit(10, 20, 110, 38, false, nullptr).width, 100);
    const QLPlacement combo = QLPlaceCombo(10, 20, 110, 38);
    EXPECT_EQ(combo.y, 19);
    EXPECT_EQ(combo.height, 18);
    const QLPlacement date = QLPlaceDateTime(10, 20, 110, 38);
    EXPECT_EQ(date.y, 19);
    EXPECT_EQ(date.height, 20);

    // The logic bases normalise the rectangle first.
    CQLEditBase edit(nullptr, true, false);
    // The corners come in swapped; x must become the smaller one, or the width would turn
    // negative.
    edit.ShowAt(110, 38, 10, 20, nullptr);
    const auto& state = dynamic_cast<CQLHeadlessEdit*>(edit.GetWindow())->State();
    EXPECT_EQ(state.placement.x, 10);
    EXPECT_EQ(state.placement.width, 100);
    EXPECT_TRUE(state.shown);
}

// ---- in-place editors on a row class ----

struct TaskRow : CZRInplaceEditBaseData {
    std::u16string name = u"Design";
    double work = 8;
    QLDurationValue duration{3, kQLDays};
    double start = 40000;
    int32_t type = 1;
    QLCostValue cost{10, 7};
    // Counts the calls of SetName, so a test can tell one store from two, and an untouched name
    // from one stored again.
    int stores = 0;

    std::u16string GetName() const { return name; }
    void SetName(const std::u16string& v) {
        name = v;
        ++stores;
    }
};
// Shares just the base class with TaskRow, so the editors bound to TaskRow must recognise it as a
// foreign row and leave it alone.
struct ResourceRow : CZRInplaceEditBaseData {
    std::u16string name = u"Ann";
};

class Host : public CZRSubstrateInplaceEdit {
public:
    void OnEditEnded() override { ++ended; }
    void OnStored(CZRCustomInplaceEdit*) override { ++stored; }
    int ended = 0;
    int stored = 0;
};

const ZRIntRect kCell{10, 20, 110, 38};

// One host with four editors bound to TaskRow, the name through member functions and the others
// through a reading and a writing lambda. The host is declared before the editors, so on
// destruction the editors go first, while the host they are attached to still exists.
class InplaceEditorsTest : public ::testing::Test {
protected:
    InplaceEditorsTest()
        : name(nullptr, &TaskRow::GetName, &TaskRow::SetName),
          duration(
              nullptr, [](const TaskRow& r) { return r.duration; },
              [](TaskRow& r, const QLDurationValue& v) { r.duration = v; }),
          time(
              nullptr, [](const TaskRow& r) { return r.start; },
              [](TaskRow& r, double v) { r.start = v; }),
          type(
              nullptr, [](const TaskRow& r) { return r.type; },
              [](TaskRow& r, int32_t v) { r.type = v; }) {
        host.AttachEditor(&name);
        host.AttachEditor(&duration);
        host.AttachEditor(&time);
        host.AttachEditor(&type);
        type.AddItem(0, u"Material");
        type.AddItem(1, u"Work");
    }
    CQLHeadlessEdit& NameWindow() { return *dynamic_cast<CQLHeadlessEdit*>(name.GetWindow()); }

    Host host;
    TaskRow row;
    CQLInplaceEditForName<TaskRow> name;
    CQLInplaceEditForDuration<TaskRow> duration;
    CQLInplaceEditForTime<TaskRow> time;
    CQLInplaceEditForType<TaskRow> type;
};

TEST_F(InplaceEditorsTest, OpeningWithADigitReplacesTheTextAndASpaceSelectsIt) {
    // A digit starts a new text: it replaces "Design" in the window, with the caret after it so
    // that typing goes on. The row keeps its name until a commit, so cancelling has nothing to
    // undo.
    host.BeginEditWithChar(&name, &row, kCell, '5');
    EXPECT_EQ(name.GetText(), u"5");
    EXPECT_EQ(NameWindow().SelStart(), 1);
    EXPECT_EQ(NameWindow().SelEnd(), 1);
    EXPECT_TRUE(NameWindow().State().shown);
    host.CancelEdit();
    EXPECT_FALSE(NameWindow().State().shown);
    EXPECT_EQ(row.name, u"Design");

    // A space does not start a new text: the loaded name shows with all 6 characters selected,
    // ready to be typed over.
    host.BeginEditWithChar(&name, &row, kCell, ' ');
    EXPECT_EQ(name.GetText(), u"Design");
    EXPECT_EQ(NameWindow().SelStart(), 0);
    EXPECT_EQ(NameWindow().SelEnd(), 6);
}

TEST_F(InplaceEditorsTest, EnterInTheWindowStoresOnceAndEscapeNothing) {
    host.BeginEditAt(&name, &row, kCell, 12, 25);
    NameWindow().Type(u"Build");
    // Key 13 is Enter and 27 is Escape. The count makes sure that Enter stores a single time, and
    // not again as the edit closes.
    EXPECT_TRUE(NameWindow().PressKey(0, 13));
    EXPECT_EQ(row.name, u"Build");
    EXPECT_EQ(row.stores, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.GetEditor(), nullptr);

    host.BeginEditAt(&name, &row, kCell, 12, 25);
    NameWindow().Type(u"Test");
    EXPECT_TRUE(NameWindow().PressKey(0, 27));
    EXPECT_EQ(row.name, u"Build");
    EXPECT_EQ(row.stores, 1);
    EXPECT_EQ(host.stored, 1);
}

TEST_F(InplaceEditorsTest, LeavingATextOrSpinEditorStoresButLeavingTheDateEditorDoesNot) {
    host.BeginEditAt(&name, &row, kCell, 0, 0);
    NameWindow().Type(u"Plan");
    NameWindow().LoseFocus();
    EXPECT_EQ(row.name, u"Plan");
    EXPECT_EQ(host.GetEditor(), nullptr);

    // The digit replaces the whole text, unit included, so on leaving the editor the bare "7"
    // keeps the days loaded from the row.
    host.BeginEditWithChar(&duration, &row, kCell, '7');
    auto& spin = *dynamic_cast<CQLHeadlessEdit*>(duration.GetWindow());
    EXPECT_EQ(duration.GetText(), u"7");
    spin.LoseFocus();
    EXPECT_EQ(row.duration.value, 7);
    EXPECT_EQ(row.duration.unit, kQLDays);

    host.BeginEditAt(&time, &row, kCell, 0, 0);
    auto& date = *dynamic_cast<CQLHeadlessDateTime*>(time.GetWindow());
    EXPECT_EQ(date.State().placement.y, 19);
    date.SetDate(40100.75);
    // Unlike the text and spin editors, the date editor stays open when it loses the focus, and
    // the row waits for an explicit commit.
    date.LoseFocus();
    EXPECT_EQ(row.start, 40000);
    EXPECT_EQ(host.GetEditor(), &time);
    time.Commit();
    // The time of day is dropped: 40100.75 is stored as day 40100.
    EXPECT_EQ(row.start, 40100);
}

TEST_F(InplaceEditorsTest, ARowOfAnotherClassLoadsAndStoresNothing) {
    ResourceRow other;
    // Text put in beforehand shows that nothing was loaded: a load, even of an empty name, would
    // replace it.
    name.SetText(u"left over");
    host.BeginEditAt(&name, &other, kCell, 0, 0);
    EXPECT_EQ(name.GetText(), u"left over");
    name.Commit();
    EXPECT_EQ(other.name, u"Ann");

    host.BeginEditAt(&type, &other, kCell, 0, 0);
    type.Commit();
    EXPECT_EQ(row.type, 1);
}

TEST_F(InplaceEditorsTest, TypeEditorStoresTheChosenItemsData) {
    host.BeginEditAt(&type, &row, kCell, 0, 0);
    auto& combo = *dynamic_cast<CQLHeadlessComboEdit*>(type.GetWindow());
    EXPECT_EQ(combo.CurrentIndex(), 1);
    combo.Choose(0);
    EXPECT_TRUE(combo.PressKey(0, 13));
    EXPECT_EQ(row.type, 0);
}

// The character an edit opens with: the number kinds take only a digit as a new text, the name
// any character from "0" up; otherwise the loaded text opens all selected.
TEST_F(InplaceEditorsTest, AnOpeningCharacterReplacesTheTextByKind) {
    CQLInplaceEditForNumber<TaskRow> work(
        nullptr, [](const TaskRow& r) { return r.work; }, [](TaskRow& r, double v) { r.work = v; });
    host.AttachEditor(&work);
    struct Case {
        CZRCustomInplaceEdit* editor;
        CQLSpinEditImplement* window;
        uint32_t character;
        std::u16string text;
        int32_t selStart;
        int32_t selEnd;
    };
    // '/' comes right before '0' in the character table, so it tests the lower limit for names.
    // The loaded texts open fully selected: "3.0 d" has 5 characters, "8.0" has 3.
    const Case cases[] = {
        {&duration, duration.GetWindow(), '7', u"7", 1, 1},
        {&duration, duration.GetWindow(), '0', u"0", 1, 1},
        {&duration, duration.GetWindow(), 'a', u"3.0 d", 0, 5},
        {&duration, duration.GetWindow(), ' ', u"3.0 d", 0, 5},
        {&work, work.GetWindow(), '9', u"9", 1, 1},
        {&work, work.GetWindow(), 'x', u"8.0", 0, 3},
        {&name, static_cast<CQLSpinEditImplement*>(name.GetWindow()), 'b', u"b", 1, 1},
        {&name, static_cast<CQLSpinEditImplement*>(name.GetWindow()), '5', u"5", 1, 1},
        {&name, static_cast<CQLSpinEditImplement*>(name.GetWindow()), ' ', u"Design", 0, 6},
        {&name, static_cast<CQLSpinEditImplement*>(name.GetWindow()), '/', u"Design", 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character);
        host.BeginEditWithChar(c.editor, &row, kCell, c.character);
        auto& window = *dynamic_cast<CQLHeadlessEdit*>(c.window);
        EXPECT_EQ(window.GetText(), c.text);
        EXPECT_EQ(window.SelStart(), c.selStart);
        EXPECT_EQ(window.SelEnd(), c.selEnd);
        host.CancelEdit();
    }
    EXPECT_EQ(row.name, u"Design");
    EXPECT_EQ(row.stores, 0);
}

TEST_F(InplaceEditorsTest, ADurationEditorWithoutARowShowsZeroDays) {
    duration.SetValue(5, kQLHours);
    host.BeginEditAt(&duration, nullptr, kCell, 0, 0);
    EXPECT_EQ(duration.Value(), 0);
    EXPECT_EQ(duration.GetUnit(), kQLDays);
    EXPECT_EQ(duration.GetText(), u"0.0 d");
    host.CancelEdit();

    // A row of another class is not "no row": nothing is loaded.
    duration.SetValue(5, kQLHours);
    ResourceRow other;
    host.BeginEditAt(&duration, &other, kCell, 0, 0);
    EXPECT_EQ(duration.Value(), 5);
    EXPECT_EQ(duration.GetUnit(), kQLHours);
}

// With the format manager's names, the typed first letter in either case chooses a type; any
// other character shows the row's type.
TEST_F(InplaceEditorsTest, TheFirstLetterOfATypeNameChoosesThatType) {
    CQLFormatManager formats;  // "Material" and "Worker"
    // The manager's names replace the two items added by the fixture, so there are still two and
    // "Work" becomes "Worker".
    type.SetFormatManager(&formats);
    auto& combo = *dynamic_cast<CQLHeadlessComboEdit*>(type.GetWindow());
    ASSERT_EQ(combo.Items().size(), 2u);
    EXPECT_EQ(combo.Items()[0].text, u"Material");
    EXPECT_EQ(combo.Items()[1].text, u"Worker");
    struct Case {
        int32_t before;
        uint32_t character;
        int32_t after;
    };
    // The digit '1' is not taken as a type number: type 0 stays.
    const Case cases[] = {{0, 'w', 1}, {0, 'W', 1}, {1, 'm', 0}, {1, 'M', 0},
                          {0, 'x', 0}, {1, 'x', 1}, {1, ' ', 1}, {0, '1', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << static_cast<char>(c.character));
        row.type = c.before;
        host.BeginEditWithChar(&type, &row, kCell, c.character);
        EXPECT_EQ(combo.CurrentIndex(), c.after);
        type.Commit();
        EXPECT_EQ(row.type, c.after);
    }
}

// ---- the cost editor ----

struct RateRow : CZRInplaceEditBaseData {
    QLCostValue rate{12.5, 1, true};
    int stores = 0;
};

class InplaceCostEditorTest : public ::testing::Test {
protected:
    InplaceCostEditorTest()
        : cost(
              nullptr, [](const RateRow& r) { return r.rate; },
              [](RateRow& r, const QLCostValue& v) {
                  r.rate = v;
                  ++r.stores;
              }) {
        host.AttachEditor(&cost);
        cost.SetFormatManager(&formats);
    }
    CQLHeadlessComboEdit& Combo() { return *dynamic_cast<CQLHeadlessComboEdit*>(cost.GetWindow()); }
    // Finds the list position of a unit by its data. The result is -1 when the unit is not listed,
    // as in the empty list of an amount that is not per time.
    int32_t IndexOfUnit(int32_t unit) {
        for (size_t i = 0; i < Combo().Items().size(); ++i) {
            if (Combo().Items()[i].data == unit) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    Host host;
    CQLFormatManager formats;  // "$", position 3, two digits
    RateRow row;
    CQLInplaceEditForCost<RateRow> cost;
};

TEST_F(InplaceCostEditorTest, TheRateUnitsFollowTheCurrencyPosition) {
    const std::u16string hour = formats.GetUnitSymbol(1, false);
    struct Case {
        int32_t position;
        std::u16string item;
        int32_t prefix;
        std::u16string chosen;  // the text after choosing hours with 12.5 typed
    };
    // In position 2 the symbol and its space go before the amount. Positions 1 and 3 end in the
    // same text: for 1 the space before "$" is added when the text is built, for 3 it already
    // belongs to the item.
    const Case cases[] = {
        {0, u"$/" + hour, 1, u"$12.50 /" + hour},
        {1, u"$/" + hour, 0, u"12.50 $/" + hour},
        {2, u"$ /" + hour, 2, u"$ 12.50 /" + hour},
        {3, u" $/" + hour, 0, u"12.50 $/" + hour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        formats.SetCurrencyPosition(c.position);
        cost.SetFormatManager(&formats);
        ASSERT_EQ(Combo().Items().size(), 5u);
        for (int32_t unit = 0; unit < 5; ++unit) {
            EXPECT_EQ(Combo().Items()[unit].data, unit);
        }
        EXPECT_EQ(Combo().Items()[1].text, c.item);
        Combo().Type(u"12.5");
        Combo().Choose(1);
        EXPECT_EQ(Combo().GetText(), c.chosen);
    }
}

// Loaded and stored without an edit, the amount stays exactly as it was, even where the text
// shows it rounded; so does the unit.
TEST_F(InplaceCostEditorTest, AnUneditedCellKeepsItsAmountInEveryCurrencyPosition) {
    for (int32_t position = 0; position < 4; ++position) {
        for (int32_t digits : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "position " << position << " digits " << digits);
            formats.SetCurrencyPosition(position);
            formats.SetCurrencyDigits(digits);
            cost.SetFormatManager(&formats);
            row.rate = QLCostValue{1234.567, 3, true};
            host.BeginEditAt(&cost, &row, kCell, 0, 0);
            EXPECT_EQ(Combo().GetText(), formats.FormatRate(1234.567, 3));
            EXPECT_TRUE(Combo().TextSelected());
            EXPECT_EQ(Combo().CurrentIndex(), IndexOfUnit(3));
            cost.Commit();
            // The exact comparison is intended: an amount read back from the text would come out
            // as 1234.57 at best.
            EXPECT_EQ(row.rate.amount, 1234.567);
            EXPECT_EQ(row.rate.unitData, 3);
            EXPECT_TRUE(row.rate.perTime);
        }
    }
}

TEST_F(InplaceCostEditorTest, TheNumberInTheTextIsStoredWithTheChosenUnit) {
    struct Case {
        std::u16string symbol;
        std::u16string typed;
        bool chooseFirst;
        double amount;
    };
    // A sign is not read here, so "-3" gives 3, unlike in the number editor. A text without a
    // digit keeps the row's 12.5, while the chosen unit is stored all the same.
    const Case cases[] = {
        {u"$", u"$ 12.50", true, 12.5},
        {u"$", u"$ 12.50", false, 12.5},
        {u"$", u"12.50 $", true, 12.5},
        {u"$", u".75", true, 0.75},
        {u"Fr.", u"Fr.12.50", true, 12.5},
        {u"Fr.", u"Fr. 8", true, 8},
        {u"$", u"-3", true, 3},
        {u"$", u"$", true, 12.5},
        {u"$", u"", false, 12.5},
        {u"$", u"abc", true, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed " << std::string(c.typed.begin(), c.typed.end()));
        formats.SetCurrencySymbol(c.symbol);
        cost.SetFormatManager(&formats);
        row.rate = QLCostValue{12.5, 1, true};
        host.BeginEditAt(&cost, &row, kCell, 0, 0);
        if (c.chooseFirst) {
            Combo().Choose(IndexOfUnit(4));
            Combo().Type(c.typed);
        } else {
            Combo().Type(c.typed);
            Combo().Choose(IndexOfUnit(4));
            // Choosing a unit rewrites the text, so it is typed once more to commit exactly what
            // the case gives.
            Combo().Type(c.typed);
        }
        cost.Commit();
        EXPECT_DOUBLE_EQ(row.rate.amount, c.amount);
        EXPECT_EQ(row.rate.unitData, 4);
    }
}

// An amount that is not per time lists no units and keeps its unit.
TEST_F(InplaceCostEditorTest, WithoutATimeUnitTheListIsEmptyAndTheUnitKept) {
    // Unit 2 has no list entry here, yet it must survive the store. The text comes from FormatCost
    // instead of FormatRate.
    row.rate = QLCostValue{40, 2, false};
    host.BeginEditAt(&cost, &row, kCell, 0, 0);
    EXPECT_TRUE(Combo().Items().empty());
    EXPECT_EQ(Combo().GetText(), formats.FormatCost(40));
    Combo().Type(u"45");
    cost.Commit();
    EXPECT_EQ(row.rate.amount, 45);
    EXPECT_EQ(row.rate.unitData, 2);
    EXPECT_FALSE(row.rate.perTime);

    // Per time again: the units come back.
    row.rate = QLCostValue{40, 2, true};
    // Opening fills the list according to the row, so the same editor can go from no units to five
    // and select the row's own.
    host.BeginEditAt(&cost, &row, kCell, 0, 0);
    EXPECT_EQ(Combo().Items().size(), 5u);
    EXPECT_EQ(Combo().CurrentIndex(), IndexOfUnit(2));
}

TEST_F(InplaceCostEditorTest, ATypedCharacterReplacesTheTextAndEscapeStoresNothing) {
    host.BeginEditWithChar(&cost, &row, kCell, '4');
    EXPECT_EQ(Combo().GetText(), u"4");
    // With nothing selected, the next key adds to the "4" instead of replacing it.
    EXPECT_FALSE(Combo().TextSelected());
    EXPECT_TRUE(Combo().PressKey(0, 27));
    EXPECT_EQ(row.stores, 0);
    EXPECT_EQ(row.rate.amount, 12.5);

    host.BeginEditWithChar(&cost, &row, kCell, '4');
    EXPECT_TRUE(Combo().PressKey(0, 13));
    EXPECT_EQ(row.stores, 1);
    EXPECT_EQ(row.rate.amount, 4);
}

}  // namespace
