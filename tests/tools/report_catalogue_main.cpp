// Writes every report of the catalogue for the report tests' fixture project in HTML, Excel
// and RTF into a folder, for tests/reports/check_report_catalogue.py, which opens each file in
// LibreOffice. Usage: report_catalogue <output folder>

#include <cstdio>
#include <string>

#include "../reports/report_project_fixture.h"
#include "platform/utf.h"

// Takes each report id from 1 to 16, fills in the parameters that report has, and writes it
// through the three writers that the project owns. A missing report or a failed write is counted
// and the loop goes on, so one run names every problem. The exit code is 2 for a wrong call, 1 for
// any counted failure and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_catalogue <output folder>\n");
        return 2;
    }
    hmp::reports::test::ReportProject project;
    project.manager.SetReportFolder(hmp::platform::FromUtf8(argv[1]));
    IQLROutput* const writers[] = {&project.html, &project.excel, &project.rtf};
    int failures = 0;
    for (int32_t id = 1; id <= 16; ++id) {
        CQPReport* report = project.Report(id);
        if (report == nullptr) {
            std::fprintf(stderr, "report %d is missing\n", id);
            ++failures;
            continue;
        }
        // Each parameter is set only where the report has it; ParamOf gives null otherwise.
        if (auto* period = project.ParamOf<IQPRParamDatePeriod>(report, kParamDatePeriod)) {
            period->SetStart(hmp::reports::test::ReportProject::kStart);
            period->SetFinish(hmp::reports::test::ReportProject::kStart + 40);
        }
        if (auto* interval = project.ParamOf<IQPRParamTimeInterval>(report, kParamTimeInterval))
            interval->SetInterval(1);
        if (auto* level = project.ParamOf<IQPRParamLevelTasks>(report, kParamLevelTasks))
            level->SetLevel(4);
        for (IQLROutput* writer : writers) {
            if (!report->Write(writer)) {
                std::fprintf(stderr, "report %d: writing failed\n", id);
                ++failures;
            }
        }
        // This line is printed even when a writer failed, so standard output lists each report
        // that was found.
        std::printf("%d %s\n", id, hmp::reports::test::Utf8(report->GetShortName()).c_str());
    }
    return failures == 0 ? 0 : 1;
}
