// The sections of the native file around the kernel: their order and bytes, the class ids of
// old kernels, section 120 with the view fonts and the application's week, the legacy sections
// 180 and 210, and damaged section data that must leave the open document and the
// application's settings as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/application_data.h"
#include "app/document.h"
#include "app/document_property.h"
#include "app/kernel_class_id_decoder.h"
#include "framework/kernel/kernel_property.h"
#include "framework/services/date_time.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item.h"
#include "model/tasks/task.h"
#include "model/tasks/task_manager_interface.h"
#include "platform/utf.h"
#include "reports/format_manager.h"
#include "tests/app/document_file.h"
#include "tests/app/document_fixture.h"
#include "tests/support/settings_fixture.h"
#include "views/font_data_manager.h"

namespace {

using hmp::test::AppendBool;
using hmp::test::AppendDouble;
using hmp::test::AppendInt;
using hmp::test::AppendString;
using hmp::test::Bytes;
using hmp::test::ComposeFile;
using hmp::test::LoadBytes;
using hmp::test::SaveBytes;
using hmp::test::SectionBytes;
using Properties = CZRKernelProperty<ql_ClassID, 2>;
using Layout = std::vector<std::pair<int32_t, Bytes>>;

// Builds native files byte by byte, loads them into documents and compares the outcome with text
// descriptions or with the bytes saved again. Helpers write single sections in their current or
// older form, ComposeFile joins them under a file id and version, and LayoutOf takes a live
// document apart into the same pieces. The week start and default calendar belong to the
// application, so a load in one document changes them for all; tests call OtherWeek before a load
// to see that the load itself set them. The damage tests feed many bad files to one open document
// and require that nothing moves.
constexpr uint32_t kHMPR = 0x52504D48;
// Every section a document writes today, in file order.
const std::vector<int32_t> kSectionIds = {30,  60,  90,  120, 150, 180, 210,
                                          240, 270, 300, 330, 360, 390};

// The document's four fonts, as the view fonts hand them to section 120.
class FakeFonts : public IQPDocumentFonts {
public:
    // The starting value, Arial 8, is also what ResetFonts restores, so a test that wants to see a
    // reset must first put something else here.
    std::array<std::pair<std::u16string, int32_t>, kCount> fonts{
        {{u"Arial", 8}, {u"Arial", 8}, {u"Arial", 8}, {u"Arial", 8}}};
    int32_t resets = 0;
    // Counts calls, not differences: setting a font to the value it already has still shows up
    // here.
    int32_t sets = 0;

