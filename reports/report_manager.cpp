/*
 * Builds the catalogue of reports and hands out the objects they share. A request for a report
 * goes from the manager to its factory, which runs the maker held for the id, names the result
 * through the string decoder, keeps it and initializes it; groups and callers receive plain
 * pointers to that one instance. The store and the parameter factory are created on first use with
 * the manager's settings of that moment, so set the decoder, kernel and format manager before
 * asking for reports or calling InitGroups.
 */
#include "reports/report_manager.h"

#include "framework/persistence/file.h"
#include "framework/services/keyed_texts.h"
#include "reports/format_manager.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;

// ---- Group ----

IQPReport* CQPReportGroup::GetReport(int32_t index) {
    if (index < 0 || index >= GetReportCount())
        return nullptr;
    return m_reports[static_cast<size_t>(index)];
}

void CQPReportGroup::AddReport(IQPReport* report) {
    if (report == nullptr)
        return;
    for (IQPReport* held : m_reports) {
        if (held == report)
            return;
    }
    m_reports.push_back(report);
}

// ---- Factory ----

CQPReportFactory::CQPReportFactory(CQPReportManager* manager) : m_manager(manager) {
    for (int32_t id = 1; id <= 16; ++id) {
        if (Maker maker = hmp::reports::BuiltInReportClass(id))
            m_makers[id] = std::move(maker);
    }
}

CQPReportFactory::~CQPReportFactory() = default;

// Looks at the makers, not the cache: after a class is withdrawn this is false, although Create
// still returns a report made earlier.
bool CQPReportFactory::HasReportClass(int32_t id) const {
    return m_makers.count(id) != 0;
}

bool CQPReportFactory::SetReportClass(int32_t id, Maker maker) {
    if (hmp::reports::FindReportInfo(id) == nullptr)
        return false;
    // An empty maker withdraws the class, since storing it would make Create throw when calling
    // it.
    if (maker)
        m_makers[id] = std::move(maker);
    else
        m_makers.erase(id);
    return true;
}

IQPReport* CQPReportFactory::Create(int32_t id) {
    if (auto cached = m_cache.find(id); cached != m_cache.end())
        return cached->second.get();
    if (hmp::reports::FindReportInfo(id) == nullptr)
        return nullptr;
    auto maker = m_makers.find(id);
    if (maker == m_makers.end())
        return nullptr;
    std::unique_ptr<CQPReport> report = maker->second();
    if (!report)
        return nullptr;
    report->SetManager(m_manager);
    // Texts are decoded once, here. A report made without a decoder stays in the cache as it is,
    // and setting a decoder later does not name it.
    if (m_manager != nullptr && m_manager->GetStringDecoder() != nullptr) {
        const IQLStringResDecoder* decoder = m_manager->GetStringDecoder();
        report->SetShortName(decoder->Decode(report->GetShortNameKey()));
        report->SetName(decoder->Decode(report->GetNameKey()));
        report->SetDescription(decoder->Decode(report->GetDescriptionKey()));
    }
    CQPReport* made = report.get();
    // Stored under the report's own id; a replaced entry of that id would leave dangling
    // group pointers, so an existing one is kept.
    auto [slot, inserted] = m_cache.try_emplace(made->GetID(), std::move(report));
    // If the maker for id 5 builds a report whose own id is 12 and 12 is already held, the new
    // object is destroyed on return and the held one is handed out.
    if (!inserted)
        return slot->second.get();
    // Runs once per stored report, after its manager and texts are in place.
    made->Initialize();
    return made;
}

// ---- Manager ----

CQPReportManager::CQPReportManager() : m_reportFolder(GetMyDocumentsFolder()) {}

// Left to the members' own destruction order, the groups would go last, after the reports they
// point at.
CQPReportManager::~CQPReportManager() {
    // The groups point at reports the factory owns; the reports' parameter lists point at
    // parameters the parameter factory owns.
    m_groups.clear();
    m_reportFactory.reset();
    m_store.reset();
    m_paramFactory.reset();
}

void CQPReportManager::RegisterOutput(int32_t number, IQLROutput* writer) {
    // Number 0 means that nothing is selected, so GetCurrentOutput could never reach a writer
    // stored under it.
    if (number == 0)
        return;
    m_outputs[number] = writer;
}

IQLROutput* CQPReportManager::GetCurrentOutput() const {
    if (m_currentOutput == 0)
        return nullptr;
    auto found = m_outputs.find(m_currentOutput);
    return found != m_outputs.end() ? found->second : nullptr;
}

IQPReport* CQPReportManager::CreateReport(int32_t id) {
    return GetReportFactory()->Create(id);
}

IQPReportGroup* CQPReportManager::GetGroup(int32_t index) {
    if (index < 0 || index >= GetGroupCount())
        return nullptr;
    return m_groups[static_cast<size_t>(index)].get();
}

CQLReportStoreManager* CQPReportManager::GetStore() {
    if (!m_store)
        m_store = std::make_unique<CQLReportStoreManager>(GetFormatManager());
    return m_store.get();
}

CQPRParamFactory* CQPReportManager::GetParamFactory() {
    if (!m_paramFactory) {
        m_paramFactory = std::make_unique<CQPRParamFactory>(m_kernel);
        m_paramFactory->SetStringDecoder(GetStringDecoder());
    }
    return m_paramFactory.get();
}

CQPReportFactory* CQPReportManager::GetReportFactory() {
    if (!m_reportFactory)
        m_reportFactory = std::make_unique<CQPReportFactory>(this);
    return m_reportFactory.get();
}

void CQPReportManager::AddGroup(int32_t nameKey, int32_t bitmapId,
                                const std::vector<int32_t>& ids) {
    auto group = std::make_unique<CQPReportGroup>();
    group->SetName(m_decoder != nullptr ? m_decoder->Decode(nameKey) : std::u16string());
    group->SetBitmapId(bitmapId);
    // An id the factory cannot serve yields null, which AddReport drops; the group is added even
    // if it ends up empty.
    for (int32_t id : ids)
        group->AddReport(CreateReport(id));
    m_groups.push_back(std::move(group));
}

// Each call appends, so a second one would leave eight groups. Ids 2 to 16 appear once each, and
// id 1 is in no group.
void CQPReportManager::InitGroups() {
    AddGroup(texts::ReportTaskGroupName, 1143, {2, 3, 4, 5, 6, 7, 8, 9, 10});
    AddGroup(texts::ReportAssignedGroupName, 1144, {11, 14});
    AddGroup(texts::ReportCostsGroupName, 1146, {12, 15});
    AddGroup(texts::ReportOverviewGroupName, 1148, {13, 16});
}
