// The sheets' in-place editors made from their tables, on row data of the real model: which
// kind serves which column and how it is configured, and typed edits reaching the model as one
// undo step each.
#include <gtest/gtest.h>

#include <string>

#include "reports/format_manager.h"
#include "tests/views/row_data_fixture.h"
#include "ui/controls/headless_edit_windows.h"
#include "ui/controls/inplace_editors.h"
#include "views/inplace_editor_table.h"
#include "views/project_data.h"
#include "views/resource_data.h"
#include "views/task_data.h"

namespace {

using namespace hmp::views;
using row_data_test::RowDataFixture;

// kNone stands for an editor that matches none of the tested templates.
enum Kind { kName, kTime, kDuration, kNumber, kType, kCost, kNone };

// The editors are templates on the row class, so T has to be the row class of the sheet. An editor
// made for another row class comes out as kNone, which also catches a table built with the wrong
// class.
template <class T>
Kind KindOf(CZRCustomInplaceEdit* editor) {
    if (dynamic_cast<CQLInplaceEditForName<T>*>(editor))
        return kName;
    if (dynamic_cast<CQLInplaceEditForTime<T>*>(editor))
        return kTime;
    if (dynamic_cast<CQLInplaceEditForDuration<T>*>(editor))
        return kDuration;
    if (dynamic_cast<CQLInplaceEditForNumber<T>*>(editor))
        return kNumber;
    if (dynamic_cast<CQLInplaceEditForType<T>*>(editor))
        return kType;
    if (dynamic_cast<CQLInplaceEditForCost<T>*>(editor))
        return kCost;
    return kNone;
}

// Turns the table into a plain map so that one comparison covers kinds and columns together: a
// missing column, an extra one or a wrong kind makes the maps differ.
template <class T>
std::map<int32_t, Kind> Kinds(const InplaceEditorMap& editors) {
    std::map<int32_t, Kind> kinds;
    for (const auto& [column, editor] : editors) {
        kinds[column] = KindOf<T>(editor.get());
    }
    return kinds;
}

TEST(InplaceEditorTable, EachSheetHasOneEditorOfItsKindPerEditableColumn) {
    CQLFormatManager formats;
    const InplaceEditorMap task = CreateTaskEditors(nullptr, &formats);
    // Columns 6 and 7 are absent from the expected map, so the task sheet must offer no editor
    // there.
    EXPECT_EQ(Kinds<CQPTaskData>(task),
              (std::map<int32_t, Kind>{
                  {1, kName}, {2, kTime}, {3, kTime}, {4, kDuration}, {5, kNumber}, {8, kNumber}}));
    const InplaceEditorMap project = CreateProjectEditors(nullptr, &formats);
    // Columns 3 and 4 share the editor template of the name column.
    EXPECT_EQ(Kinds<CQPProjectData>(project),
              (std::map<int32_t, Kind>{{1, kName}, {2, kTime}, {3, kName}, {4, kName}}));
    const InplaceEditorMap resource = CreateResourceEditors(nullptr, &formats);
    EXPECT_EQ(Kinds<CQPResourceData>(resource),
              (std::map<int32_t, Kind>{
                  {1, kName}, {2, kType}, {3, kCost}, {4, kName}, {5, kName}, {6, kName}}));
}

TEST(InplaceEditorTable, NumberEditorsGetTheirLimitsAndFormatsAndControlsStartHidden) {
    CQLFormatManager formats;
    const InplaceEditorMap task = CreateTaskEditors(nullptr, &formats);
    auto* complete =
        dynamic_cast<CQLInplaceEditForNumber<CQPTaskData>*>(task.at(kTaskComplete).get());
    auto* base_cost =
        dynamic_cast<CQLInplaceEditForNumber<CQPTaskData>*>(task.at(kTaskBaseCost).get());
    ASSERT_NE(complete, nullptr);
    ASSERT_NE(base_cost, nullptr);
    // The percent editor works on a 0 to 100 scale, although the model keeps the value as a
    // fraction.
    EXPECT_EQ(complete->Minimum(), 0);
    EXPECT_EQ(complete->Maximum(), 100.0);
    EXPECT_EQ(base_cost->Minimum(), 0);
    EXPECT_EQ(base_cost->Maximum(), 9000000000.0);
    // The expected texts come from the same format manager the editors were given, so the checks
    // hold whatever its settings are.
    complete->SetValue(42);
    EXPECT_EQ(complete->GetText(), formats.FormatPercent(42));
    base_cost->SetValue(1234.5);
    EXPECT_EQ(base_cost->GetText(), formats.FormatCost(1234.5));
    // Without a format manager the decimals show.
    const InplaceEditorMap bare = CreateTaskEditors(nullptr, nullptr);
    auto* bare_cost =
        dynamic_cast<CQLInplaceEditForNumber<CQPTaskData>*>(bare.at(kTaskBaseCost).get());
    bare_cost->SetValue(3);
    EXPECT_EQ(bare_cost->GetText(), u"3.00");
    auto* duration =
        dynamic_cast<CQLInplaceEditForDuration<CQPTaskData>*>(task.at(kTaskDuration).get());
    duration->SetValue(2, kQLWeeks);
    EXPECT_EQ(duration->GetText(), formats.FormatDuration(2, kQLWeeks));

    // The editors sit on three different base classes, each with its own window getter, so the
    // loop finds the base first and then reads the headless window's state.
    for (const auto& [column, editor] : task) {
        SCOPED_TRACE(column);
        if (auto* edit = dynamic_cast<CQLEditBase*>(editor.get())) {
            EXPECT_FALSE(dynamic_cast<CQLHeadlessEdit*>(edit->GetWindow())->State().shown);
        } else if (auto* spin = dynamic_cast<CQLSpinEditBase*>(editor.get())) {
            EXPECT_FALSE(dynamic_cast<CQLHeadlessEdit*>(spin->GetWindow())->State().shown);
        } else if (auto* date = dynamic_cast<CQLDateTimeBase*>(editor.get())) {
            EXPECT_FALSE(dynamic_cast<CQLHeadlessDateTime*>(date->GetWindow())->State().shown);
        }
    }
}

// Counts the edits that ended, so a test can tell that a key press really closed the editor.
class Host : public CZRSubstrateInplaceEdit {
public:
    void OnEditEnded() override { ++ended; }
    int ended = 0;
};

// The same cell is passed to each edit; no check here depends on its position.
const ZRIntRect kCell{100, 40, 180, 60};

// A project with one task and a work and a material resource; the editors of the three
// sheets attached to one host.
class InplaceEditorsOnTheModel : public ::testing::Test, public RowDataFixture {
protected:
    // Builds the model in separate Begin/End groups, then makes the editors and attaches them to
    // the host.
    InplaceEditorsOnTheModel() {
        Begin();
        project = Projects()->AddProject();
        End();
        Begin();
        task = project->GetRootTask()->AddChildTask(-1);
        task->SetName(u"Survey");
        End();
        Begin();
        work = Resources()->CreateResource(1, false);
        material = Resources()->CreateResource(0, false);
        work->SetStandardRate(30);
        work->SetRateUnit(1);
        End();
        // Without this the set-up groups would count as steps, and the undo counts expected by the
        // tests would be off.
        undo.ClearAll();
        task_editors = CreateTaskEditors(nullptr, &formats);
        resource_editors = CreateResourceEditors(nullptr, &formats);
        for (auto* editors : {&task_editors, &resource_editors}) {
            for (auto& entry : *editors) {
                // The host gets plain pointers, while the two maps keep ownership of the editors.
                host.AttachEditor(entry.second.get());
            }
        }
    }
    // Looks the row up from the task at each call, so no row pointer is kept between edits.
    CQPTaskData* TaskRow() { return tasks->FindTaskData(task); }
    CZRCustomInplaceEdit* Task(int32_t column) { return task_editors.at(column).get(); }
    CZRCustomInplaceEdit* Resource(int32_t column) { return resource_editors.at(column).get(); }
    // Fits just columns whose editor is a spin edit, such as the duration and the percent
    // complete. For another column the cast gives null and there is no window to return.
    CQLHeadlessEdit& SpinWindow(int32_t column) {
        return *dynamic_cast<CQLHeadlessEdit*>(
            dynamic_cast<CQLSpinEditBase*>(Task(column))->GetWindow());
    }
    // The same for the resource sheet's combo columns, the type and the rate.
    CQLHeadlessComboEdit& ComboWindow(int32_t column) {
        return *dynamic_cast<CQLHeadlessComboEdit*>(
            dynamic_cast<CQLComboEditBase*>(Resource(column))->GetWindow());
    }