    std::u16string GetFontFace(int32_t index) const override { return fonts.at(index).first; }
    int32_t GetFontSize(int32_t index) const override { return fonts.at(index).second; }
    // An empty face means "keep the face", while the size is taken in any case. Setting (u"", 13)
    // on Sheet Mono 9 gives Sheet Mono 13. An index outside the array makes at() throw.
    void SetFont(int32_t index, const std::u16string& face, int32_t size) override {
        ++sets;
        if (!face.empty()) {
            fonts.at(index).first = face;
        }
        fonts.at(index).second = size;
    }
    void ResetFonts() override {
        ++resets;
        for (auto& font : fonts) {
            font = {u"Arial", 8};
        }
    }
};

// Stands for a Gantt view of some document: it hears the application's week start.
class WeekListener : public CZRListener {
public:
    // One entry for each week-start notice, in order of arrival, so a test can check how often a
    // view was told as well as which day it was told.
    std::vector<int32_t> days;
    bool OnNotify(CZRBroadcaster* /*broadcaster*/, CZRNotification* message) override {
        auto* notice = dynamic_cast<CQPNotificationApplicationMessage*>(message);
        // The application may broadcast other messages too; the cast and the code check drop
        // everything but the week start.
        if (notice != nullptr &&
            notice->GetCode() == CQPNotificationApplicationMessage::kWeekStartChanged) {
            days.push_back(notice->GetParam1());
        }
        return false;
    }
};

std::string Text(const std::u16string& text) {
    return hmp::platform::ToUtf8(text);
}

// Puts the application's week on one line, for example "start 4 | 0.250000-0.500000 | 0111110".
// The intervals appear in stored order, so a load that sorted them would show. The seven digits
// are the working days from Sunday to Saturday.
std::string DescribeWeek() {
    const CQPDefaultCalendarProp& week = GetApplicationDefaultCalendar().GetData();
    std::string text = "start " + std::to_string(GetApplicationData()->GetWeekStartOn()) + " |";
    for (const SQPWorkingInterval& interval : week.intervals) {
        text += " " + std::to_string(interval.start) + "-" + std::to_string(interval.end);
    }
    text += " | ";
    for (bool working : week.working) {
        text += working ? "1" : "0";
    }
    return text;
}

// Reads the fake itself rather than a document, so it shows what the load handed over through
// SetFont and ResetFonts.
std::string DescribeFonts(const FakeFonts& fonts) {
    std::string text;
    for (const auto& [face, size] : fonts.fonts) {
        text += Text(face) + " " + std::to_string(size) + "; ";
    }
    return text;
}

std::string DescribeFormats(CQPDocument& document) {
    CQLFormatManager* formats = document.GetFormatManager();
    return Text(formats->GetCurrencySymbol()) + " at " +
           std::to_string(formats->GetCurrencyPosition()) + " digits " +
           std::to_string(formats->GetCurrencyDigits());
}

// Each section of the document stored on its own, in file order.
Layout LayoutOf(CQPDocument& document) {
    Layout layout;
    for (int32_t id : kSectionIds) {
        IZRSerializationItem* section = document.GetSerializationManager()->FindItem(id);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A missing section is reported and left out, and the remaining ones are still
        // collected.
        EXPECT_NE(section, nullptr) << id;
        if (section != nullptr) {
            layout.emplace_back(id, SectionBytes(*section));
        }
    }
    return layout;
}

// Returns a reference into the layout, so callers can damage the bytes in place. If an id occurs
// twice the first one is returned. An id that is not there fails the test and gives a shared empty
// buffer, so that there is still something to refer to.
Bytes& SectionIn(Layout& layout, int32_t id) {
    for (auto& [section, bytes] : layout) {
        if (section == id) {
            return bytes;
        }
    }
    ADD_FAILURE() << "no section " << id;
    static Bytes none;
    return none;
}

const Bytes& SectionOf(const Layout& layout, int32_t id) {
    // The cast only lets a const layout use the same lookup. SectionIn writes nothing into the
    // layout, and the result is const again.
    return SectionIn(const_cast<Layout&>(layout), id);
}

Properties* PropertiesOf(CQPDocument& document) {
    // The class id 2 is the same one that the Properties alias carries as its template argument.
    return dynamic_cast<Properties*>(document.GetObjectManager()->GetManagerByClassID(2));
}

CQPProjectManager* ProjectsOf(CQPDocument& document) {
    return dynamic_cast<CQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
}

// The live tasks of the kernel, project root tasks left out, in object id order.
std::vector<std::string> TaskNames(CQPDocument& document) {
    std::vector<std::string> names;
    for (const auto& entry : document.GetObjectManager()->GetObjects()) {
        auto* task = dynamic_cast<CQPTask*>(entry.second);
        // A deleted task stays among the kernel's objects while undo can bring it back, but it is
        // no longer valid. Without this check it would still be listed.
        if (task == nullptr || !task->IsValid()) {
            continue;
        }
        CQPTreeItem* item = task->GetTreeItem();
        // A task without a tree item is listed as well. The old kernel record in KernelWithOneTask
        // stores -1 for its item, and its task "Legacy" must still appear.
        if (item == nullptr || !item->IsProjectItem()) {
            names.push_back(Text(task->GetName()));
        }
    }
    return names;
}

// Section 120 as files up to version 10 hold it: the week start, then the calendar.
Bytes OldWeekSection(int32_t weekStart, const std::vector<SQPWorkingInterval>& intervals,
                     const std::array<bool, 7>& working) {
    Bytes bytes;
    AppendInt(bytes, weekStart);
    // The size of the section follows from this count: 4 bytes for the week start, 4 for the
    // count, 16 for each interval and 7 for the days. One interval makes 31 bytes, two make 47.
    AppendInt(bytes, static_cast<int32_t>(intervals.size()));
    for (const SQPWorkingInterval& interval : intervals) {
        AppendDouble(bytes, interval.start);
        AppendDouble(bytes, interval.end);
    }
    for (bool day : working) {
        AppendBool(bytes, day);
    }
    return bytes;
}

// Section 120 of a current file with the given fonts.
Bytes WeekSection(int32_t weekStart, const std::array<std::pair<std::u16string, int32_t>, 4>& fonts,
                  const std::vector<SQPWorkingInterval>& intervals) {
    Bytes bytes;
    AppendInt(bytes, weekStart);
    // The fonts stand between the week start and the calendar, each as a face followed by its
    // size. This is the only difference from the older form of the section.
    for (const auto& [face, size] : fonts) {
        AppendString(bytes, face);
        AppendInt(bytes, size);
    }
    const Bytes week = OldWeekSection(0, intervals, {false, true, true, true, true, true, false});
    // The first four bytes of the borrowed section are its own week start, a dummy 0. They are
    // skipped because the real one is already written ahead of the fonts.
    bytes.insert(bytes.end(), week.begin() + 4, week.end());
    return bytes;
}

// A version-9 kernel holding no objects.
Bytes OldEmptyKernel() {
    Bytes bytes;
    AppendInt(bytes, 9);
    // The object count. With 0 the undo limit follows at once and the section is 12 bytes long.
    AppendInt(bytes, 0);
    AppendInt(bytes, 30);  // undo limit
    return bytes;
}

// Section 180 of a version-9 file: m records of {int32, bool, bool, float64}.
Bytes OldGanttList(int32_t count) {
    Bytes bytes;
    // The count is written as given while the loop runs only for positive values, so
    // OldGanttList(-1) is just the four bytes of a negative count. A record takes 14 bytes, so a
    // list of three is 4 + 3 * 14 = 46 bytes.
    AppendInt(bytes, count);
    for (int32_t i = 0; i < count; ++i) {
        AppendInt(bytes, 100 + i);
        AppendBool(bytes, true);
        // The flag alternates and the numbers differ from record to record, so the records are not
        // all the same bytes.
        AppendBool(bytes, i % 2 == 0);
        AppendDouble(bytes, 0.5 * i);
    }
    return bytes;
}

// A block of section 210: j records of {int32, int32, int32, float64, bool}, then a bool.
void AppendDskBlock(Bytes& bytes, int32_t records) {
    // A block takes 4 + 21 * records + 1 bytes. An empty block is therefore 5 bytes, which is what
    // the offsets used for damaging section 210 rest on.
    AppendInt(bytes, records);
    for (int32_t i = 0; i < records; ++i) {
        AppendInt(bytes, i);
        AppendInt(bytes, 2 * i);
        AppendInt(bytes, 3 * i);
        AppendDouble(bytes, 1.25 * i);
        AppendBool(bytes, true);
    }
    AppendBool(bytes, false);
}

// Section 210 of a version-9 file: two blocks, then a count and that many blocks.
Bytes OldDskStore(int32_t first, int32_t second, const std::vector<int32_t>& more) {
    Bytes bytes;
    AppendDskBlock(bytes, first);
    AppendDskBlock(bytes, second);
    // This counts blocks, not records. OldDskStore(2, 0, {1, 0, 3}) gives blocks of 47 and 5
    // bytes, this count, then blocks of 26, 5 and 68 bytes, 155 in all.
    AppendInt(bytes, static_cast<int32_t>(more.size()));
    for (int32_t records : more) {
        AppendDskBlock(bytes, records);
    }
    return bytes;
}

// Gives each test its own application data, a default calendar with known values and a fixed set
// of installed fonts. The calendar and the font query are reached through global functions, so
// both are put back afterwards; otherwise one test's week would reach the next.
class DocumentSections : public hmp::test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // Saved before anything below can change it, and restored in TearDown.
        savedWeek_ = GetApplicationDefaultCalendar().GetData();
        GetApplicationDefaultCalendar().GetData() = CQPDefaultCalendarProp{};
        application_ = std::make_unique<CQPApplicationData>();
        SetApplicationData(application_.get());
        // Replaces the lookup of installed fonts so that results do not depend on the machine. The
        // set compares exactly, so u"gantt sans" does not count as installed although u"Gantt
        // Sans" does.
        SetFontInstalledQuery([](const std::u16string& face) {
            static const std::set<std::u16string> installed = {
                u"Arial", u"Gantt Sans", u"List Serif", u"Sheet Mono", u"Print Face"};
            return installed.count(face) != 0;
        });
    }
    void TearDown() override {
        SetFontInstalledQuery(nullptr);
        // The global pointer is cleared before the object goes, so GetApplicationData never points
        // at a destroyed one.
        SetApplicationData(nullptr);
        application_.reset();
        GetApplicationDefaultCalendar().GetData() = savedWeek_;
        SettingsTest::TearDown();
    }

    // Passing null leaves the document without a fonts hook. A fake is used through its pointer on
    // later loads, so it must outlive the document; the tests declare it first for that reason.
    std::unique_ptr<CQPDocument> NewDocument(FakeFonts* fonts) {
        auto document = std::make_unique<CQPDocument>();
        EXPECT_TRUE(document->InitDocument());
        document->GetDocumentProperty()->SetFonts(fonts);
        return document;
    }

    // Fonts, a week starting on Monday with three intervals and Saturday working, costs in EUR
    // after the number with two digits, and a small project.
    std::unique_ptr<CQPDocument> PopulatedDocument(FakeFonts* fonts) {
        // Four different faces and sizes, all of them installed, so that two fonts swapped on the
        // way would show.
        fonts->fonts = {
            {{u"Gantt Sans", 11}, {u"List Serif", 9}, {u"Sheet Mono", 14}, {u"Print Face", 10}}};
        application_->SetWeekStartOn(1);
        CQPDefaultCalendarProp& week = GetApplicationDefaultCalendar().GetData();
        // Times are fractions of a day: 0.25 is 6:00, 0.40625 is 9:45 and 0.5625 is 13:30. All six
        // values are exact in binary, so they survive storing and printing unchanged.
        week.intervals = {{0.25, 0.375}, {0.40625, 0.5}, {0.5625, 0.75}};
        // Index 0 is Sunday, so 6 is Saturday, and the days print as 0111111 instead of 0111110.
        week.working[6] = true;
        std::unique_ptr<CQPDocument> document = NewDocument(fonts);
        CQLFormatManager* formats = document->GetFormatManager();
        formats->SetCurrencySymbol(u"EUR");
        formats->SetCurrencyPosition(1);
        formats->SetCurrencyDigits(2);
        document->GetKernel()->BeginTransaction();
        IQPProject* project = ProjectsOf(*document)->AddProject();
        project->GetRootTask()->AddChildTask(-1)->SetName(u"Survey");
        document->GetKernel()->EndTransaction();
        return document;
    }

    // Another week, so a load that applies nothing is told apart from one that applies.
    void OtherWeek() {
        // The start day 4 and the default calendar differ from the weeks the tests store in their
        // files. The change goes through the application, so listeners already registered may hear
        // it.
        application_->SetWeekStartOn(4);
        GetApplicationDefaultCalendar().GetData() = CQPDefaultCalendarProp{};
    }

    std::unique_ptr<CQPApplicationData> application_;

