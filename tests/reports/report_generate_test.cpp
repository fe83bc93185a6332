#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../framework/temp_folder.h"
#include "platform/shell.h"
#include "platform/utf.h"
#include "report_test_support.h"
#include "reports/format_manager.h"
#include "reports/output_excel.h"
#include "reports/output_html.h"
#include "reports/output_rtf.h"
#include "reports/report_manager.h"
#include "reports/report_store_manager.h"

namespace {

using hmp::reports::PeriodRange;
using hmp::reports::test::FakeReport;
using hmp::reports::test::Ole;

class ScopedEnv {
public:
    // Just the pointer to the name is kept, so the name must outlive the object; string literals
    // do.
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // The value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A report manager with the three writers, a report of the given kinds under id 2, and a
// stand-in xdg-open that records what it was asked to open.
class ReportGenerate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Root().empty());
        std::filesystem::create_directories(folder.Path("bin"));
        std::filesystem::create_directories(folder.Path("out"));
        const std::filesystem::path opener = folder.Path("bin/xdg-open");
        // The temporary stream closes at the end of the statement, so the script is complete
        // before anything runs it.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                              << folder.Path("opened.log").string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms(0755));
        // The variables are set here and not at construction because the value needs the folder.
        // The optionals are destroyed before folder, which puts the environment back first.
        m_path.emplace("PATH", folder.Path("bin").string() + ":/usr/bin:/bin");
        // LC_ALL outranks the other locale variables. The expected labels, such as 1/3/24, are in
        // the US form.
        m_locale.emplace("LC_ALL", "en_US.UTF-8");

