/*
 * Builds report parameters by kind and turns their values into the one-line texts of a report
 * header. A manager's Init walks the kinds a report asks for, has the factory create one object
 * for each, and passes the report's column list to an object that holds columns. Names and fixed
 * choices are kept as text keys and decoded on request through the decoder handed over at
 * creation. Out-of-range indexes and choices give null, a missing value or an empty text.
 */
#include "reports/report_param.h"

#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "reports/format_manager.h"
#include "reports/report.h"

namespace texts = hmp::services::texts;

namespace {

std::u16string Join(const std::vector<std::u16string>& parts) {
    std::u16string joined;
    for (const std::u16string& part : parts) {
        // The test is on the text so far, not on the part's position: parts A and B give "A; B",
        // while an empty first part leaves no leading separator.
        if (!joined.empty())
            joined += u"; ";
        joined += part;
    }
    return joined;
}

std::u16string ShortDate(double date) {
    std::u16string text;
    FormatOleDate(text, kDateFormShort, date);
    return text;
}

}  // namespace

std::u16string CQPRParam::GetName() const {
    return Decode(GetNameKey());
}

std::u16string CQPRParam::Decode(int32_t key) const {
    return m_decoder != nullptr ? m_decoder->Decode(key) : std::u16string();
}

// ---- Columns ----

int32_t CQPRParamColums::GetNameKey() const {
    return texts::ReportParamColumnsName;
}

std::u16string CQPRParamColums::GetValueText() const {
    std::vector<std::u16string> names;
    for (const auto& column : m_columns) {
        if (column->IsShown())
            names.push_back(column->GetName());
    }
    return Join(names);
}

IQPRColumnInfo* CQPRParamColums::GetColumn(int32_t index) {
    if (index < 0 || index >= GetColumnCount())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}

int32_t CQPRParamColums::GetShownCount() const {
    int32_t shown = 0;
    for (const auto& column : m_columns) {
        if (column->IsShown())
            ++shown;
    }
    return shown;
}

void CQPRParamColums::SetColumns(const CQPRColumnList& columns) {
    // Frees the old column objects, so pointers from an earlier GetColumn call end here. The sort
    // column and direction stay as they were, and the new columns start out shown.
    m_columns.clear();
    for (const auto& [sortable, name] : columns)
        m_columns.push_back(std::make_unique<CQPRColumnInfo>(name, sortable));
}

// ---- Id lists ----

int32_t CQPRIdList::At(int32_t index) const {
    if (index < 0 || index >= Count())
        return m_missing;
    return m_ids[static_cast<size_t>(index)];
}

void CQPRIdList::RemoveAt(int32_t index) {
    // Later ids move down by one, so a loop that removes while counting upwards would skip
    // entries.
    if (index >= 0 && index < Count())
        m_ids.erase(m_ids.begin() + index);
}

void CQPRIdList::Add(int32_t id) {
    // A repeated id is dropped, so the list keeps first-added order without duplicates: adding 7,
    // 3, 7 gives 7, 3.
    if (IndexOf(id) < 0)
        m_ids.push_back(id);
}

int32_t CQPRIdList::IndexOf(int32_t id) const {
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CQPRParamProjects::GetNameKey() const {
    return texts::ReportParamProjectsName;
}

int32_t CQPRParamResources::GetNameKey() const {
    return texts::ReportParamResourcesName;
}

// ---- Date period, time interval, level ----

int32_t CQPRParamDatePeriod::GetNameKey() const {
    return texts::ReportParamPeriodName;
}

std::u16string CQPRParamDatePeriod::GetValueText() const {
    return ShortDate(m_start) + u" - " + ShortDate(m_finish);
}

int32_t CQPRParamTimeInterval::GetNameKey() const {
    return texts::ReportParamTimeIntervalName;
}

std::u16string CQPRParamTimeInterval::GetValueText() const {
    // The stored interval is the index into this table: 0 is days and 5 is years. A value such as
    // 6 fails the range test below and gives an empty text.
    const int32_t keys[] = {
        texts::ReportParamTimeInvervalDays,      texts::ReportParamTimeInvervalWeeks,
        texts::ReportParamTimeInvervalMonths,    texts::ReportParamTimeInvervalQuarters,
        texts::ReportParamTimeInvervalHalfYears, texts::ReportParamTimeInvervalYears};
    if (m_interval < 0 || m_interval >= static_cast<int32_t>(std::size(keys)))
        return {};
    return Decode(keys[m_interval]);
}

int32_t CQPRParamLevelTasks::GetNameKey() const {
    return texts::ReportParamLevelTasksName;
}

std::u16string CQPRParamLevelTasks::GetValueText() const {
    const int32_t keys[] = {texts::ReportParamLevelTasksProjectsOnly,
                            texts::ReportParamLevelTasksLevel1, texts::ReportParamLevelTasksLevel2,
                            texts::ReportParamLevelTasksLevel3,
                            texts::ReportParamLevelTasksAllTasks};
    if (m_level < 0 || m_level >= static_cast<int32_t>(std::size(keys)))
        return {};
    return Decode(keys[m_level]);
}

// ---- Factory and manager ----

CQPRParamFactory::~CQPRParamFactory() = default;

IQPRParam* CQPRParamFactory::Create(int32_t kind) {
    std::unique_ptr<CQPRParam> param;
    switch (kind) {
        case kParamColumns:
            param = std::make_unique<CQPRParamColums>();
            // The column choice is never shown in a report header.
            param->SetListed(false);
            break;
        case kParamProjects:
            param = std::make_unique<CQPRParamProjects>(m_kernel);
            break;
        case kParamResources:
            param = std::make_unique<CQPRParamResources>(m_kernel);
            break;
        case kParamDatePeriod:
            param = std::make_unique<CQPRParamDatePeriod>();
            break;
        case kParamTimeInterval:
            param = std::make_unique<CQPRParamTimeInterval>();
            break;
        case kParamLevelTasks:
            param = std::make_unique<CQPRParamLevelTasks>();
            break;
        default:
            return nullptr;
    }
    param->SetStringDecoder(m_decoder);
    m_params.push_back(std::move(param));
    // The vector may move its unique_ptrs as it grows but not the objects they own, so this
    // pointer holds until the factory is destroyed.
    return m_params.back().get();
}

IQPRParam* CQPRParamManager::GetAt(int32_t index) {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_params[static_cast<size_t>(index)];
}

IQPRParam* CQPRParamManager::FindByKind(int32_t kind) {
    for (IQPRParam* param : m_params) {
        if (param->GetKind() == kind)
            return param;
    }
    return nullptr;
}

void CQPRParamManager::Init(CQPReport* report) {
    // Emptying the list first makes a null report or factory leave it empty. The factory still
    // owns the objects from an earlier Init.
    m_params.clear();
    if (report == nullptr || m_factory == nullptr)
        return;
    for (int32_t kind : report->GetParamKinds()) {
        IQPRParam* param = m_factory->Create(kind);
        if (param == nullptr)
            continue;
        m_params.push_back(param);
        // IQPRParam is a virtual base, so static_cast cannot go down from it. dynamic_cast also
        // tests for the interface itself instead of the kind number.
        if (auto* columns = dynamic_cast<IQPRParamColums*>(param); columns != nullptr)
            columns->SetColumns(report->GetColumnList());
    }
}