private:
    CQPDefaultCalendarProp savedWeek_;
};

TEST_F(DocumentSections, ANewDocumentWritesItsSectionsInAscendingOrder) {
    // The preferences are set before the document is made because it copies them when it is
    // initialised. The values are unusual ones, so a built-in default cannot pass for a copied
    // preference.
    application_->SetHoursPerDay(7);
    application_->SetHoursPerWeek(35);
    application_->SetDaysPerMonth(21);
    application_->GetFormatManager().SetCurrencySymbol(u"CHF");
    application_->GetFormatManager().SetCurrencyPosition(2);
    application_->GetFormatManager().SetCurrencyDigits(3);
    // The clock is read on both sides of the creation. If midnight falls between the two, either
    // date is accepted.
    std::time_t before = std::time(nullptr);
    std::unique_ptr<CQPDocument> document = NewDocument(nullptr);
    std::time_t after = std::time(nullptr);
    // Later preference changes leave the open document alone.
    application_->SetHoursPerDay(6);
    application_->GetFormatManager().SetCurrencySymbol(u"GBP");

    Properties* properties = PropertiesOf(*document);
    EXPECT_EQ(properties->GetProperty(0x102)->GetAsDouble(), 7.0);
    EXPECT_EQ(properties->GetProperty(0x103)->GetAsDouble(), 35.0);
    EXPECT_EQ(properties->GetProperty(0x104)->GetAsDouble(), 21.0);
    EXPECT_EQ(properties->GetProperty(0x111)->GetAsDouble(), 0.0);
    // Today in UTC at midnight (either side of a midnight passing during the test).
    std::set<double> today;
    for (std::time_t moment : {before, after}) {
        std::tm utc{};
        gmtime_r(&moment, &utc);
        CZRDateTime date;
        // The C calendar counts years from 1900 and months from 0, hence the two additions.
        date.year = utc.tm_year + 1900;
        date.month = utc.tm_mon + 1;
        date.day = utc.tm_mday;
        today.insert(date.ToOleDate());
    }
    EXPECT_EQ(today.count(properties->GetProperty(0x116)->GetAsDouble()), 1u);
    EXPECT_EQ(DescribeFormats(*document), "CHF at 2 digits 3");
    EXPECT_EQ(document->GetPrintingProperties()->landscape, 1);
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->IsModified());

    const Bytes saved = SaveBytes(*document);
    ASSERT_GE(saved.size(), 8u);
    // The header is the file id followed by version 11, each as four bytes with the lowest first,
    // which is why 0x52504D48 appears as 48 4D 50 52.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8),
              (Bytes{0x48, 0x4D, 0x50, 0x52, 0x0B, 0x00, 0x00, 0x00}));
    const Layout layout = LayoutOf(*document);
    // Joining the separately stored sections must give the same file. That fixes their order and
    // rules out extra bytes before, between or after them.
    EXPECT_EQ(saved, ComposeFile(kHMPR, 11, layout));
    // The legacy sections and the old time scales are ids only.
    for (int32_t id : {90, 180, 210}) {
        EXPECT_TRUE(SectionOf(layout, id).empty()) << id;
    }
    // The network diagram's view data has id 510 and takes no part in the file.
    EXPECT_EQ(document->GetSerializationManager()->FindItem(510), nullptr);
}

