/*
 * Provides the parts an export test combines: a document with its kernel, undo manager and
 * currency settings, a small project to fill it, and a fixture that writes it to a temporary
 * folder. A test creates a Document, usually builds a SmallDocument in it, and passes it to the
 * fixture, which hands kernel and currency to the export. The text helpers then pick elements out
 * of the written file or list where two files differ. Since an import fills the same kind of
 * Document, a test can also read a file back and export it again.
 */
#pragma once
// A project kernel with every model manager, a temporary folder, the export with a fixed clock
// and counter, and an xmllint check of written files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"
#include "msproject/ms_project_import.h"
#include "msproject/ms_project_xml_arch.h"
#include "platform/utf.h"

namespace export_test {

namespace fs = std::filesystem;

// The currency settings of a document, read by the export and set by the import.
class Currency : public IQPExportCurrencySettings, public IQPImportCurrencySettings {
public:
    int32_t GetCurrencyPosition() const override { return position; }
    int32_t GetCurrencyDigits() const override { return digits; }
    std::u16string GetCurrencySymbol() const override { return symbol; }
    // Setters take effect at once, so there is nothing to collect between the two update calls.
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetCurrencyPosition(int32_t value) override { position = value; }
    void SetCurrencyDigits(int32_t value) override { digits = value; }
    void SetCurrencySymbol(std::u16string value) override { symbol = std::move(value); }

    // Getters and setters share these fields, so what an import stores here is what the next
    // export of the same document reads.
    int32_t position = 0;
    int32_t digits = 2;
    std::u16string symbol = u"$";
};

// A kernel with the managers of a project document, in the project kernel's order.
struct Document {
    // The undo manager is passed to the kernel here and is therefore declared before it: it is
    // constructed first and destroyed last.
    Document() : kernel(CreateProjectKernel(&undo)) {
        kernel->BeginTransaction();
        auto* properties =
            dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
        // A fixed default date keeps the results from depending on the day the tests run.
        properties->SetDouble(kQPPropDefaultDate, 46027.0);  // Monday 2026-01-05
        kernel->EndTransaction();
        // Setting the date must not count as a step, so tests start with an empty undo list.
        undo.ClearUndo();
    }
    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    IQPProjectManager* Projects() { return GetProjectManager(&Objects()); }
    IQPCalendarManagerMS* Calendars() { return GetCalendarManager(&Objects()); }
    IQPLinkManager* Links() { return GetLinkManager(&Objects()); }
    IQPResourceManager* Resources() { return GetResourceManager(&Objects()); }
    IQPAssignmentManager* Assignments() { return GetAssignmentManager(&Objects()); }
    std::vector<IQPProject*> ProjectList() {
        std::vector<IQPProject*> list;
        for (auto it = Projects()->CreateIterator(); !it.IsDone(); it.Next())
            list.push_back(it.GetCurrent());
        return list;
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    Currency currency;
};

// Binary mode keeps carriage returns as they were written. A file that cannot be opened reads as
// an empty string.
inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The texts of every <tag>...</tag> in the text, in order.
inline std::vector<std::string> Elements(const std::string& text, const std::string& tag) {
    // Plain text search, not XML parsing: a start tag with attributes is not found, and entities
    // stay escaped in the result.
    std::vector<std::string> found;
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    for (size_t at = text.find(open); at != std::string::npos;) {
        const size_t end = text.find(close, at);
        // An element that is never closed ends the search; what was found before it is still
        // returned.
        if (end == std::string::npos)
            break;
        found.push_back(text.substr(at + open.size(), end - at - open.size()));
        // Goes on from the closing tag, so an element nested in one of the same name is not
        // reported by itself.
        at = text.find(open, end);
    }
    return found;
}

inline std::string First(const std::string& text, const std::string& tag) {
    const std::vector<std::string> found = Elements(text, tag);
    // The marker tells an absent element from an empty one, which gives an empty string.
    return found.empty() ? std::string("(none)") : found.front();
}

// The first lines in which two texts differ, as a message.
inline std::string LineDifferences(const std::string& expected, const std::string& actual) {
    auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        // The piece after the last newline counts as a line, even when empty. A text that lacks
        // only the final newline is therefore reported: one side shows an empty line and the other
        // "(end)".
        lines.push_back(text.substr(start));
        return lines;
    };
    const std::vector<std::string> a = split(expected);
    const std::vector<std::string> b = split(actual);
    std::string message;
    int shown = 0;
    // Compares by line number and stops after six differences. One inserted line shifts all that
    // follow, so the first difference is the one to look at. Equal texts give an empty message.
    for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i) {
        const std::string left = i < a.size() ? a[i] : "(end)";
        const std::string right = i < b.size() ? b[i] : "(end)";
        if (left != right) {
            message += "line " + std::to_string(i + 1) + ":\n  expected: " + left +
                       "\n  actual:   " + right + "\n";
            ++shown;
        }
    }
    return message;
}

