// Opens a project file and prints its schedule: one line per task, indented by outline level,
// with the scheduled start and finish, the duration in days, the total slack and the critical
// flag, then the document's currency settings. MS Project XML files (".xml") are imported;
// native documents (".hmp") are opened.
// --save writes the document in the native format, --export writes its projects as an MS
// Project XML file.
//
//   schedule [FILE] [--save FILE.hmp] [--export FILE.xml]
//
// Without FILE the example project beside this program's sources is used.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/document.h"
#include "framework/kernel/kernel.h"
#include "framework/services/date_time.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/tasks/task_interface.h"
#include "msproject/ms_project_import.h"
#include "msproject/ms_project_xml_arch.h"
#include "platform/utf.h"
#include "reports/format_manager.h"

namespace {

using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;

#ifndef HMP_EXAMPLES_DIR
#define HMP_EXAMPLES_DIR "examples"
#endif

const char* const kDefaultFile = HMP_EXAMPLES_DIR "/data/warehouse-fit-out.xml";

bool EndsWith(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const char a = text[text.size() - n + i];
        if (std::tolower(static_cast<unsigned char>(a)) != ending[i])
            return false;
    }
    return true;
}

// "2025-03-03T08:00:00", in local time as the file gives it; "-" for none.
std::string IsoDate(double oleDate) {
    if (oleDate == 0.0)
        return "-";
    CZRDateTime fields;
    fields.FromOleDate(oleDate);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", fields.year, fields.month,
                  fields.day, fields.hour, fields.minute, fields.second);
    return text;
}

// "2.50d"; a value that rounds to zero prints as zero.
std::string DayText(double days) {
    return ToUtf8(hmp::reports::FormatFixed(days, 2)) + "d";
}

// depth: the outline level of item's children, which sets their indent.
void PrintTasks(IQPTreeItem* item, IQPCalendarManagerMS* calendars, int32_t depth) {
    if (item == nullptr)
        return;
    for (int32_t i = 0; i < item->GetChildCount(); ++i) {
        IQPTreeItem* child = item->GetChild(i);
        IQPTask* task = child != nullptr ? child->GetObject() : nullptr;
        if (task == nullptr)
            continue;
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        // A task the project's recalculation has not reached yet (its slack still the stored
        // -1) shows its entered values.
        const bool scheduled = task->GetDesignESEFSlack() != -1.0;
        const double start = scheduled ? task->GetDesignStartDate() : task->GetStartDate();
        const double finish = scheduled ? task->GetDesignFinishDate() : task->GetFinishDate();
        // The duration as the windows show it: a phase's is the working time between its dates.
        double days = scheduled ? task->GetDesignDurationInUnit() : task->GetDurationInUnit();
        if (calendars != nullptr)
            days = calendars->ConvertFromDays(
                calendars->ConvertToDays(days, task->GetDurationUnit()), 2);
        const std::string slack =
            scheduled ? DayText(task->GetDesignESEFSlackInUnit(2)) : std::string("-");
        std::printf("%s%s  %s  %s  %s  slack %s%s%s\n", indent.c_str(),
                    ToUtf8(task->GetName()).c_str(), IsoDate(start).c_str(),
                    IsoDate(finish).c_str(), DayText(days).c_str(), slack.c_str(),
                    scheduled && task->IsCriticalPath() ? "  critical" : "",
                    scheduled ? "" : "  (not scheduled)");
        PrintTasks(child, calendars, depth + 1);
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: schedule [FILE.xml|FILE.hmp] [--save FILE.hmp] [--export FILE.xml]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input;
    std::string save;
    std::string exportTo;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--save") {
            if (i + 1 >= argc)
                return Usage();
            save = argv[++i];
        } else if (argument == "--export") {
            if (i + 1 >= argc)
                return Usage();
            exportTo = argv[++i];
        } else if (argument == "--help" || argument == "-h") {
            Usage();
            return 0;
        } else if (!argument.empty() && argument[0] == '-') {
            return Usage();
        } else if (input.empty()) {
            input = argument;
        } else {
            return Usage();
        }
    }
    if (input.empty())
        input = kDefaultFile;

    CQPDocument document;
    if (!document.InitDocument()) {
        std::fprintf(stderr, "cannot create a document\n");
        return 1;
    }
    CZRKernel<ql_ClassID>* kernel = document.GetKernel();
    // The document's own formats: a .hmp stores them and reads them back, and an import or an
    // export of MS Project XML takes its currency settings from them.
    CQLFormatManager& formats = *document.GetFormatManager();
    CurrencySettingsOf<CQLFormatManager> currency(formats);

    if (std::FILE* file = std::fopen(input.c_str(), "rb")) {
        std::fclose(file);
    } else {
        std::fprintf(stderr, "%s: cannot open the file\n", input.c_str());
        return 1;
    }
    if (EndsWith(input, ".hmp")) {
        if (!document.LoadDocument(FromUtf8(input).c_str(), nullptr)) {
            std::fprintf(stderr, "%s: not a readable project document\n", input.c_str());
            return 1;
        }
    } else if (!ImportMSProjectXml(FromUtf8(input).c_str(), kernel, &currency)) {
        std::string log = input;
        const size_t dot = log.find_last_of('.');
        const size_t slash = log.find_last_of('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
            log.erase(dot);
        std::fprintf(stderr, "%s: not a readable MS Project XML file (see %s.xlog)\n",
                     input.c_str(), log.c_str());
        return 1;
    }

    IQPProjectManager* projects = GetProjectManager(kernel->GetObjectManager());
    IQPCalendarManagerMS* calendars = GetCalendarManager(kernel->GetObjectManager());
    if (projects == nullptr || projects->GetProjectCount() == 0) {
        std::fprintf(stderr, "%s: the file holds no project\n", input.c_str());
        return 1;
    }
    for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
        IQPProject* project = it.GetCurrent();
        std::printf("%s\n", ToUtf8(project->GetName()).c_str());
        IQPTask* root = project->GetRootTask();
        IQPTreeItem* top = root != nullptr ? root->GetTreeItem() : nullptr;
        PrintTasks(top, calendars, top != nullptr ? std::max(top->GetLevel() + 1, 0) : 0);
    }
    std::printf("currency %s, position %d, %d digits\n",
                ToUtf8(formats.GetCurrencySymbol()).c_str(), formats.GetCurrencyPosition(),
                formats.GetCurrencyDigits());

    if (!save.empty() && !document.SaveToFile(FromUtf8(save).c_str())) {
        std::fprintf(stderr, "%s: could not save the document\n", save.c_str());
        return 1;
    }
    if (!exportTo.empty()) {
        CurrencyReaderOf<CQLFormatManager> currencyReader(formats);
        if (!ExportMSProjectXml(FromUtf8(exportTo).c_str(), kernel, nullptr, &currencyReader)) {
            std::fprintf(stderr, "%s: could not write the MS Project XML file\n", exportTo.c_str());
            return 1;
        }
    }
    return 0;
}