TEST_F(DocumentSections, APopulatedDocumentRoundTripsWholeAndSectionBySection) {
    FakeFonts sourceFonts;
    std::unique_ptr<CQPDocument> source = PopulatedDocument(&sourceFonts);
    const std::string week = DescribeWeek();
    ASSERT_EQ(week, "start 1 | 0.250000-0.375000 0.406250-0.500000 0.562500-0.750000 | 0111111");
    const Bytes saved = SaveBytes(*source);
    // The same comparison as for a new document, now with data in the sections.
    EXPECT_EQ(saved, ComposeFile(kHMPR, 11, LayoutOf(*source)));

    // The source's week is still the application's at this point. Without this change the check of
    // the week below would pass even if the load applied nothing.
    OtherWeek();
    FakeFonts freshFonts;
    std::unique_ptr<CQPDocument> fresh = NewDocument(&freshFonts);
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    EXPECT_EQ(DescribeFonts(freshFonts), DescribeFonts(sourceFonts));
    EXPECT_EQ(DescribeWeek(), week);
    EXPECT_EQ(DescribeFormats(*fresh), "EUR at 1 digits 2");
    EXPECT_EQ(TaskNames(*fresh), std::vector<std::string>{"Survey"});
    // Section 120 stores the application's week, so equal bytes here also depend on that week
    // having been applied by the load.
    EXPECT_EQ(SaveBytes(*fresh), saved);

    // Each section alone: stored, read into a new document, stored again.
    const Layout layout = LayoutOf(*source);
    OtherWeek();
    FakeFonts aloneFonts;
    std::unique_ptr<CQPDocument> alone = NewDocument(&aloneFonts);
    // Sections read the version of the file last opened; make it a current one.
    ASSERT_TRUE(LoadBytes(*alone, SaveBytes(*NewDocument(nullptr))));
    // The load just above applied a week too, so the starting point is set once more before the
    // sections are read one at a time.
    OtherWeek();
    // As in a whole load, the row data is made inside a transaction, which the undo manager
    // then owns.
    alone->GetKernel()->BeginTransaction();
    for (const auto& [id, bytes] : layout) {
        SCOPED_TRACE(id);
        IZRSerializationItem* section = alone->GetSerializationManager()->FindItem(id);
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(hmp::test::LoadSection(*section, bytes));
        // Compared at once, before the next section is read, so a mismatch is reported against the
        // section that caused it.
        EXPECT_EQ(SectionBytes(*section), bytes);
    }
    alone->GetKernel()->EndTransaction();
    EXPECT_EQ(DescribeWeek(), week);
    EXPECT_EQ(DescribeFormats(*alone), "EUR at 1 digits 2");
}

// Without a hook of its own, section 120 keeps the document's view fonts.
TEST_F(DocumentSections, TheViewFontsTravelWithTheDocument) {
    // Prints face, first size and second size for the Gantt, project, resource and default font,
    // in that order. Both sizes are shown because they are built by separate calls and could drift
    // apart.
    const auto describe = [](CQPDocument& document) {
        CQPFontDataManager* fonts = document.GetFontDataManager();
        std::string text;
        // A braced list in a range loop needs one common element type, which is why the last
        // pointer is cast to the type of the others.
        for (const CZRFontDataSrc* source :
             {fonts->GetGanttFont(), fonts->GetProjectFont(), fonts->GetResourceFont(),
              static_cast<const CZRFontDataSrc*>(&fonts->GetDefaultFont())}) {
            text += hmp::platform::ToUtf8(source->GetFaceName()) + " " +
                    std::to_string(static_cast<int>(source->GetSize(false))) + " " +
                    std::to_string(static_cast<int>(source->GetSize(true))) + "; ";
        }
        return text;
    };
    auto source = std::make_unique<CQPDocument>();
    ASSERT_TRUE(source->InitDocument());
    CQPFontDataManager* fonts = source->GetFontDataManager();
    source->GetKernel()->BeginTransaction();
    // The Gantt, project and resource fonts are edited inside a transaction, and each edited one
    // is then handed to AdoptFonts. The default font is changed directly, after the transaction
    // has ended.
    CQPFontDataManagerProp* edit = fonts->EditFonts();
    ASSERT_NE(edit, nullptr);
    edit->gantt.SetFaceName(u"Gantt Sans");
    edit->gantt.BuildFontsForSize(12);
    edit->gantt.BuildSecondFontsForSize(12);
    // Stored with a face the font query does not know, while the project font is left alone. After
    // the load the two should therefore differ only in size: Arial 14 against Arial 8.
    edit->resource.SetFaceName(u"Not Installed");
    edit->resource.BuildFontsForSize(14);
    edit->resource.BuildSecondFontsForSize(14);
    fonts->AdoptFonts(edit->gantt);
    fonts->AdoptFonts(edit->resource);
    source->GetKernel()->EndTransaction();
    fonts->GetDefaultFont().SetFaceName(u"Print Face");
    fonts->GetDefaultFont().BuildFontsForSize(10);
    fonts->GetDefaultFont().BuildSecondFontsForSize(10);

    auto fresh = std::make_unique<CQPDocument>();
    ASSERT_TRUE(fresh->InitDocument());
    ASSERT_TRUE(LoadBytes(*fresh, SaveBytes(*source)));
    // A face that is not installed keeps the face the view had; the size comes through.
    EXPECT_EQ(describe(*fresh), "Gantt Sans 12 12; Arial 8 8; Arial 14 14; Print Face 10 10; ");
    // A file from before the fonts were stored resets them.
    ASSERT_TRUE(LoadBytes(
        *fresh,
        ComposeFile(kHMPR, 9,
                    {{30, OldEmptyKernel()},
                     {120, OldWeekSection(2, {{0.375, 0.625}},
                                          {false, true, true, true, true, false, true})}})));
    // All four are back to Arial 8, including the three that the previous load had changed, so the
    // reset is complete and does not skip the default font.
    EXPECT_EQ(describe(*fresh), "Arial 8 8; Arial 8 8; Arial 8 8; Arial 8 8; ");
}