// xmllint (Debian package libxml2-utils), when it is installed.
inline bool HaveXmllint() {
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

// xmllint's word on a written file; "" when it accepts the file or is not installed.
inline std::string XmllintErrors(const fs::path& file) {
    if (!HaveXmllint())
        return {};
    const fs::path out = file.string() + ".lint";
    // Single-quoted for the shell, a quote inside as '\''.
    const auto quoted = [](const std::string& text) {
        // The name it's becomes 'it'\''s': the quote closes, an escaped quote follows, and a new
        // quote opens.
        std::string result = "'";
        for (char c : text)
            result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return result + "'";
    };
    const std::string command =
        "xmllint --noout " + quoted(file.string()) + " >" + quoted(out.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    std::string errors = ReadFile(out);
    fs::remove(out);
    // Without this, a failure that printed nothing would return an empty string and pass for
    // acceptance.
    if (status != 0 && errors.empty())
        errors = "xmllint failed";
    // The exit status decides; whatever xmllint prints while accepting the file is dropped.
    return status == 0 ? std::string() : errors;
}

inline constexpr double kMonday = 46027.0;  // 2026-01-05
// Dates count days and the fraction is the time of day, so kMonday + kEight is Monday at 8:00.
inline constexpr double kEight = 8.0 / 24.0;

// A small warehouse project: a phase of two tasks and a milestone, a task after it, two
// resources, links of three types, a second calendar and a holiday.
struct SmallDocument {
    // Builds everything directly through the document's managers, without a transaction of its
    // own. The members are plain pointers to what the managers returned; nothing here deletes
    // them, and tests use them to reach single objects.
    explicit SmallDocument(Document& document) {
        IQPCalendarManagerMS* calendars = document.Calendars();
        IQPCalendarMS* standard = calendars->GetDefaultCalendar();
        standard->SetName(u"Standard");
        // Monday 19 January 2026, two weeks after the start, is first marked as an exception and
        // then made non-working.
        standard->SetExceptedDay(kMonday + 14, true);
        standard->SetExceptedDayWorking(kMonday + 14, false);
        IQPCalendarMS* night = calendars->CreateCalendar();
        night->SetName(u"Late shift");
        night->SetWeekDayWorking(1, true);
        // The intervals of the day are cleared first so that 0.5 to 0.75, noon to 18:00, is the
        // only one added to an empty day.
        night->ClearWeekDayIntervals(1);
        night->AddWeekDayInterval(1, 0.5, 0.75);

        project = document.Projects()->AddProject();
        project->SetName(u"Warehouse fit-out");
        project->SetCompany(u"Kestrovane & Sons");
        project->SetAuthor(u"Ada");
        IQPTask* root = project->GetRootTask();
        shell = root->AddChildTask(-1);
        shell->SetName(u"Shell");
        walls = shell->AddChildTask(-1);
        walls->SetName(u"Walls");
        // The line break, the ampersand and the angle brackets all need care in XML, so the note
        // tests the escaping; so does the ampersand in the company name.
        walls->SetNote(u"Bricks\r\nmortar & <sand>");
        walls->SetStartDate(kMonday + kEight);
        // The length is converted to days, and the unit is passed along a second time with it. The
        // three tasks with a duration use the units 2, 1 and 3, so each of these is exported once.
        walls->SetDuration(calendars->ConvertToDays(3.0, 2), 2);
        roof = shell->AddChildTask(-1);
        roof->SetName(u"Roof");
        roof->SetStartDate(kMonday + 4 + kEight);
        roof->SetDuration(calendars->ConvertToDays(12.0, 1), 1);
        roof->SetComplete(0.25);
        toppedOut = shell->AddChildTask(-1);
        toppedOut->SetName(u"Topped out");
        toppedOut->SetStartDate(kMonday + 7 + kEight);
        toppedOut->SetMilestone(true);
        handover = root->AddChildTask(-1);
        handover->SetName(u"Handover");
        handover->SetStartDate(kMonday + 8 + kEight);
        handover->SetDuration(calendars->ConvertToDays(1.0, 3), 3);
        handover->SetBaseCost(1200.0);
        handover->SetHasDeadline(true);
        // No time of day is added here: this is 30 January 2026 at midnight.
        handover->SetDeadline(kMonday + 25);

        IQPLinkManager* links = document.Links();
        // The lags are in days with a unit beside them: half a day, none, and a third of a day,
        // which is eight hours. The last link joins the starts of its two tasks, the others a
        // finish to a start.
        links->AddLink(walls, roof, kQPLinkFinishToStart, 0.5, 2, false);
        links->AddLink(roof, toppedOut, kQPLinkFinishToStart, 0.0, 2, false);
        links->AddLink(toppedOut, handover, kQPLinkStartToStart, 1.0 / 3.0, 1, false);

        mason = document.Resources()->CreateResource(kQPResourceWork, true);
        mason->SetName(u"Mason");
        mason->SetEmail(u"mason@example.org");
        mason->SetStandardRate(80.0);
        mason->SetRateUnit(2);
        bricks = document.Resources()->CreateResource(kQPResourceMaterial, false);
        bricks->SetName(u"Bricks");
        bricks->SetStandardRate(0.5);
        bricks->SetRateUnit(1);
        // Walls has both a work and a material resource, and the mason serves two tasks with
        // different units, so neither side of the relation is one to one.
        document.Assignments()->AddAssignment(mason, walls, 100.0);
        document.Assignments()->AddAssignment(bricks, walls, 500.0);
        document.Assignments()->AddAssignment(mason, roof, 50.0);
    }

    IQPProject* project = nullptr;
    IQPTask* shell = nullptr;
    IQPTask* walls = nullptr;
    IQPTask* roof = nullptr;
    IQPTask* toppedOut = nullptr;
    IQPTask* handover = nullptr;
    IQPResource* mason = nullptr;
    IQPResource* bricks = nullptr;
};

class ExportFixture : public ::testing::Test {
protected:
    ExportFixture() {
        // Has to be a writable array, because mkdtemp replaces the X characters in place with the
        // name it chose.
        char pattern[] = "/tmp/hmp-export-XXXXXX";
        dir = mkdtemp(pattern);
        // The environment keeps a pointer to the fixture's own counter, so all exports within one
        // test share it and each new test starts at -1 again.
        environment.nullAssignmentCounter = &counter;
        environment.today = [] { return 46023.0; };  // 2026-01-01
    }
    ~ExportFixture() override {
        // With an error code, remove_all reports a failure instead of throwing, which would end
        // the program from within a destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path Path(const std::string& name) const { return dir / name; }

    bool Export(Document& document, const fs::path& path, IQPProject* project = nullptr,
                int32_t option = 0) {
        return ExportMSProjectXml(hmp::platform::FromUtf8(path.string()).c_str(),
                                  document.kernel.get(), project, &document.currency, option,
                                  nullptr, &environment);
    }
    // Exports into a file of this name and answers the text; xmllint must accept it.
    std::string ExportText(Document& document, const std::string& name = "out.xml",
                           IQPProject* project = nullptr) {
        const fs::path path = Path(name);
        // These checks do not stop the test, so the text is returned even after a failure. Where
        // xmllint is not installed, the second check passes without looking at the file.
        EXPECT_TRUE(Export(document, path, project));
        EXPECT_EQ(XmllintErrors(path), "");
        return ReadFile(path);
    }
    bool Import(Document& document, const fs::path& path) {
        // The currency settings of the document are handed over for writing, so an import can
        // replace its defaults.
        return ImportMSProjectXml(hmp::platform::FromUtf8(path.string()).c_str(),
                                  document.kernel.get(), &document.currency);
    }

    fs::path dir;
    int32_t counter = -1;
    SMSProjectExportEnvironment environment;
};

}  // namespace export_test
