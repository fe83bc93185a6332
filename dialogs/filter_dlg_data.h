#pragma once
// The data the filter dialog edits: the column catalogue of the three filter types (projects,
// tasks, resources), one condition record per condition and one filter record per filter. The
// dialog's controller fills the records from the filter manager; the condition grid edits a
// working copy of them and hands them back for Save.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dialogs/dlg_data.h"

class IQLFormatManager;

namespace hmp::dialogs::filter {

// Filter types; deleted saved filters wait under kDeletedType in the grid's working copy.
inline constexpr int32_t kProjectType = 0;
inline constexpr int32_t kTaskType = 1;
inline constexpr int32_t kResourceType = 2;
inline constexpr int32_t kDeletedType = 255;

// Operation families: which operations a column offers.
inline constexpr int32_t kFamilyEquality = 0;
inline constexpr int32_t kFamilyOrdered = 1;
inline constexpr int32_t kFamilyText = 2;

// Value kinds: what a condition's value is and how it is shown.
inline constexpr int32_t kKindInteger = 0;
inline constexpr int32_t kKindNumber = 1;
inline constexpr int32_t kKindText = 2;
inline constexpr int32_t kKindDate = 3;
inline constexpr int32_t kKindDuration = 4;
inline constexpr int32_t kKindYesNo = 5;
inline constexpr int32_t kKindResourceType = 6;
inline constexpr int32_t kKindRate = 7;
inline constexpr int32_t kKindCost = 8;
inline constexpr int32_t kKindPercent = 9;

// "<", ">", "=", "<>", "<=", ">=", "Begins", "Ends", "Contains"; empty for any other code.
std::u16string OperationText(int32_t code);
// The operation codes a family offers, in list order; empty for an unknown family.
std::vector<int32_t> FamilyOperations(int32_t family);
// The code a column of the family starts with (0, 6 or 2).
int32_t FamilyDefaultCondition(int32_t family);

}  // namespace hmp::dialogs::filter

// One condition of a filter, copied by value. Which value fields count follows the kind.
struct QPFilterCondition {
    int32_t column_id = 1;
    int32_t condition = 6;
    int32_t value_kind = 2;
    int32_t int_value = 0;
    double double_value = 0.0;
    std::u16string text_value;
    double duration_amount = 0.0;
    int32_t duration_unit = 2;
    const void* duration_calendar = nullptr;  // stays null
    double rate_amount = 0.0;
    int32_t rate_unit = 1;
    bool rate_per_time = true;

    // Every value back to the fresh record's (column and condition stay).
    void ResetValues();
};

struct SQPFilterColumn {
    int32_t family = 0;
    int32_t column_id = 0;
    std::u16string caption;
};

// The columns of one filter type by id.
struct SQPFilterColumnGroup {
    int32_t type = 0;
    std::u16string caption;
    std::map<int32_t, SQPFilterColumn> columns;
};

using QPFilterCatalogue = std::vector<SQPFilterColumnGroup>;

// One filter as the dialog moves it between the filter manager and the grid.
struct SQPFilterRecord {
    int32_t id = -1;  // -1: made in the dialog, not yet saved
    bool deleted = false;
    bool apply = false;
    std::u16string name;
    std::vector<QPFilterCondition> conditions;
    int32_t requirement = 0;  // 0 every condition, 1 any condition
    int32_t act_type = 1;     // 1 matching rows shown, 0 hidden
    int32_t filter_type = 0;
};

class CQPFilterDlgData : public CQLDlgData {
public:
    // Builds the column catalogue; no filters; not valid.
    CQPFilterDlgData();

    // The value kind of a column of a filter type; 0 for a pair not in the catalogue's table.
    static int32_t GetValueKind(int32_t type, int32_t column_id);
    // The catalogue's caption of a column; empty when unknown.
    static std::u16string ColumnCaption(const QPFilterCatalogue& catalogue, int32_t type,
                                        int32_t column_id);
    // The family of a column; -1 when unknown.
    static int32_t ColumnFamily(const QPFilterCatalogue& catalogue, int32_t type,
                                int32_t column_id);

    IQLFormatManager* format_manager = nullptr;  // not owned
    QPFilterCatalogue catalogue;
    // Keyed by filter id when loaded from the manager, 0, 1, 2, ... when stored from the grid.
    std::map<int32_t, SQPFilterRecord> filters;
};
