/*
 * Defines which columns each filter type offers, which operations fit a column and what kind of
 * value it holds. One table, kColumns, feeds both paths: the constructor builds the captioned
 * catalogue from it, and GetValueKind reads it directly. A column's family links it to the
 * operation codes it offers and to the code it starts with. Lookups with unknown codes or ids
 * answer with a neutral value and do not fail.
 */
#include "dialogs/filter_dlg_data.h"

#include "dialogs/grid_fill_p.h"
#include "framework/services/keyed_texts.h"

namespace texts = hmp::services::texts;
using hmp::dialogs::KeyedText;
namespace filter = hmp::dialogs::filter;

namespace {

// The caption is a pointer to a text key, so the key is read and its text fetched when a catalogue
// is built, not while static objects are being initialised.
struct ColumnRow {
    int32_t type;
    int32_t id;
    const int32_t* caption;
    int32_t family;
    int32_t kind;
};

// A column is known by type and id together; id 1 exists in all three types. The type must stay
// within 0 to 2, because the constructor uses it as an index without a test. The ids are written
// to the settings as "ColumnID", so giving an existing column another id would change the meaning
// of stored filters.
const ColumnRow kColumns[] = {
    {0, 1, &texts::ProjectGridColumnName, filter::kFamilyText, filter::kKindText},
    {0, 2, &texts::ProjectGridColumnStartDate, filter::kFamilyOrdered, filter::kKindDate},
    {0, 3, &texts::ProjectGridColumnCompany, filter::kFamilyText, filter::kKindText},
    {0, 4, &texts::ProjectGridColumnAuthor, filter::kFamilyText, filter::kKindText},
    {1, 1, &texts::GanttGridColumnName, filter::kFamilyText, filter::kKindText},
    {1, 2, &texts::GanttGridColumnStart, filter::kFamilyOrdered, filter::kKindDate},
    {1, 3, &texts::GanttGridColumnFinish, filter::kFamilyOrdered, filter::kKindDate},
    {1, 4, &texts::GanttGridColumnDuration, filter::kFamilyOrdered, filter::kKindDuration},
    {1, 5, &texts::GanttGridColumnComplete, filter::kFamilyOrdered, filter::kKindPercent},
    {1, 6, &texts::GanttGridColumnDeadline, filter::kFamilyOrdered, filter::kKindDate},
    {1, 7, &texts::GanttGridColumnCost, filter::kFamilyOrdered, filter::kKindCost},
    {1, 8, &texts::GanttGridColumnBaseCost, filter::kFamilyOrdered, filter::kKindCost},
    {1, 9, &texts::DlgFilterIsHaveDeadline, filter::kFamilyEquality, filter::kKindInteger},
    {2, 1, &texts::ResourceGridColumnName, filter::kFamilyText, filter::kKindText},
    {2, 2, &texts::ResourceGridColumnType, filter::kFamilyEquality, filter::kKindResourceType},
    {2, 3, &texts::ResourceGridColumnCost, filter::kFamilyOrdered, filter::kKindRate},
    {2, 4, &texts::ResourceGridColumnGroup, filter::kFamilyText, filter::kKindText},
    {2, 5, &texts::ResourceGridColumnEMail, filter::kFamilyText, filter::kKindText},
    {2, 6, &texts::ResourceGridColumnNote, filter::kFamilyText, filter::kKindText},
};

// The type doubles as the position in the catalogue, so a type such as 255 finds nothing. The
// pointer leads into the catalogue and holds only as long as that is not changed.
const SQPFilterColumn* FindColumn(const QPFilterCatalogue& catalogue, int32_t type,
                                  int32_t column_id) {
    if (type < 0 || type >= static_cast<int32_t>(catalogue.size())) {
        return nullptr;
    }
    const auto& columns = catalogue[static_cast<size_t>(type)].columns;
    const auto it = columns.find(column_id);
    return it != columns.end() ? &it->second : nullptr;
}

}  // namespace

namespace hmp::dialogs::filter {

std::u16string OperationText(int32_t code) {
    // The position is the operation code, so the order is fixed: code 3 gives "<>".
    static const char16_t* const kSymbols[] = {u"<", u">", u"=", u"<>", u"<=", u">="};
    if (code >= 0 && code < 6) {
        return kSymbols[code];
    }
    switch (code) {
        case 6:
            return KeyedText(texts::DlgFilterOpBegin);
        case 7:
            return KeyedText(texts::DlgFilterOpEnd);
        case 8:
            return KeyedText(texts::DlgFilterOpContains);
        default:
            return {};
    }
}

std::vector<int32_t> FamilyOperations(int32_t family) {
    switch (family) {
        case kFamilyEquality:
            return {2, 3};
        case kFamilyOrdered:
            return {0, 1, 2, 3, 4, 5};
        case kFamilyText:
            return {6, 7, 8};
        default:
            return {};
    }
}

// Each known family starts with the first code of its FamilyOperations list. An unknown family
// gets 6, although its list is empty.
int32_t FamilyDefaultCondition(int32_t family) {
    switch (family) {
        case kFamilyEquality:
            return 2;
        case kFamilyOrdered:
            return 0;
        default:
            return 6;
    }
}

}  // namespace hmp::dialogs::filter

// The value kind is left alone as well, so a caller that changes the column must set it itself.
// The defaults 2 and 1 for the units repeat the member initialisers and have to change together
// with them.
void QPFilterCondition::ResetValues() {
    int_value = 0;
    double_value = 0.0;
    text_value.clear();
    duration_amount = 0.0;
    duration_unit = 2;
    duration_calendar = nullptr;
    rate_amount = 0.0;
    rate_unit = 1;
    rate_per_time = true;
}

CQPFilterDlgData::CQPFilterDlgData() {
    const int32_t* const group_captions[] = {
        &texts::DlgFilterProjectGroup, &texts::DlgFilterTaskGroup, &texts::DlgFilterResourceGroup};
    // The groups are added in type order, 0 to 2, before any column, since the next loop finds a
    // column's group by using its type as the index.
    for (int32_t type = 0; type < 3; ++type) {
        SQPFilterColumnGroup group;
        group.type = type;
        group.caption = KeyedText(*group_captions[type]);
        catalogue.push_back(std::move(group));
    }
    for (const ColumnRow& row : kColumns) {
        catalogue[static_cast<size_t>(row.type)].columns[row.id] =
            SQPFilterColumn{row.family, row.id, KeyedText(*row.caption)};
    }
}

int32_t CQPFilterDlgData::GetValueKind(int32_t type, int32_t column_id) {
    for (const ColumnRow& row : kColumns) {
        if (row.type == type && row.id == column_id) {
            return row.kind;
        }
    }
    // 0 is also the integer kind, so the answer does not tell an unknown column from a real
    // integer one such as task column 9.
    return 0;
}

std::u16string CQPFilterDlgData::ColumnCaption(const QPFilterCatalogue& catalogue, int32_t type,
                                               int32_t column_id) {
    const SQPFilterColumn* column = FindColumn(catalogue, type, column_id);
    return column != nullptr ? column->caption : std::u16string();
}

int32_t CQPFilterDlgData::ColumnFamily(const QPFilterCatalogue& catalogue, int32_t type,
                                       int32_t column_id) {
    const SQPFilterColumn* column = FindColumn(catalogue, type, column_id);
    // -1 and not 0, because 0 is the equality family.
    return column != nullptr ? column->family : -1;
}
