// Writes report trees through the Excel report writer for tests/reports/check_xls_report.py,
// which reads them with outside tools. Usage: xls_report_fixture <output folder>

#include <cstdio>
#include <string>

#include "platform/utf.h"
#include "reports/format_manager.h"
#include "reports/output_excel.h"
#include "reports/report_store_manager.h"

namespace {

bool Write(CQLReportStoreManager& store, const std::string& folder, const char* name) {
    CQLROutputExcel output;
    output.SetPath(hmp::platform::FromUtf8(folder + "/" + name));
    store.Write(&output);
    return !output.ExportFailed();
}

IQLRTableCell* Put(IQLRTableRow* row, const char16_t* text, int32_t colSpan = 1,
                   int32_t rowSpan = 1) {
    IQLRTableCell* cell = row->AddCell(-1);
    cell->SetText(text);
    cell->SetColSpan(colSpan);
    cell->SetRowSpan(rowSpan);
    return cell;
}

// The task table: a title, then a bordered table of three rows where "Design" spans two rows
// and the costs are currency values.
void BuildTasks(IQLRRoot* root) {
    root->SetTitle(u"Tasks");
    IQLRText* title = root->AddText(-1);
    title->SetText(u"Tasks");
    title->SetHeading(2);
    title->SetColor(0);
    IQLRTable* table = root->AddTable(-1);
    table->SetBorder(1);
    table->SetWidth(100);
    dynamic_cast<CQLRTable*>(table)->widthInPercent = true;

    IQLRTableRow* heading = table->AddRow(-1);
    Put(heading, u"Task")->GetTextObject()->SetBold(true);
    IQLRTableCell* cost = Put(heading, u"Cost");
    cost->GetTextObject()->SetBold(true);
    cost->SetAlign(2);

    IQLRTableRow* design = table->AddRow(-1);
    Put(design, u"Design", 1, 2);
    IQLRTableCell* first = design->AddCell(-1);
    first->GetTextObject()->GetValue()->SetCurrency(12.5);
    first->SetAlign(0);
    IQLRTableCell* second = table->AddRow(-1)->AddCell(-1);
    second->GetTextObject()->GetValue()->SetCurrency(7);
    second->SetAlign(0);
}

// Indenting markers, a cell after a slot covered from the row above, a table row without
// cells, a two-column span and a number with a symbol after it.
void BuildLayout(IQLRRoot* root) {
    root->AddText(-1)->SetText(u"##SPACE## ##SPACE##Name");
    IQLRTable* table = root->AddTable(-1);
    table->SetBorder(1);
    IQLRTableRow* top = table->AddRow(-1);
    Put(top, u"a");
    Put(top, u"b", 1, 2);
    Put(top, u"c");
    IQLRTableRow* next = table->AddRow(-1);
    Put(next, u"d");
    Put(next, u"e");
    table->AddRow(-1);
    root->AddText(-1)->SetText(u"after");
    IQLRTable* wide = root->AddTable(-1);
    wide->SetBorder(0);
    IQLRTableRow* row = wide->AddRow(-1);
    Put(row, u"wide", 2);
    Put(row, u"z");
    root->AddText(-1)->GetValue()->SetNumber(3.5, 2, u"EUR", 3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CQLFormatManager formats;
    formats.SetCurrencySymbol(u"$");
    formats.SetCurrencyDigits(2);
    formats.SetCurrencyPosition(0);
    CQLReportStoreManager store(&formats);
    BuildTasks(store.GetRoot());
    bool ok = Write(store, folder, "tasks");
    store.Clear();
    BuildLayout(store.GetRoot());
    ok = Write(store, folder, "layout") && ok;
    return ok ? 0 : 1;
}
