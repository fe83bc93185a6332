/*
 * Produces a report from start to finish: Generate picks the manager's current output, Write fills
 * the shared store with a header and the body from Build and sends it to that output, and the
 * result is shown only if the writing succeeded. Names, descriptions and bitmaps come from one
 * fixed table, looked up by the report's ID. For reports over time, ComputePeriods cuts the chosen
 * date range into labelled slices, which AddPeriodHeaderRow turns into column headings; it must
 * therefore run before any heading row is added.
 */
#include "reports/report.h"

#include <algorithm>
#include <cmath>

#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "reports/format_manager.h"
#include "reports/output.h"
#include "reports/report_manager.h"
#include "reports/report_store_manager.h"

namespace texts = hmp::services::texts;

namespace hmp::reports {

const ReportInfo* FindReportInfo(int32_t id) {
    // An entry is found by its place, not by searching for its ID, so the entries must stay in ID
    // order without gaps, and the upper bound below has to grow with the table.
    static const ReportInfo kReports[] = {
        {1, texts::ReportResourceName, texts::ReportResourceShortName,
         texts::ReportResourceDescription, 1302},
        {2, texts::ReportTaskAllName, texts::ReportTaskAllShortName,
         texts::ReportTaskAllDescription, 1134},
        {3, texts::ReportTaskAllPeriodName, texts::ReportTaskAllPeriodShortName,
         texts::ReportTaskAllPeriodDescription, 1138},
        {4, texts::ReportTaskBeginName, texts::ReportTaskBeginShortName,
         texts::ReportTaskBeginDescription, 1135},
        {5, texts::ReportTaskBeginPeriodName, texts::ReportTaskBeginPeriodShortName,
         texts::ReportTaskBeginPeriodDescription, 1139},
        {6, texts::ReportTaskEndName, texts::ReportTaskEndShortName,
         texts::ReportTaskEndDescription, 1136},
        {7, texts::ReportTaskEndPeriodName, texts::ReportTaskEndPeriodShortName,
         texts::ReportTaskEndPeriodDescription, 1140},
        {8, texts::ReportTaskProcessName, texts::ReportTaskProcessShortName,
         texts::ReportTaskProcessDescription, 1137},
        {9, texts::ReportTaskProcessPeriodName, texts::ReportTaskProcessPeriodShortName,
         texts::ReportTaskProcessPeriodDescription, 1141},
        {10, texts::ReportTaskFirstLevelName, texts::ReportTaskFirstLevelShortName,
         texts::ReportTaskFirstLevelDescription, 1142},
        {11, texts::ReportWhoDoesWhatName, texts::ReportWhoDoesWhatShortName,
         texts::ReportWhoDoesWhatDescription, 1145},
        {12, texts::ReportCostPeriodName, texts::ReportCostPeriodShortName,
         texts::ReportCostPeriodDescription, 1147},
        {13, texts::ReportOverviewPrjName, texts::ReportOverviewPrjShortName,
         texts::ReportOverviewPrjDescription, 1149},
        {14, texts::ReportWhoDoesWhatWhenName, texts::ReportWhoDoesWhatWhenShortName,
         texts::ReportWhoDoesWhatWhenDescription, 1150},
        {15, texts::ReportResCostPeriodName, texts::ReportResCostPeriodShortName,
         texts::ReportResCostPeriodDescription, 1151},
        {16, texts::ReportResOverloadName, texts::ReportResOverloadShortName,
         texts::ReportResOverloadDescription, 1152},
    };
    if (id < 1 || id > 16)
        return nullptr;
    return &kReports[id - 1];
}

bool OverlapsPeriod(double start, double finish, const ReportPeriod& period) {
    return start < std::trunc(period.finish) + 1.0 && finish > std::trunc(period.start);
}

}  // namespace hmp::reports

namespace {

std::u16string ShortDate(double date) {
    std::u16string text;
    FormatOleDate(text, kDateFormShort, date);
    return text;
}

// Returns the cell's own text object so that the caller can go on to set its style.
IQLRText* AddCellText(IQLRTableCell* cell, std::u16string text) {
    cell->SetText(std::move(text));
    return cell->GetTextObject();
}

}  // namespace

// ---- Report ----

CQPReport::~CQPReport() = default;

// An ID outside the table gives 0, as in the three key getters that follow.
int32_t CQPReport::GetBitmapId() const {
    const auto* info = hmp::reports::FindReportInfo(GetID());
    return info != nullptr ? info->bitmapId : 0;
}

