/*
 * Builds the sets of in-place editors for task, project and resource rows. Templates turn an
 * editor class and a pair of row accessors into a plain maker function, so a constant table can
 * pair each column id with its maker and number settings. The public functions each hand one table
 * to Build, which runs the makers and returns a map that owns the editors. The tables hold no
 * state, so each call gives a new, independent set.
 */
#include "views/inplace_editor_table.h"

#include <string>

#include "ui/controls/inplace_editors.h"
#include "views/project_data.h"
#include "views/resource_data.h"
#include "views/task_data.h"

namespace hmp::views {
namespace {

// Read by the Number maker alone; the other makers ignore it, and their table rows pass {} to get
// these defaults. A Number row must give its own limits, since the defaults would leave the range
// 0 to 0.
struct NumberSettings {
    double minimum = 0.0;
    double maximum = 0.0;
    int32_t decimals = 0;
    int32_t format = kQLNumberPrintf;
};

using Maker = std::unique_ptr<CZRCustomInplaceEdit> (*)(IZRViewController*, IQLFormatManager*,
                                                        const NumberSettings&);

// One table row. The maker is a plain function pointer, so the accessors have to be template
// arguments and cannot be captured.
struct Entry {
    int32_t column;
    Maker make;
    NumberSettings number;
};

// One maker per kind; Get and Set are the row class's accessors.
template <class T, auto Get, auto Set>
std::unique_ptr<CZRCustomInplaceEdit> Name(IZRViewController* grid, IQLFormatManager*,
                                           const NumberSettings&) {
    return std::make_unique<CQLInplaceEditForName<T>>(grid, Get, Set);
}

// Like Name, this takes the format manager only to fit the Maker signature and does not pass it
// on.
template <class T, auto Get, auto Set>
std::unique_ptr<CZRCustomInplaceEdit> Time(IZRViewController* grid, IQLFormatManager*,
                                           const NumberSettings&) {
    return std::make_unique<CQLInplaceEditForTime<T>>(grid, Get, Set);
}

template <class T, auto Get, auto Set>
std::unique_ptr<CZRCustomInplaceEdit> Number(IZRViewController* grid, IQLFormatManager* formats,
                                             const NumberSettings& settings) {
    auto editor = std::make_unique<CQLInplaceEditForNumber<T>>(grid, Get, Set);
    editor->SetRange(settings.minimum, settings.maximum);
    // The decimals become a printf format: 0 gives "%.0f" for the percentage and 2 gives "%.2f"
    // for the base cost.
    const std::string format = "%." + std::to_string(settings.decimals) + "f";
    // Widening char by char is correct here because the text holds only ASCII characters.
    editor->SetPrintfFormat(std::u16string(format.begin(), format.end()));
    editor->SetFormatter(formats, settings.format);
    return editor;
}

// The duration keeps the row's calendar manager; the editor sees amount and unit.
template <class T, auto Get, auto Set>
std::unique_ptr<CZRCustomInplaceEdit> Duration(IZRViewController* grid, IQLFormatManager* formats,
                                               const NumberSettings&) {
    auto editor = std::make_unique<CQLInplaceEditForDuration<T>>(
        grid,
        [](const T& row) {
            const QPDurationValue value = (row.*Get)();
            return QLDurationValue{value.amount, value.unit};
        },
        [](T& row, const QLDurationValue& value) {
            // Starts from the row's present value and replaces two fields. A value built from the
            // editor's amount and unit alone would lose whatever else the row's duration carries.
            QPDurationValue stored = (row.*Get)();
            stored.amount = value.value;
            stored.unit = value.unit;
            (row.*Set)(stored);
        });
    editor->SetFormatter(formats);
    return editor;
}

template <class T, auto Get, auto Set>
std::unique_ptr<CZRCustomInplaceEdit> Type(IZRViewController* grid, IQLFormatManager* formats,
                                           const NumberSettings&) {
    auto editor = std::make_unique<CQLInplaceEditForType<T>>(grid, Get, Set);
    editor->SetFormatManager(formats);
    return editor;
}

// The row and the editor use different cost structs, so both lambdas convert by position: amount,
// then unit, then the per-time field. Reordering the fields of either struct would need a change
// here. Unlike Duration, the setter rebuilds the whole value, as these three fields are all it
// passes on.
template <class T, auto Get, auto Set>
std::unique_ptr<CZRCustomInplaceEdit> Cost(IZRViewController* grid, IQLFormatManager* formats,
                                           const NumberSettings&) {
    auto editor = std::make_unique<CQLInplaceEditForCost<T>>(
        grid,
        [](const T& row) {
            const QPCostValue value = (row.*Get)();
            return QLCostValue{value.amount, value.rate_unit, value.per_time};
        },
        [](T& row, const QLCostValue& value) {
            (row.*Set)(QPCostValue{value.amount, value.unitData, value.perTime});
        });
    editor->SetFormatManager(formats);
    return editor;
}

using Task = CQPTaskData;
using Project = CQPProjectData;
using Resource = CQPResourceData;

// Column ids come from TaskColumn and need not be contiguous: 6 and 7 have no row here, so the map
// has no entry for them. Percent complete is limited to 0 to 100 and base cost to 0 to
// 9,000,000,000.
const Entry kTaskEditors[] = {
    {kTaskName, &Name<Task, &Task::GetName, &Task::SetName>, {}},
    {kTaskStart, &Time<Task, &Task::GetStart, &Task::SetStart>, {}},
    {kTaskFinish, &Time<Task, &Task::GetFinish, &Task::SetFinish>, {}},
    {kTaskDuration, &Duration<Task, &Task::GetDuration, &Task::SetDuration>, {}},
    {kTaskComplete,
     &Number<Task, &Task::GetCompletePercent, &Task::SetCompletePercent>,
     {0.0, 100.0, 0, kQLNumberPercent}},
    {kTaskBaseCost,
     &Number<Task, &Task::GetBaseCost, &Task::SetBaseCost>,
     {0.0, 9000000000.0, 2, kQLNumberCost}},
};

// Ids restart at 1 in each table, so 1 is the name in all three. A map must therefore be used only
// with the grid of its own row class.
const Entry kProjectEditors[] = {
    {kProjectName, &Name<Project, &Project::GetName, &Project::SetName>, {}},
    {kProjectStartDate, &Time<Project, &Project::GetStartDate, &Project::SetStartDate>, {}},
    {kProjectCompany, &Name<Project, &Project::GetCompany, &Project::SetCompany>, {}},
    {kProjectAuthor, &Name<Project, &Project::GetAuthor, &Project::SetAuthor>, {}},
};

const Entry kResourceEditors[] = {
    {kResourceName, &Name<Resource, &Resource::GetName, &Resource::SetName>, {}},
    {kResourceType, &Type<Resource, &Resource::GetType, &Resource::SetType>, {}},
    {kResourceRate, &Cost<Resource, &Resource::GetRate, &Resource::SetRate>, {}},
    {kResourceGroup, &Name<Resource, &Resource::GetGroup, &Resource::SetGroup>, {}},
    {kResourceEmail, &Name<Resource, &Resource::GetEmail, &Resource::SetEmail>, {}},
    {kResourceNote, &Name<Resource, &Resource::GetNote, &Resource::SetNote>, {}},
};

// The table is taken by reference to an array, so its length N is deduced and a new row needs no
// count to be updated.
template <size_t N>
InplaceEditorMap Build(const Entry (&table)[N], IZRViewController* grid,
                       IQLFormatManager* formats) {
    InplaceEditorMap editors;
    for (const Entry& entry : table) {
        // A column listed twice would keep only its last editor, because the assignment destroys
        // the earlier one.
        editors[entry.column] = entry.make(grid, formats, entry.number);
    }
    return editors;
}

}  // namespace

InplaceEditorMap CreateTaskEditors(IZRViewController* grid, IQLFormatManager* formats) {
    return Build(kTaskEditors, grid, formats);
}

InplaceEditorMap CreateProjectEditors(IZRViewController* grid, IQLFormatManager* formats) {
    return Build(kProjectEditors, grid, formats);
}

InplaceEditorMap CreateResourceEditors(IZRViewController* grid, IQLFormatManager* formats) {
    return Build(kResourceEditors, grid, formats);
}

}  // namespace hmp::views