TEST(KernelClassIDDecoder, MapsTheOldNumbersOfVersionNineAndBelowOnly) {
    const CQPKernelClassIDDecoder decoder;
    // Stored id -> today's id; every id not listed gives -1.
    const std::vector<std::pair<ql_ClassID, ql_ClassID>> table = {
        {0, 0},       {2, 0x1010},  {4, 0x1012},  {5, 0x1013},  {6, 0x1005},  {7, 0x1006},
        {8, 0x1003},  {9, 0x1014},  {10, 0x1011}, {11, 0x1004}, {12, 0x1001}, {13, 0x1002},
        {14, 0x1015}, {15, 0x1018}, {17, 0x1007}, {18, 0x1008}, {19, 0x1009}, {20, 0x1016},
        {21, 0x1017}, {22, 0x1025}, {23, 0x1021}};
    // The range goes past both ends of the table and through its gaps at 1, 3 and 16, so an id
    // that is wrongly accepted shows as well as one that is mapped wrongly.
    for (ql_ClassID stored = -3; stored <= 30; ++stored) {
        ql_ClassID expected = -1;
        for (const auto& [old, current] : table) {
            if (old == stored) {
                expected = current;
            }
        }
        // For example, stored 6 becomes 0x1005 under version 9 and under version 1, but stays 6
        // under versions 10 and 11.
        EXPECT_EQ(decoder.DecodeClassID(stored, 9), expected) << stored;
        EXPECT_EQ(decoder.DecodeClassID(stored, 1), expected) << stored;
        // From version 10 on the id passes through untouched, even a negative or unknown one.
        // Refusing it is left to whoever uses the result.
        EXPECT_EQ(decoder.DecodeClassID(stored, 10), stored) << stored;
        EXPECT_EQ(decoder.DecodeClassID(stored, 11), stored) << stored;
    }
    // 0x1005 is a valid id today but no number of an old file, so under version 9 it gives -1 like
    // any unknown one.
    for (ql_ClassID stored : {1, 3, 16, -1, 24, 0x1005, std::numeric_limits<ql_ClassID>::min()}) {
        EXPECT_EQ(decoder.DecodeClassID(stored, 9), -1) << stored;
    }
}

// A kernel section of a version-9 file holding one task (the old task record) under the class
// id given.
Bytes KernelWithOneTask(ql_ClassID classId) {
    // The version comes first in the section, which lets a test overwrite it later without knowing
    // the rest of the layout.
    const int32_t version = 9;
    Bytes bytes;
    AppendInt(bytes, version);
    AppendInt(bytes, 1);
    // Taken from the caller, so the same record can be offered under different class ids.
    AppendInt(bytes, classId);
    AppendInt(bytes, 7);   // saved object id
    AppendInt(bytes, -1);  // no tree item
    AppendBool(bytes, false);
    AppendBool(bytes, false);
    // Ten doubles in a row. The values do not matter here, but the number does: one more or fewer
    // would shift the name and everything after it.
    for (int32_t i = 0; i < 10; ++i) {
        AppendDouble(bytes, 0.0);  // costs, dates and durations
    }
    AppendString(bytes, u"Legacy");
    AppendString(bytes, u"");
    AppendInt(bytes, 0);
    AppendInt(bytes, 0);
    AppendInt(bytes, 2);
    AppendInt(bytes, 30);  // undo limit
    return bytes;
}

TEST_F(DocumentSections, TheKernelOfAVersionNineFileIsReadWithTheOldClassIds) {
    std::unique_ptr<CQPDocument> document = NewDocument(nullptr);
    // The file holds only section 30. Under version 9 the stored 6 is decoded to 0x1005, a task.
    ASSERT_TRUE(LoadBytes(*document, ComposeFile(kHMPR, 9, {{30, KernelWithOneTask(6)}})));
    EXPECT_EQ(TaskNames(*document), std::vector<std::string>{"Legacy"});

    // In a current kernel 6 is no class at all: the load fails and keeps nothing.
    Bytes versionEleven = KernelWithOneTask(6);
    const int32_t eleven = 11;
    // The version is kept twice, in the file header and at the start of the kernel section. Here
    // the section's copy is raised to 11, and ComposeFile writes the same number into the header.
    std::memcpy(versionEleven.data(), &eleven, 4);
    std::unique_ptr<CQPDocument> other = NewDocument(nullptr);
    const Bytes before = SaveBytes(*other);
    EXPECT_FALSE(LoadBytes(*other, ComposeFile(kHMPR, 11, {{30, versionEleven}})));
    EXPECT_TRUE(TaskNames(*other).empty());
    // Besides the missing task, the whole document must save to the same bytes as before the
    // failed load.
    EXPECT_EQ(SaveBytes(*other), before);
}

TEST_F(DocumentSections, ADeletedTaskKeptForUndoIsNotWritten) {
    std::unique_ptr<CQPDocument> document = NewDocument(nullptr);
    document->GetKernel()->BeginTransaction();
    IQPTask* root = ProjectsOf(*document)->AddProject()->GetRootTask();
    root->AddChildTask(-1)->SetName(u"Kept");
    root->AddChildTask(-1)->SetName(u"Gone");
    document->GetKernel()->EndTransaction();
    document->GetKernel()->BeginTransaction();
    // Child indexes count from 0, so this removes "Gone". It has its own transaction so that the
    // later undo brings back this one task and nothing else.
    root->DeleteChildTask(1);
    document->GetKernel()->EndTransaction();
    ASSERT_EQ(TaskNames(*document), std::vector<std::string>{"Kept"});

    const Bytes saved = SaveBytes(*document);
    Bytes gone;
    AppendString(gone, u"Gone");
    // The search starts four bytes in, past the length prefix, so the characters alone are looked
    // for and would be found whatever stands before them.
    EXPECT_EQ(std::search(saved.begin(), saved.end(), gone.begin() + 4, gone.end()), saved.end());
    std::unique_ptr<CQPDocument> fresh = NewDocument(nullptr);
    ASSERT_TRUE(LoadBytes(*fresh, saved));
    EXPECT_EQ(TaskNames(*fresh), std::vector<std::string>{"Kept"});
    // The task was still there to come back.
    ASSERT_TRUE(document->DoUndo());
    // The save must not have dropped the deleted task from the undo history. It comes back in its
    // old place, after "Kept".
    EXPECT_EQ(TaskNames(*document), (std::vector<std::string>{"Kept", "Gone"}));
}

// --- Section 120 ------------------------------------------------------------------------------