        manager.SetFormatManager(&formats);
        manager.SetStringDecoder(&decoder);
        // The numbers 1, 2 and 3 are the output values the tests pass to SetCurrentOutput.
        manager.RegisterOutput(1, &html);
        manager.RegisterOutput(2, &excel);
        manager.RegisterOutput(3, &rtf);
        manager.SetCurrentOutput(1);
        manager.SetReportFolder(folder.Wide("out"));
        SetKinds({kParamDatePeriod, kParamColumns, kParamTimeInterval});
    }

    void SetKinds(std::vector<int32_t> kinds) {
        // The kinds are copied into the factory, but bodyTexts is read when the factory runs. A
        // test that changes bodyTexts must do so before the first call of Report().
        manager.GetReportFactory()->SetReportClass(2, [this, kinds] {
            auto made = std::make_unique<FakeReport>(2, kinds);
            made->bodyTexts = bodyTexts;
            return made;
        });
    }
    // Repeated calls give the same report, so its build counter and its last error can be read
    // after a separate call that generated.
    FakeReport* Report() { return dynamic_cast<FakeReport*>(manager.CreateReport(2)); }
    // One entry for each opening, in order. When nothing was opened there is no log and the list
    // is empty.
    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        std::ifstream in(folder.Path("opened.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    IQLRRoot* Root() { return manager.GetStore()->GetRoot(); }

    hmp::test::TempFolder folder;
    std::optional<ScopedEnv> m_path;
    std::optional<ScopedEnv> m_locale;
    CQLFormatManager formats;
    CQLStringResDecoder decoder;
    CQLROutputHTML html;
    CQLROutputExcel excel;
    CQLROutputRTF rtf;
    // Declared after the formats, the decoder and the writers because it is given their addresses.
    // It is therefore destroyed before them.
    CQPReportManager manager;
    int32_t bodyTexts = 1;
};

TEST_F(ReportGenerate, WritesEachFormatAndOpensIt) {
    struct Case {
        int32_t output;
        const char* extension;
        const char* begins;
    };
    const Case cases[] = {
        {1, ".html", "<"}, {2, ".xls", "\xD0\xCF\x11\xE0"}, {3, ".rtf", "{\\rtf1"}};
    std::vector<std::string> expectedOpened;
    for (const Case& c : cases) {
        manager.SetCurrentOutput(c.output);
        ASSERT_TRUE(Report()->Generate()) << c.extension;
        EXPECT_TRUE(Report()->GetLastError().empty());
        const std::filesystem::path written =
            folder.Path(std::string("out/all_tasks") + c.extension);
        ASSERT_TRUE(std::filesystem::exists(written)) << written;
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(ReadText(written).rfind(c.begins, 0), 0u) << c.extension;
        expectedOpened.push_back(written.string());
    }
    EXPECT_EQ(Opened(), expectedOpened);
    // Each of the three Generate calls builds the report anew, and builds it once.
    EXPECT_EQ(Report()->builds, 3);
    EXPECT_NE(ReadText(folder.Path("out/all_tasks.html")).find("Body of the report"),
              std::string::npos);
}

TEST_F(ReportGenerate, PrintOpensTheFileAndAFailedWriteOpensNothing) {
    for (IQLROutput* writer : std::vector<IQLROutput*>{&html, &rtf}) {
        // Write alone must open nothing, so the two log entries checked below come from Print.
        ASSERT_TRUE(Report()->Write(writer));
        EXPECT_GT(writer->Print(), 32);
    }
    EXPECT_EQ(Opened(), (std::vector<std::string>{folder.Path("out/all_tasks.html").string(),
                                                  folder.Path("out/all_tasks.rtf").string()}));

    manager.SetReportFolder(folder.Wide("missing"));
    for (IQLROutput* writer : std::vector<IQLROutput*>{&html, &rtf, &excel}) {
        EXPECT_FALSE(Report()->Write(writer));
        EXPECT_TRUE(writer->WriteFailed());
        // After a failed write neither call may hand a file to the opener.
        EXPECT_EQ(writer->Show(), hmp::platform::kShellFileNotFound);
        EXPECT_EQ(writer->Print(), hmp::platform::kShellFileNotFound);
    }
    // Still the two from before. Had the six calls in the loop opened something, there would be
    // eight.
    EXPECT_EQ(Opened().size(), 2u);
}

TEST_F(ReportGenerate, WriterGetsTheFolderAndShortName) {
    const std::u16string missing = folder.Wide("missing");
    manager.SetReportFolder(missing);
    // This writer is not registered with the manager; Write accepts a writer passed in directly.
    CQLROutputHTML probe;
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(Report()->Write(&probe));
    // The path is set before the file is opened, so it can be checked although the write failed.
    // It has no extension.
    EXPECT_EQ(probe.GetPath(), missing + u"/all_tasks");
}

TEST_F(ReportGenerate, NoWriterSelectedDoesNothing) {
    // A marker: if Generate cleared the store before looking for a writer, this text would be
    // gone.
    Root()->AddText(-1)->SetText(u"earlier report");
    // Nothing is registered under 0 or 9, so both must be refused before the report is built.
    manager.SetCurrentOutput(0);
    EXPECT_FALSE(Report()->Generate());
    manager.SetCurrentOutput(9);
    EXPECT_FALSE(Report()->Generate());
    EXPECT_EQ(Report()->builds, 0);
    EXPECT_EQ(Root()->GetChildCount(), 1);  // the store was not cleared
    EXPECT_TRUE(Opened().empty());
}

TEST_F(ReportGenerate, AnUnwritableFolderFailsWithoutOpeningAnOlderReport) {
    // Reports of the same name from an earlier run.
    for (const char* extension : {".html", ".xls", ".rtf"})
        std::ofstream(folder.Path(std::string("out/all_tasks") + extension)) << "older";
    std::filesystem::permissions(folder.Path("out"), std::filesystem::perms(0555));
    // Root writes anywhere; act as an ordinary user for the generation.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // The substitute user needs to pass through the root folder to reach out.
        std::filesystem::permissions(folder.Root(), std::filesystem::perms(0755));
        ASSERT_EQ(::seteuid(65534), 0);
    }
    // Results are kept and checked after the user id and the permissions are back, since a fatal
    // assertion in the loop would skip restoring them.
    std::vector<bool> results;
    std::vector<std::u16string> errors;
    for (int32_t output : {1, 2, 3}) {
        manager.SetCurrentOutput(output);
        results.push_back(Report()->Generate());
        errors.push_back(Report()->GetLastError());
    }
    if (asRoot) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    std::filesystem::permissions(folder.Path("out"), std::filesystem::perms(0755));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_FALSE(results[i]) << "writer " << i + 1;
        // The message begins the same way for a folder that exists but cannot be written. What
        // follows the colon is not compared.
        EXPECT_EQ(errors[i].rfind(u"Reports folder does not exist: ", 0), 0u) << "writer " << i + 1;
    }
    EXPECT_TRUE(Opened().empty());
    for (const char* extension : {".html", ".xls", ".rtf"})
        EXPECT_EQ(ReadText(folder.Path(std::string("out/all_tasks") + extension)), "older");
}

