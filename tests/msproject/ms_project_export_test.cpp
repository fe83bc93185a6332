// The MS Project XML export: golden bytes of a small document, the element rules, the mended
// faults, and files that xmllint accepts.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace export_test {
namespace {

using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;

constexpr double kMonday = 46027.0;  // 2026-01-05
constexpr double kEight = 8.0 / 24.0;

// A small warehouse project: a phase of two tasks and a milestone, a task after it, two
// resources, links of three types, a second calendar and a holiday.
struct SmallDocument {
    explicit SmallDocument(Document& document) {
        IQPCalendarManagerMS* calendars = document.Calendars();
        IQPCalendarMS* standard = calendars->GetDefaultCalendar();
        standard->SetName(u"Standard");
        standard->SetExceptedDay(kMonday + 14, true);
        standard->SetExceptedDayWorking(kMonday + 14, false);
        IQPCalendarMS* night = calendars->CreateCalendar();
        night->SetName(u"Late shift");
        night->SetWeekDayWorking(1, true);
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
        walls->SetNote(u"Bricks\r\nmortar & <sand>");
        walls->SetStartDate(kMonday + kEight);
        walls->SetDuration(calendars->ConvertToDays(3.0, 2), 2);
        roof = shell->AddChildTask(-1);
        roof->SetName(u"Roof");
        roof->SetStartDate(kMonday + 4 + kEight);
        roof->SetDuration(calendars->ConvertToDays(12.0, 1), 1);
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
        handover->SetDeadline(kMonday + 25);

        IQPLinkManager* links = document.Links();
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

class ExportTest : public ExportFixture {};

TEST_F(ExportTest, SmallDocumentGolden) {
    Document document;
    SmallDocument small(document);
    const std::string text = ExportText(document, "warehouse.xml");
    const fs::path golden = fs::path(HMP_TEST_DATA_DIR) / "msproject" / "export-small.xml";
    if (std::getenv("HMP_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << text;
    EXPECT_EQ(text, ReadFile(golden));
}

}  // namespace
}  // namespace export_test