int32_t CQPReport::GetShortNameKey() const {
    const auto* info = hmp::reports::FindReportInfo(GetID());
    return info != nullptr ? info->shortNameKey : 0;
}

int32_t CQPReport::GetNameKey() const {
    const auto* info = hmp::reports::FindReportInfo(GetID());
    return info != nullptr ? info->nameKey : 0;
}

int32_t CQPReport::GetDescriptionKey() const {
    const auto* info = hmp::reports::FindReportInfo(GetID());
    return info != nullptr ? info->descriptionKey : 0;
}

// Without a manager or a string decoder the text is empty, so callers need no check of their own.
std::u16string CQPReport::Decode(int32_t key) const {
    if (m_manager == nullptr || m_manager->GetStringDecoder() == nullptr)
        return {};
    return m_manager->GetStringDecoder()->Decode(key);
}

IQPRParamManager* CQPReport::GetParamManager() {
    // Created on first use, since the factory comes from the manager. The member is set before
    // Init gets this report, so a call back to this method from there would find the object
    // instead of creating a second one.
    if (!m_paramManager) {
        m_paramManager = std::make_unique<CQPRParamManager>(
            m_manager != nullptr ? m_manager->GetParamFactory() : nullptr);
        m_paramManager->Init(this);
    }
    return m_paramManager.get();
}

// The cast gives null for a null or differently typed parameter, so callers have to check the
// result.
IQPRParamDatePeriod* CQPReport::GetDatePeriod() {
    return dynamic_cast<IQPRParamDatePeriod*>(GetParamManager()->FindByKind(kParamDatePeriod));
}

// False with an empty m_lastError means that there was no output to write to; false with a message
// means that the file could not be written.
bool CQPReport::Generate() {
    m_lastError.clear();
    IQLROutput* writer = m_manager != nullptr ? m_manager->GetCurrentOutput() : nullptr;
    if (writer == nullptr)
        return false;
    if (!Write(writer)) {
        // Opening the path now could show an older report of the same name.
        m_lastError = Decode(texts::MessageInvalidReportFolder) + u": " + writer->GetPath();
        return false;
    }
    writer->Show();
    return true;
}

bool CQPReport::Write(IQLROutput* writer) {
    if (m_manager == nullptr || writer == nullptr)
        return false;
    // The writer adds its own extension.
    writer->SetPath(m_manager->GetReportFolder() + u"/" + GetShortName());
    CQLReportStoreManager* store = m_manager->GetStore();
    // The store belongs to the manager and may hold an earlier report, so it is emptied before the
    // title, header and body go in.
    store->Clear();
    store->GetRoot()->SetTitle(GetName());
    WriteHeader(store);
    Build(store);
    store->Write(writer);
    // Asked only after the store has been written, since the flag covers opening, writing and
    // closing the file.
    return !writer->WriteFailed();
}

void CQPReport::WriteHeader(CQLReportStoreManager* store) {
    IQLRRoot* root = store->GetRoot();
    IQLRText* title = root->AddText(-1);
    title->SetText(GetName());
    // Heading 2 is the largest level used here: <h1> in the HTML writer and 20 points in the RTF
    // writer.
    title->SetHeading(2);
    title->SetColor(0);
    // A single blank acts as a spacing line: the HTML writer makes it a non-breaking space, the
    // RTF writer a paragraph of its own.
    root->AddText(-1)->SetText(u" ");
    IQPRParamManager* params = GetParamManager();
    if (params->GetCount() > 0) {
        IQLRTable* table = root->AddTable(-1);
        table->SetBorder(0);
        // The percent flag exists on the concrete class, hence the cast; with it the 95 below
        // means 95 percent.
        if (auto* concrete = dynamic_cast<CQLRTable*>(table); concrete != nullptr)
            concrete->widthInPercent = true;
        table->SetWidth(95);
        for (int32_t i = 0; i < params->GetCount(); ++i) {
            IQPRParam* param = params->GetAt(i);
            const auto* own = dynamic_cast<const CQPRParam*>(param);
            // Only a parameter of the concrete class can ask to be left out; any other
            // implementation is always listed.
            if (own != nullptr && !own->IsListed())
                continue;
            IQLRTableRow* row = table->AddRow(-1);
            IQLRText* name = AddCellText(row->AddCell(-1), param->GetName() + u": ");
            name->SetBold(true);
            name->SetFontSize(2);
            name->SetColor(0);
            IQLRText* value = AddCellText(row->AddCell(-1), u" - " + param->GetValueText());
            value->SetFontSize(2);
            value->SetColor(0);
        }
    }
    root->AddText(-1)->SetText(u" ");
}