TEST_F(ReportGenerate, AFileCutShortFails) {
    // The file-size limit makes writes past 4 KiB fail the way a full disk does.
    bodyTexts = 2000;
    // Set before the report is first created, so the new report picks up the 2000 texts. That many
    // push every format past the limit.
    SetKinds({});
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Once it is ignored, the write call returns an error
    // that the writer can notice.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<bool> results;
    for (int32_t output : {1, 2, 3}) {
        manager.SetCurrentOutput(output);
        results.push_back(Report()->Generate());
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler are restored before the first check, because the limit holds for
    // the whole process, including test output sent to a file.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Opened().empty());
    // The file reached the limit of 4096 bytes, which shows that the write was cut short and not
    // that opening failed.
    EXPECT_GT(std::filesystem::file_size(folder.Path("out/all_tasks.xls")), 4095u);

    // The same reports write once the limit is gone.
    for (int32_t output : {1, 2}) {
        manager.SetCurrentOutput(output);
        EXPECT_TRUE(Report()->Generate()) << output;
    }
}

TEST_F(ReportGenerate, HeaderListsTheParametersInTheReportsOrder) {
    // The order differs from the one in SetUp, so the rows below show that the header follows the
    // report's own list. Three kinds give two rows because Columns is left out.
    SetKinds({kParamTimeInterval, kParamColumns, kParamDatePeriod});
    auto* period = dynamic_cast<IQPRParamDatePeriod*>(
        Report()->GetParamManager()->FindByKind(kParamDatePeriod));
    period->SetStart(Ole(2024, 1, 3));
    period->SetFinish(Ole(2024, 1, 16));
    // The store keeps its content after the write, so the header can be examined there and not in
    // the HTML.
    Report()->Write(&html);

    IQLRRoot* root = Root();
    EXPECT_EQ(root->GetTitle(), u"All tasks");
    ASSERT_EQ(root->GetChildCount(), 5);  // title, blank, parameters, blank, body
    auto* title = dynamic_cast<IQLRText*>(root->GetChild(0));
    EXPECT_EQ(title->GetText(), u"All tasks");
    EXPECT_EQ(title->GetHeading(), 2);
    EXPECT_EQ(title->GetColor(), 0);
    EXPECT_EQ(dynamic_cast<IQLRText*>(root->GetChild(1))->GetText(), u" ");
    EXPECT_EQ(dynamic_cast<IQLRText*>(root->GetChild(3))->GetText(), u" ");

    // The concrete class is needed to read widthInPercent, which makes the 95 below a percentage.
    auto* table = dynamic_cast<CQLRTable*>(root->GetChild(2));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetBorder(), 0);
    EXPECT_EQ(table->GetWidth(), 95);
    EXPECT_TRUE(table->widthInPercent);
    // The Columns parameter is never listed.
    ASSERT_EQ(table->GetRowCount(), 2);
    // Each value starts with a dash of its own. The interval was never set and reads Days.
    const char16_t* expected[][2] = {{u"Time interval: ", u" - Days"},
                                     {u"Date period: ", u" - 1/3/24 - 1/16/24"}};
    for (int32_t r = 0; r < 2; ++r) {
        IQLRTableRow* row = table->GetRow(r);
        ASSERT_EQ(row->GetCellCount(), 2);
        IQLRText* name = row->GetCell(0)->GetTextObject();
        IQLRText* value = row->GetCell(1)->GetTextObject();
        EXPECT_EQ(name->GetText(), expected[r][0]);
        EXPECT_TRUE(name->GetBold());
        EXPECT_EQ(name->GetFontSize(), 2);
        EXPECT_EQ(value->GetText(), expected[r][1]);
        EXPECT_FALSE(value->GetBold());
        EXPECT_EQ(value->GetFontSize(), 2);
        EXPECT_EQ(value->GetColor(), 0);
    }
}

TEST_F(ReportGenerate, AReportWithoutParametersGetsTitleAndTwoBlanks) {
    SetKinds({});
    // SetKinds has already replaced the factory, and this call creates the report, so the count is
    // changed on the report itself.
    Report()->bodyTexts = 0;
    Report()->Write(&html);
    ASSERT_EQ(Root()->GetChildCount(), 3);
    EXPECT_EQ(dynamic_cast<IQLRText*>(Root()->GetChild(0))->GetText(), u"All tasks");
    EXPECT_EQ(dynamic_cast<IQLRText*>(Root()->GetChild(1))->GetText(), u" ");
    EXPECT_EQ(dynamic_cast<IQLRText*>(Root()->GetChild(2))->GetText(), u" ");
}

// ---- Period slicing ----