    // Members are destroyed in reverse order, so the format manager and the host, declared before
    // the editor maps, outlive the editors that were made with them or attached to them.
    CQLFormatManager formats;
    Host host;
    IQPProject* project = nullptr;
    IQPTask* task = nullptr;
    IQPResource* work = nullptr;
    IQPResource* material = nullptr;
    InplaceEditorMap task_editors;
    InplaceEditorMap resource_editors;
};

TEST_F(InplaceEditorsOnTheModel, ADigitOnADurationAndEnterStoreOneUndoStep) {
    const double before = task->GetDurationInUnit();
    // A digit opens the editor and takes the place of the old value, so the text is "7" with the
    // caret behind it and nothing selected.
    host.BeginEditWithChar(Task(kTaskDuration), TaskRow(), kCell, '7');
    CQLHeadlessEdit& window = SpinWindow(kTaskDuration);
    EXPECT_EQ(window.GetText(), u"7");
    EXPECT_EQ(window.SelStart(), 1);
    EXPECT_EQ(window.SelEnd(), 1);
    // 13 is the Enter key, which commits the text and ends the edit.
    EXPECT_TRUE(window.PressKey(0, 13));
    EXPECT_NEAR(task->GetDurationInUnit(), 7, 1e-9);
    // The typed text names no unit, and the 7 is stored as days.
    EXPECT_EQ(task->GetDurationUnit(), kQLDays);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(window.State().shown);
    // A single undo has to bring back the old duration, which shows that value and unit were
    // stored as one step.
    undo.Undo();
    EXPECT_NEAR(task->GetDurationInUnit(), before, 1e-9);

    // A letter opens with the old value all selected; Escape after typing changes nothing.
    host.BeginEditWithChar(Task(kTaskDuration), TaskRow(), kCell, 'x');
    EXPECT_EQ(window.SelStart(), 0);
    EXPECT_EQ(window.SelEnd(), static_cast<int32_t>(window.GetText().size()));
    window.Type(u"12");
    EXPECT_TRUE(window.PressKey(0, 27));
    EXPECT_NEAR(task->GetDurationInUnit(), before, 1e-9);
    // The undo above emptied the count, and the escaped edit must not add to it.
    EXPECT_EQ(undo.GetUndoCount(), 0);
}

TEST_F(InplaceEditorsOnTheModel, CompleteIsClampedAndATextWithoutADigitKeepsTheValue) {
    struct Case {
        std::u16string typed;
        double complete;
    };
    // The text is a percentage and the model holds a fraction: 150 is cut to 100 and stored as
    // 1.0, and 40 gives 0.4. The order matters, because "abc" has no digit and must keep the 0.4
    // of the case before it. -5 is raised to 0, and the empty text leaves 0 as well.
    const Case cases[] = {{u"150", 1.0}, {u"40", 0.4}, {u"abc", 0.4}, {u"-5", 0.0}, {u"", 0.0}};
    for (const Case& c : cases) {
        // The narrowing copy of the characters is fine for a trace label because the typed texts
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        host.BeginEditAt(Task(kTaskComplete), TaskRow(), kCell, 0, 0);
        SpinWindow(kTaskComplete).SetText(c.typed);
        EXPECT_TRUE(SpinWindow(kTaskComplete).PressKey(0, 13));
        EXPECT_DOUBLE_EQ(task->GetComplete(), c.complete);
    }
}

TEST_F(InplaceEditorsOnTheModel, ALetterReplacesANameAndASpaceDoesNot) {
    auto& window =
        *dynamic_cast<CQLHeadlessEdit*>(dynamic_cast<CQLEditBase*>(Task(kTaskName))->GetWindow());
    // A space opens the editor without being typed into it: the six letters of the old name stay,
    // with the selection reaching their end.
    host.BeginEditWithChar(Task(kTaskName), TaskRow(), kCell, ' ');
    EXPECT_EQ(window.GetText(), u"Survey");
    EXPECT_EQ(window.SelEnd(), 6);
    // Enter on an unchanged name must make no step. The count of 1 at the end proves it, since the
    // rename to "Plan" accounts for that one.
    window.PressKey(0, 13);
    EXPECT_EQ(task->GetName(), u"Survey");

    // The letter becomes the whole text, and the rest is typed after it.
    host.BeginEditWithChar(Task(kTaskName), TaskRow(), kCell, 'P');
    window.Type(u"lan");
    window.PressKey(0, 13);
    EXPECT_EQ(task->GetName(), u"Plan");
    EXPECT_EQ(undo.GetUndoCount(), 1);
}

TEST_F(InplaceEditorsOnTheModel, TypingTheFirstLetterOfATypeChangesTheResourceType) {
    CQPResourceData* row = resources->FindResourceData(material);
    // The first letter selects the list entry, and the entry's index is the type value that gets
    // stored: 1 for work, 0 for material. A small "w" and a capital "M" are used so that both
    // cases of letter are covered.
    host.BeginEditWithChar(Resource(kResourceType), row, kCell, 'w');
    EXPECT_EQ(ComboWindow(kResourceType).CurrentIndex(), 1);
    ComboWindow(kResourceType).PressKey(0, 13);
    EXPECT_EQ(material->GetType(), 1);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    host.BeginEditWithChar(Resource(kResourceType), row, kCell, 'M');
    ComboWindow(kResourceType).PressKey(0, 13);
    EXPECT_EQ(material->GetType(), 0);
}

TEST_F(InplaceEditorsOnTheModel, ACostTextWithTheSymbolStoresItsNumberWithTheChosenUnit) {
    CQPResourceData* row = resources->FindResourceData(work);
    // Set before the edit begins, so the text loaded into the editor and the expected text use the
    // same currency position.
    formats.SetCurrencyPosition(2);
    host.BeginEditAt(Resource(kResourceRate), row, kCell, 0, 0);
    CQLHeadlessComboEdit& combo = ComboWindow(kResourceRate);
    EXPECT_EQ(combo.GetText(), formats.FormatRate(30, 1));
    EXPECT_EQ(combo.Items().size(), 5u);
    // The index of the chosen entry is what ends up as the rate unit, so entry 3 is read back as
    // unit 3. The amount is parsed from the typed text past the symbol and the space, and both
    // values share one undo step.
    combo.Choose(3);
    combo.Type(u"$ 12.50");
    combo.PressKey(0, 13);
    EXPECT_EQ(work->GetStandardRate(), 12.5);
    EXPECT_EQ(work->GetRateUnit(), 3);
    EXPECT_EQ(undo.GetUndoCount(), 1);

    // A material resource's cost has no unit list; an unedited store changes nothing.
    CQPResourceData* material_row = resources->FindResourceData(material);
    // This is the same combo window that just showed five units for the work resource, so its list
    // has to be emptied when a material row is loaded.
    host.BeginEditAt(Resource(kResourceRate), material_row, kCell, 0, 0);
    EXPECT_TRUE(combo.Items().empty());
    combo.PressKey(0, 13);
    // Still the one step from the work resource's edit.
    EXPECT_EQ(undo.GetUndoCount(), 1);
}

TEST_F(InplaceEditorsOnTheModel, AnEditorGivenAnotherRowClassLoadsAndStoresNothing) {
    CQPResourceData* resource_row = resources->FindResourceData(work);
    auto* name = dynamic_cast<CQLInplaceEditForName<CQPTaskData>*>(Task(kTaskName));
    // A marker text: if the editor loaded anything from the foreign row, this would be
    // overwritten.
    name->SetText(u"left over");
    host.BeginEditAt(name, resource_row, kCell, 0, 0);
    EXPECT_EQ(name->GetText(), u"left over");
    // Commits directly instead of through a key, so the store itself is what has to refuse the row
    // of the other class.
    name->Commit();
    EXPECT_EQ(work->GetName(), resource_row->GetName());
    EXPECT_NE(work->GetName(), u"left over");
    EXPECT_EQ(undo.GetUndoCount(), 0);
}

}  // namespace