// ---- Time-based report ----

IQPRParamTimeInterval* CQPReportBaseTime::GetTimeInterval() {
    return dynamic_cast<IQPRParamTimeInterval*>(GetParamManager()->FindByKind(kParamTimeInterval));
}

// Slices follow one another without gaps, and both their ends are inclusive days. If a step leads
// from 100 to 107 and the range ends at 110, the slices are 100 to 106 and 107 to 110. Without a
// date period the list stays empty.
void CQPReportBaseTime::ComputePeriods() {
    m_periods.clear();
    IQPRParamDatePeriod* period = GetDatePeriod();
    if (period == nullptr)
        return;
    IQPRParamTimeInterval* interval = GetTimeInterval();
    int32_t unit = kStepDay;
    // Interval 0, an unknown number or a missing parameter leaves the step at one day.
    switch (interval != nullptr ? interval->GetInterval() : 0) {
        case 1:
            unit = kStepWeek;
            break;
        case 2:
            unit = kStepMonth;
            break;
        case 3:
            unit = kStepQuarter;
            break;
        case 4:
            unit = kStepHalfYear;
            break;
        case 5:
            unit = kStepYear;
            break;
        default:
            break;
    }
    double d = period->GetStart();
    const double finish = period->GetFinish();
    while (d <= finish) {
        hmp::reports::ReportPeriod slice;
        slice.start = d;
        double next = d;
        StepDate(unit, 1, next, 0);
        // Written as a negation so that a result that is not a number ends the loop too.
        if (!(next > d))
            break;  // a date outside the calendar's range stops the slicing
        if (unit == kStepDay) {
            slice.finish = slice.start;
        } else {
            slice.finish = next;
            // The step leads to the first day of the next slice, so one day is taken off; the last
            // slice is then cut at the end of the range.
            StepDate(kStepDay, -1, slice.finish, 0);
            if (finish < slice.finish)
                slice.finish = finish;
        }
        // A slice of one day, which a cut last slice can also be, shows a single date instead of a
        // range.
        slice.label = slice.start == slice.finish
                          ? ShortDate(slice.start)
                          : ShortDate(slice.start) + u" - " + ShortDate(slice.finish);
        m_periods.push_back(std::move(slice));
        d = next;
    }
}

// Adds the heading row for one part of the periods, so that a wide report can be split over
// several tables. The range includes first but not last. With 10 periods, 0 to 4 gives four
// headings and returns false; 8 to 12 gives two headings and the total column and returns true. A
// range over all periods also gets the total column but returns false.
bool CQPReportBaseTime::AddPeriodHeaderRow(IQLRTable* table, hmp::reports::PeriodRange range,
                                           int32_t columnSpan, int32_t rowSpan, int32_t width) {
    constexpr int32_t kHeadingGrey = 0xDFDFDF;
    const auto count = static_cast<int32_t>(m_periods.size());
    IQLRTableRow* row = table->AddRow(-1);
    IQLRTableCell* first = row->AddCell(-1);
    first->SetRowSpan(rowSpan);
    // The blank is not the same as no text: the RTF writer draws borders only around cells whose
    // text is not empty.
    AddCellText(first, u" ")->SetBold(true);
    first->SetBackColor(kHeadingGrey);

    auto addHeading = [&](std::u16string text) {
        IQLRTableCell* cell = row->AddCell(-1);
        cell->SetBackColor(kHeadingGrey);
        cell->SetColSpan(columnSpan);
        // 2 is centred in both writers.
        cell->SetAlign(2);
        AddCellText(cell, std::move(text))->SetBold(true);
        // The width is a percentage for each heading; zero or less leaves it unset.
        if (width > 0) {
            cell->SetWidth(width);
            if (auto* concrete = dynamic_cast<CQLRTableCell*>(cell); concrete != nullptr)
                concrete->widthInPercent = true;
        }
    };

    // Both ends are limited to the number of periods, so a range that starts past the last one
    // gives no period headings, only the total.
    const int32_t begin = range.IsAll() ? 0 : std::min(range.first, count);
    const int32_t end = range.IsAll() ? count : std::min(range.last, count);
    for (int32_t i = begin; i < end; ++i)
        addHeading(m_periods[static_cast<size_t>(i)].label);
    const bool reachesEnd = !range.IsAll() && range.last >= count;
    if (range.IsAll() || reachesEnd)
        addHeading(Decode(texts::ReportAllPeriod));
    return reachesEnd;
}