struct SliceCase {
    // Printed when a case fails, to tell the cases apart.
    const char* what;
    int32_t interval;
    double start;
    double finish;
    // The expected labels in order. A period of one day is labelled with a single date.
    std::vector<std::u16string> labels;
};

TEST_F(ReportGenerate, PeriodsFollowTheIntervalUnit) {
    // Inner cuts follow the calendar, while the first and last periods are clipped to the range.
    // Weeks run from Sunday to Saturday: 3 January 2024 is a Wednesday, so the first slice ends on
    // Saturday the 6th and the last stops on Tuesday the 16th. The intervals 0 to 5 stand for
    // days, weeks, months, quarters, half years and years, and a start after the finish gives no
    // periods.
    const SliceCase cases[] = {
        {"Wednesday to Tuesday in weeks",
         1,
         Ole(2024, 1, 3),
         Ole(2024, 1, 16),
         {u"1/3/24 - 1/6/24", u"1/7/24 - 1/13/24", u"1/14/24 - 1/16/24"}},
        {"a month from the 31st",
         2,
         Ole(2024, 1, 31),
         Ole(2024, 4, 15),
         {u"1/31/24", u"2/1/24 - 2/29/24", u"3/1/24 - 3/31/24", u"4/1/24 - 4/15/24"}},
        {"quarters",
         3,
         Ole(2024, 2, 10),
         Ole(2024, 8, 1),
         {u"2/10/24 - 3/31/24", u"4/1/24 - 6/30/24", u"7/1/24 - 8/1/24"}},
        {"half years",
         4,
         Ole(2023, 11, 5),
         Ole(2024, 7, 1),
         {u"11/5/23 - 12/31/23", u"1/1/24 - 6/30/24", u"7/1/24"}},
        {"years", 5, Ole(2023, 6, 1), Ole(2024, 2, 1), {u"6/1/23 - 12/31/23", u"1/1/24 - 2/1/24"}},
        {"an unknown interval counts days",
         9,
         Ole(2024, 3, 1),
         Ole(2024, 3, 2),
         {u"3/1/24", u"3/2/24"}},
        {"start after finish", 1, Ole(2024, 3, 2), Ole(2024, 3, 1), {}},
        {"one day", 0, Ole(2024, 3, 2), Ole(2024, 3, 2), {u"3/2/24"}},
    };
    SetKinds({kParamDatePeriod, kParamTimeInterval});
    FakeReport* report = Report();
    for (const SliceCase& c : cases) {
        report->GetDatePeriod()->SetStart(c.start);
        report->GetDatePeriod()->SetFinish(c.finish);
        report->GetTimeInterval()->SetInterval(c.interval);
        // The same report serves all the cases, so each call must replace the earlier periods and
        // not add to them.
        report->ComputePeriods();
        std::vector<std::u16string> labels;
        for (const auto& period : report->GetPeriods())
            labels.push_back(period.label);
        EXPECT_EQ(labels, c.labels) << c.what;
        // front() and back() are undefined on an empty list, which the reversed range produces.
        if (!report->GetPeriods().empty()) {
            EXPECT_EQ(report->GetPeriods().front().start, c.start) << c.what;
            EXPECT_EQ(report->GetPeriods().back().finish, c.finish) << c.what;
        }
    }
}

TEST_F(ReportGenerate, FourteenDaysGiveFourteenOneDatePeriods) {
    SetKinds({kParamDatePeriod, kParamTimeInterval});
    FakeReport* report = Report();
    report->GetDatePeriod()->SetStart(Ole(2024, 1, 3));
    report->GetDatePeriod()->SetFinish(Ole(2024, 1, 16));
    report->GetTimeInterval()->SetInterval(0);
    report->ComputePeriods();
    // Both ends count: the 3rd to the 16th is 16 - 3 + 1 = 14 days.
    ASSERT_EQ(report->GetPeriods().size(), 14u);
    for (size_t i = 0; i < 14; ++i) {
        const auto& period = report->GetPeriods()[i];
        EXPECT_EQ(period.start, Ole(2024, 1, 3) + static_cast<double>(i));
        // A period stores its first and last day, so one that covers a single day has equal ends
        // and not a finish one day later.
        EXPECT_EQ(period.finish, period.start);
        EXPECT_EQ(period.label.find(u" - "), std::u16string::npos);
    }
}