TEST_F(DocumentSections, AVersionTenFileResetsTheFontsAndStillAppliesItsWeek) {
    FakeFonts fonts;
    // Two of the fonts are moved away from Arial 8 first, so that the reset has something to
    // change.
    fonts.fonts[0] = {u"Gantt Sans", 12};
    fonts.fonts[3] = {u"Print Face", 20};
    std::unique_ptr<CQPDocument> document = NewDocument(&fonts);
    // The kernel of the document itself, stored in today's form. Only section 120 is written the
    // older way here, without fonts.
    const Bytes kernel = SectionBytes(*document->GetKernelSection());
    const Bytes file =
        ComposeFile(kHMPR, 10,
                    {{30, kernel},
                     {120, OldWeekSection(3, {{0.3, 0.45}, {0.5, 0.7}},
                                          {true, true, true, true, true, true, false})}});
    ASSERT_TRUE(LoadBytes(*document, file));
    // Exactly one reset, although the file holds no fonts at all. The week that follows in the
    // same section is still read and applied.
    EXPECT_EQ(fonts.resets, 1);
    EXPECT_EQ(DescribeFonts(fonts), "Arial 8; Arial 8; Arial 8; Arial 8; ");
    EXPECT_EQ(DescribeWeek(), "start 3 | 0.300000-0.450000 0.500000-0.700000 | 1111110");
}

TEST_F(DocumentSections, AFaceThatIsNotInstalledKeepsTheFaceAndTakesTheSize) {
    FakeFonts fonts;
    // Starts from Sheet Mono instead of Arial, so a kept face can be told apart from a reset one.
    fonts.fonts = {
        {{u"Sheet Mono", 9}, {u"Sheet Mono", 9}, {u"Sheet Mono", 9}, {u"Sheet Mono", 9}}};
    std::unique_ptr<CQPDocument> document = NewDocument(&fonts);
    const Bytes file = ComposeFile(
        kHMPR, 11,
        {{120,
          WeekSection(
              2, {{{u"Not Installed", 12}, {u"", 13}, {u"Gantt Sans", 15}, {u"gantt sans", 16}}},
              {{0.25, 0.5}})}});
    ASSERT_TRUE(LoadBytes(*document, file));
    // Four cases in one: an unknown face and an empty one keep Sheet Mono, an exact match is taken
    // over, and a match that differs only in case counts as not installed. The size changes in all
    // four.
    EXPECT_EQ(DescribeFonts(fonts), "Sheet Mono 12; Sheet Mono 13; Gantt Sans 15; Sheet Mono 16; ");
    EXPECT_EQ(fonts.resets, 0);
}

TEST_F(DocumentSections, AWeekStartReadInOneDocumentReachesEveryViewOnce) {
    FakeFonts fonts;
    std::unique_ptr<CQPDocument> opening = NewDocument(&fonts);
    std::unique_ptr<CQPDocument> other = NewDocument(nullptr);
    // Both listeners are registered with the application and not with a document, so the load in
    // one document is expected to reach the view standing for the other.
    WeekListener otherView;
    WeekListener openingView;
    application_->AddListener(&otherView);
    application_->AddListener(&openingView);
    ASSERT_TRUE(LoadBytes(
        *opening,
        ComposeFile(kHMPR, 11, {{120, WeekSection(5, fonts.fonts, {{0.25, 0.5}, {0.5, 0.75}})}})));
    // A vector with a single 5 checks the number of notices as well as the value; a second notice
    // for the same load would add an entry.
    EXPECT_EQ(otherView.days, std::vector<int32_t>{5});
    EXPECT_EQ(openingView.days, std::vector<int32_t>{5});
    EXPECT_EQ(application_->GetWeekStartOn(), 5);
    // The listeners are locals while the application lives until TearDown, so they are taken off
    // before they go out of scope.
    application_->RemoveListener(&otherView);
    application_->RemoveListener(&openingView);
}

TEST_F(DocumentSections, AnUnsoundWeekChangesNoApplicationSetting) {
    // Every ordered comparison with NaN is false, so a check that only looks for an end at or
    // before the start would let NaN through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int32_t weekStart;
        std::vector<SQPWorkingInterval> intervals;
    };
    // Each case breaks one rule: the week start lies in 0 to 6, an interval ends after it starts,
    // stays within the day and overlaps no other. In "overlapping" the first and third collide,
    // since 0.4 lies before 0.5, so comparing neighbours alone would miss it.
    const std::vector<Case> cases = {
        {"week start 7", 7, {{0.25, 0.5}}},
        {"week start -1", -1, {{0.25, 0.5}}},
        {"end before start", 1, {{0.5, 0.4}}},
        {"empty interval", 1, {{0.5, 0.5}}},
        {"before the day", 1, {{-0.1, 0.2}}},
        {"after the day", 1, {{0.8, 1.5}}},
        {"overlapping", 1, {{0.1, 0.5}, {0.6, 0.7}, {0.4, 0.55}}},
        {"not a number", 1, {{nan, 0.5}}},
        {"infinite", 1, {{0.2, std::numeric_limits<double>::infinity()}}},
    };
    FakeFonts fonts;
    std::unique_ptr<CQPDocument> document = NewDocument(&fonts);
    WeekListener view;
    application_->AddListener(&view);
    OtherWeek();
    const std::string week = DescribeWeek();
    // Drops any notice caused by OtherWeek, so what arrives from here on comes from the loads.
    view.days.clear();
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        const Bytes file = ComposeFile(
            kHMPR, 11,
            {{120, WeekSection(bad.weekStart,
                               {{{u"Gantt Sans", 10}, {u"Arial", 8}, {u"Arial", 8}, {u"Arial", 8}}},
                               bad.intervals)}});
        // The document itself opens, fonts and all.
        fonts.fonts[0] = {u"Arial", 8};
        // An unsound week does not make the load fail. It is passed over as a whole, while a
        // section that cannot be read to its end does fail, as the damage tests show.
        EXPECT_TRUE(LoadBytes(*document, file));
        EXPECT_EQ(fonts.fonts[0].first, u"Gantt Sans");
        EXPECT_EQ(DescribeWeek(), week);
        EXPECT_TRUE(view.days.empty());
    }
    // Unsorted intervals that do not overlap, touching ones included, are taken as stored.
    ASSERT_TRUE(LoadBytes(
        *document, ComposeFile(kHMPR, 11,
                               {{120, WeekSection(6, fonts.fonts,
                                                  {{0.5, 0.75}, {0.25, 0.5}, {0.0, 0.125}})}})));
    // The order of the file is kept: the interval starting at 0.5 still comes first, and 0.5 as
    // both an end and a start is no overlap.
    EXPECT_EQ(DescribeWeek(),
              "start 6 | 0.500000-0.750000 0.250000-0.500000 0.000000-0.125000 | 0111110");
    application_->RemoveListener(&view);
}

