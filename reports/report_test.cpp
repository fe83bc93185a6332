/*
 * Prints what the parameter objects of a report hold, one text line per fact, with no table
 * involved. Build looks up each parameter by its kind and checks its type with a cast, section by
 * section. Every heading is written before its lookup, so a section whose parameter is absent
 * still shows its heading with nothing below it.
 */
#include "reports/report_test.h"

#include "framework/services/date_time.h"
#include "reports/report_manager.h"
#include "reports/report_model_p.h"
#include "reports/report_store_manager.h"

using namespace hmp::reports;

std::vector<int32_t> CQPReport_Test::GetParamKinds() const {
    return {kParamColumns, kParamProjects, kParamResources, kParamDatePeriod};
}

CQPRColumnList CQPReport_Test::GetColumnList() const {
    return {{true, u"Column1"}, {true, u"Column2"}, {true, u"Column3"}, {true, u"Column4"}};
}

void CQPReport_Test::Build(CQLReportStoreManager* store) {
    IQLRRoot* root = store->GetRoot();
    // Each call adds a separate text object to the root, so the newline has to be part of the text
    // to keep the lines apart.
    auto line = [root](const std::u16string& text) { root->AddText(-1)->SetText(text + u"\n"); };
    const std::u16string separator(66, u'-');
    IQPRParamManager* params = GetParamManager();
    CZRKernel<ql_ClassID>* kernel = GetManager() != nullptr ? GetManager()->GetKernel() : nullptr;

    line(separator);
    line(u"------ Column parameters:");
    // The cast gives null both for a missing parameter and for one of another type, so either case
    // just skips the section.
    if (auto* columns = dynamic_cast<IQPRParamColums*>(params->FindByKind(kParamColumns))) {
        for (int32_t i = 0; i < columns->GetColumnCount(); ++i) {
            IQPRColumnInfo* column = columns->GetColumn(i);
            line((column->IsShown() ? u"X " : u"- ") + column->GetName());
        }
        IQPRColumnInfo* sorted = columns->GetColumn(columns->GetSortColumn());
        // A negative sort column means that no column is sorted; 0 and up is the index of the
        // sorted column.
        if (columns->GetSortColumn() < 0)
            line(u"Unsorted");
        else
            line(u"Sorted by: " + (sorted != nullptr ? sorted->GetName() : std::u16string()));
        line(columns->GetDescending() ? u"Descent: X" : u"Descent: -");
    }

    line(u"");
    line(separator);
    line(u"------ Projects:");
    if (auto* projects = dynamic_cast<IQPRParamProjects*>(params->FindByKind(kParamProjects))) {
        for (int32_t i = 0; i < projects->GetCount(); ++i) {
            IQPProject* project = FindProject(kernel, projects->GetAt(i));
            // An entry that finds no project gets a marker line instead of being skipped, so the
            // section has as many lines as the parameter has entries.
            line(project != nullptr ? project->GetName() : u"pPrj == NULL!!!");
        }
    }

    line(u"");
    line(separator);
    line(u"------ Resources:");
    if (auto* resources = dynamic_cast<IQPRParamResources*>(params->FindByKind(kParamResources))) {
        for (int32_t i = 0; i < resources->GetCount(); ++i) {
            IQPResource* resource = FindResource(kernel, resources->GetAt(i));
            line(resource != nullptr ? resource->GetName() : u"pRes == NULL!!!");
        }
    }

    line(u"");
    line(separator);
    line(u"------ DatePeriod:");
    if (IQPRParamDatePeriod* period = GetDatePeriod()) {
        // The start is printed first and the finish second, each on its own line.
        for (double date : {period->GetStart(), period->GetFinish()}) {
            std::u16string text;
            FormatOleDate(text, kDateFormLong, date);
            line(text);
        }
    }
}