TEST_F(ReportGenerate, PeriodHeaderRows) {
    SetKinds({kParamDatePeriod, kParamTimeInterval});
    FakeReport* report = Report();
    report->GetDatePeriod()->SetStart(Ole(2024, 1, 3));
    report->GetDatePeriod()->SetFinish(Ole(2024, 1, 16));
    report->GetTimeInterval()->SetInterval(1);
    report->ComputePeriods();
    IQLRTable* table = Root()->AddTable(-1);

    auto texts = [](IQLRTableRow* row) {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < row->GetCellCount(); ++i)
            out.push_back(row->GetCell(i)->GetText());
        return out;
    };
    // The default range takes in all periods. The 2 becomes the column span of the period cells,
    // the 3 the row span of the first cell, and a width of 0 leaves the cells at -1, meaning not
    // set.
    EXPECT_FALSE(report->AddPeriodHeaderRow(table, PeriodRange{}, 2, 3, 0));
    IQLRTableRow* all = table->GetRow(0);
    EXPECT_EQ(texts(all),
              (std::vector<std::u16string>{u" ", u"1/3/24 - 1/6/24", u"1/7/24 - 1/13/24",
                                           u"1/14/24 - 1/16/24", u"All period"}));
    EXPECT_EQ(all->GetCell(0)->GetRowSpan(), 3);
    EXPECT_EQ(all->GetCell(0)->GetBackColor(), 0xDFDFDF);
    EXPECT_TRUE(all->GetCell(0)->GetTextObject()->GetBold());
    // Starts at 1 because the first cell spans rows and the others span columns.
    for (int32_t i = 1; i < all->GetCellCount(); ++i) {
        IQLRTableCell* cell = all->GetCell(i);
        EXPECT_EQ(cell->GetColSpan(), 2);
        EXPECT_EQ(cell->GetAlign(), 2);
        EXPECT_EQ(cell->GetBackColor(), 0xDFDFDF);
        EXPECT_TRUE(cell->GetTextObject()->GetBold());
        EXPECT_EQ(cell->GetWidth(), -1);
    }

    // The range stops before the third period, so the row holds the blank cell and two periods,
    // without the closing "All period".
    EXPECT_FALSE(report->AddPeriodHeaderRow(table, PeriodRange{0, 2}, 1, 1, 20));
    EXPECT_EQ(table->GetRow(1)->GetCellCount(), 3);
    auto* sized = dynamic_cast<CQLRTableCell*>(table->GetRow(1)->GetCell(1));
    EXPECT_EQ(sized->GetWidth(), 20);
    // The width of 20 passed above is a percentage.
    EXPECT_TRUE(sized->widthInPercent);

    // Starts at the third of three periods and asks for more than exist, so the excess is cut off
    // and "All period" follows. Of the calls in this test, this alone returns true.
    EXPECT_TRUE(report->AddPeriodHeaderRow(table, PeriodRange{2, 5}, 1, 1, 0));
    EXPECT_EQ(texts(table->GetRow(2)),
              (std::vector<std::u16string>{u" ", u"1/14/24 - 1/16/24", u"All period"}));

    // No periods: the first cell and "All period" only.
    report->GetDatePeriod()->SetStart(Ole(2024, 2, 1));
    report->ComputePeriods();
    EXPECT_FALSE(report->AddPeriodHeaderRow(table, PeriodRange{}, 1, 1, 0));
    EXPECT_EQ(texts(table->GetRow(3)), (std::vector<std::u16string>{u" ", u"All period"}));
}

TEST(ReportPeriodOverlap, TouchesCountOnlyInsideTheDays) {
    // The period covers whole days, from midnight on the 7th up to but not including midnight on
    // the 14th. A span overlaps when it ends after the first midnight and starts before the
    // second: a start at 13.75 is below 14 and counts, while a start at 14 does not.
    hmp::reports::ReportPeriod period;
    period.start = Ole(2024, 1, 7);
    period.finish = Ole(2024, 1, 13);
    struct Case {
        double start;
        double finish;
        bool overlaps;
    };
    const Case cases[] = {
        {Ole(2024, 1, 1), Ole(2024, 1, 7), false},          // ends at the first midnight
        {Ole(2024, 1, 1), Ole(2024, 1, 7) + 0.25, true},    // runs into the first day
        {Ole(2024, 1, 13) + 0.75, Ole(2024, 1, 20), true},  // starts on the last day
        {Ole(2024, 1, 14), Ole(2024, 1, 20), false},        // starts the day after
        {Ole(2024, 1, 9), Ole(2024, 1, 10), true},
        {Ole(2024, 1, 1), Ole(2024, 1, 30), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hmp::reports::OverlapsPeriod(c.start, c.finish, period), c.overlaps)
            << c.start << " " << c.finish;
}

}  // namespace