// --- Sections 180 and 210 ---------------------------------------------------------------------

TEST_F(DocumentSections, VersionNineLegacySectionsAreSteppedOverExactly) {
    std::unique_ptr<CQPDocument> document = NewDocument(nullptr);
    // The legacy sections come before the week, so a step of a wrong size would misread it.
    const std::vector<std::pair<int32_t, Bytes>> cases[] = {
        {{30, OldEmptyKernel()},
         {180, OldGanttList(3)},
         {210, OldDskStore(2, 0, {1, 0, 3})},
         {120, OldWeekSection(2, {{0.375, 0.625}}, {false, true, true, true, true, false, true})}},
        {{30, OldEmptyKernel()},
         {210, OldDskStore(0, 4, {})},
         {180, OldGanttList(0)},
         {120, OldWeekSection(2, {{0.375, 0.625}}, {false, true, true, true, true, false, true})}},
    };
    for (const auto& sections : cases) {
        // Both files store the same week, so without this the second pass could succeed on what
        // the first one left behind.
        OtherWeek();
        ASSERT_TRUE(LoadBytes(*document, ComposeFile(kHMPR, 9, sections)));
        // The week sits behind both legacy sections. Reading one byte too many or too few in
        // either would shift it and give other numbers here.
        EXPECT_EQ(DescribeWeek(), "start 2 | 0.375000-0.625000 | 0111101");
    }
    // Saved again, the legacy sections are empty.
    const Layout layout = LayoutOf(*document);
    EXPECT_EQ(SaveBytes(*document), ComposeFile(kHMPR, 11, layout));
}

// --- Damaged sections -------------------------------------------------------------------------

// Cutting the file at every length is the slow part: each shard takes every fourth length.
constexpr int kDamageShards = 4;

// The parameter is the shard number, which the test uses as the offset of its first cut. The
// fixture's setup comes from DocumentSections.
class DocumentSectionsDamage : public DocumentSections,
                               public ::testing::WithParamInterface<int> {};

TEST_P(DocumentSectionsDamage, DamagedSectionsFailAndChangeNothing) {
    FakeFonts sourceFonts;
    std::unique_ptr<CQPDocument> source = PopulatedDocument(&sourceFonts);
    const Layout good = LayoutOf(*source);
    const Bytes goodFile = ComposeFile(kHMPR, 11, good);
    // The order matters below: the version-9 case with a cut week picks these entries by index to
    // move section 120 to the end.
    const Layout oldGood = {
        {30, OldEmptyKernel()},
        {120, OldWeekSection(2, {{0.375, 0.625}}, {false, true, true, true, true, false, true})},
        {180, OldGanttList(2)},
        {210, OldDskStore(1, 1, {2})}};

    struct Case {
        std::string name;
        Bytes file;
    };
    std::vector<Case> cases;
    // The first cut, at 12 bytes, keeps the 8-byte header and the first section's 4-byte id. Shard
    // 1 then takes 13, 17, 21 and so on, and the four shards together cover each length up to one
    // byte short of the whole file.
    for (size_t size = 12 + static_cast<size_t>(GetParam()); size < goodFile.size();
         size += kDamageShards) {
        cases.push_back({"cut at " + std::to_string(size),
                         Bytes(goodFile.begin(), goodFile.begin() + static_cast<long>(size))});
    }
    // Changes to section 120 of the current file; offsets into the section.
    const auto week = [&](const std::string& name, size_t offset, int32_t value) {
        // Works on a copy, so each case holds exactly one change to an otherwise good file.
        Layout layout = good;
        Bytes& section = SectionIn(layout, 120);
        std::memcpy(&section[offset], &value, 4);
        cases.push_back({name, ComposeFile(kHMPR, 11, layout)});
    };
    // Offset 4 is just past the week start, where the byte count of the first face stands.
    week("face byte count negative", 4, -2);
    week("face byte count huge", 4, 0x7FFFFFFF);
    week("face byte count past the end", 4, 4000);
    // Counted from the end, because the faces ahead of it vary in length: 7 day flags of one byte,
    // three intervals of 16 bytes and the 4 bytes of the count itself.
    const size_t intervalCount = SectionOf(good, 120).size() - 7 - 3 * 16 - 4;
    week("interval count negative", intervalCount, -1);
    week("interval count huge", intervalCount, 0x7FFFFFFF);
    // The section holds three intervals. A fourth needs 16 bytes, so it would have to swallow the
    // 7 day flags and 9 bytes of whatever follows.
    week("interval count one more", intervalCount, 4);
    {
        // A repeated section must fail the load even though both copies are sound. By the time the
        // second one is met, the first has already been read, so its effects must not stay.
        Layout twice = good;
        twice.emplace_back(120, SectionIn(twice, 120));
        cases.push_back({"section 120 twice", ComposeFile(kHMPR, 11, twice)});
    }
    {
        Layout twice = good;
        twice.emplace_back(60, SectionIn(twice, 60));
        twice.emplace_back(120, SectionIn(twice, 120));
        cases.push_back({"sections 60 and 120 twice", ComposeFile(kHMPR, 11, twice)});
    }
    // The legacy sections of a version-9 file.
    const auto old = [&](const std::string& name, int32_t id, Bytes bytes) {
        // Here too a fresh copy of the good layout is used, with one section replaced as a whole.
        Layout layout = oldGood;
        SectionIn(layout, id) = std::move(bytes);
        cases.push_back({name, ComposeFile(kHMPR, 9, layout)});
    };
    old("180 count negative", 180, OldGanttList(-1));
    Bytes hugeList = OldGanttList(1);
    // The count is the first field, lowest byte first, so these four bytes read as 0x7FFFFFFF.
    hugeList[0] = 0xFF, hugeList[1] = 0xFF, hugeList[2] = 0xFF, hugeList[3] = 0x7F;
    old("180 count huge", 180, hugeList);
    Bytes cutList = OldGanttList(2);
    // Leaves 5 of the 8 bytes of the last number, so a reader that runs on would take the rest
    // from the section id that follows.
    cutList.resize(cutList.size() - 3);
    old("180 record cut", 180, cutList);
    old("210 first block negative", 210, OldDskStore(-1, 0, {}));
    Bytes hugeBlock = OldDskStore(0, 0, {});
    // The empty first block takes 5 bytes, a count and a bool, so the second block's count lies at
    // 5 to 8.
    hugeBlock[5] = 0xFF, hugeBlock[6] = 0xFF, hugeBlock[7] = 0xFF, hugeBlock[8] = 0x7F;
    old("210 second block huge", 210, hugeBlock);
    Bytes hugeBlocks = OldDskStore(0, 0, {});
    // Two empty blocks take 10 bytes, so the number of further blocks lies at 10 to 13.
    hugeBlocks[10] = 0xFF, hugeBlocks[11] = 0xFF, hugeBlocks[12] = 0xFF, hugeBlocks[13] = 0x7F;
    old("210 block count huge", 210, hugeBlocks);
    Bytes cutStore = OldDskStore(1, 1, {2});
    // Section 210 is the last one in this layout, so the missing byte is also missing at the end
    // of the file.
    cutStore.pop_back();
    old("210 last bool missing", 210, cutStore);
    {
        // Last in the file, so nothing after it can be misread in its place.
        Layout cutWeek = {oldGood[0], oldGood[2], oldGood[3], oldGood[1]};
        cutWeek.back().second.pop_back();
        cases.push_back({"120 of version 9 cut", ComposeFile(kHMPR, 9, cutWeek)});
    }

    // One open document takes every bad file in turn: damage would add up.
    FakeFonts fonts;
    // Font, currency and week are all moved away from their defaults, so a failed load that fell
    // back to defaults would show as well.
    fonts.fonts[1] = {u"List Serif", 11};
    std::unique_ptr<CQPDocument> open = NewDocument(&fonts);
    open->GetFormatManager()->SetCurrencySymbol(u"NOK");
    OtherWeek();
    WeekListener view;
    // Registered after OtherWeek, so the list of days starts out empty and must stay so.
    application_->AddListener(&view);
    const Bytes before = SaveBytes(*open);
    const std::string weekBefore = DescribeWeek();
    const std::string fontsBefore = DescribeFonts(fonts);
    const std::string formatsBefore = DescribeFormats(*open);
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        EXPECT_FALSE(LoadBytes(*open, bad.file));
        EXPECT_EQ(DescribeWeek(), weekBefore);
        EXPECT_EQ(DescribeFonts(fonts), fontsBefore);
        // Comparing descriptions would miss fonts that were changed and then put back. The
        // counters also forbid that, so a failing load may not touch the fonts even for a moment.
        EXPECT_EQ(fonts.sets + fonts.resets, 0);
        EXPECT_EQ(DescribeFormats(*open), formatsBefore);
        EXPECT_TRUE(view.days.empty());
    }
    // One comparison after all the cases is enough, since anything a failed load left behind would
    // still be there.
    EXPECT_EQ(SaveBytes(*open), before);
    // The good files still load afterwards.
    EXPECT_TRUE(LoadBytes(*open, goodFile));
    EXPECT_TRUE(LoadBytes(*open, ComposeFile(kHMPR, 9, oldGood)));
    application_->RemoveListener(&view);
}

// The end of Range is exclusive, so the shards are 0 to 3. The cases that damage counts and
// records do not depend on the shard and run in each of them.
INSTANTIATE_TEST_SUITE_P(Shards, DocumentSectionsDamage, ::testing::Range(0, kDamageShards));

}  // namespace

namespace {

TEST(DocumentPageSetup, ANewDocumentPrintsTheViewTitleAndPageNumbersInLandscape) {
    std::unique_ptr<CQPDocument> document = hmp::test::NewDocument();
    const CQPPrintingProperties* setup = document->GetPrintingProperties();
    EXPECT_EQ(setup->landscape, 1);
    EXPECT_EQ(setup->GetHeaderCenter(), u"&v");
    // The blank at the end belongs to the default text, so the comparison includes it.
    EXPECT_EQ(setup->GetFooterCenter(), u"Page &p of &r ");
    EXPECT_TRUE(setup->GetHeaderLeft().empty());
    EXPECT_TRUE(setup->GetFooterRight().empty());
    EXPECT_EQ(setup->left_margin, 100.0);
    // The framework's own view of it is the same object.
    EXPECT_EQ(static_cast<IZRDocument*>(document.get())->GetPrintingProperties(), setup);
}

TEST(DocumentPageSetup, TravelsWithTheDocumentAndAFailedLoadLeavesIt) {
    std::unique_ptr<CQPDocument> source = hmp::test::NewDocument();
    CQPPrintingProperties* setup = source->GetPrintingProperties();
    // The values are chosen to differ from those of a new document, where pages_wide is 1 and the
    // left footer is empty.
    setup->scaling_mode = 1;
    setup->pages_wide = 3;
    setup->SetFooterLeft(u"&n");
    setup->SetBorderMode(CQPPrintingProperties::kBorderOuterPages);
    const hmp::test::Bytes saved = hmp::test::SaveBytes(*source);

    std::unique_ptr<CQPDocument> target = hmp::test::NewDocument();
    ASSERT_TRUE(hmp::test::LoadBytes(*target, saved));
    const CQPPrintingProperties* loaded = target->GetPrintingProperties();
    EXPECT_EQ(loaded->pages_wide, 3);
    EXPECT_EQ(loaded->GetFooterLeft(), u"&n");
    EXPECT_EQ(loaded->GetBorderMode(), CQPPrintingProperties::kBorderOuterPages);
    // Covers the settings not checked one by one above, since any difference in them would change
    // the saved bytes.
    EXPECT_EQ(hmp::test::SaveBytes(*target), saved);

    // A file cut short after the page setup: the document keeps its own.
    std::unique_ptr<CQPDocument> other = hmp::test::NewDocument();
    // Only the last three bytes are missing, so the page setup has been read in full by the time
    // the load fails, and it must still not reach the document.
    const hmp::test::Bytes cut(saved.begin(), saved.end() - 3);
    EXPECT_FALSE(hmp::test::LoadBytes(*other, cut));
    EXPECT_EQ(other->GetPrintingProperties()->pages_wide, 1);
    EXPECT_TRUE(other->GetPrintingProperties()->GetFooterLeft().empty());
}

}  // namespace
