/*
 * Runs CNewXmlArch on files in a temporary folder, both reading project XML and writing it. The
 * reading tests go through ParseRun, which opens a file, gives the archive a tag table tied to a
 * RecordingSerializer and parses; the callbacks become a list of strings that the tests compare
 * with what they expect. The writing tests produce a document and compare its bytes, or make the
 * export fail and look at which files remain. Some tests change state of the whole process, such
 * as the parser library's name, the current folder, the locale or the file size limit, and set it
 * back for the tests that follow.
 */
#include "msproject/xml_archive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/services/date_time.h"
#include "msproject/ms_project_tags.h"
#include "msproject/param_cell.h"
#include "msproject/prop.h"
#include "msproject/xml_parser_interface.h"
#include "msproject/xml_serializer.h"
#include "platform/utf.h"

namespace fs = std::filesystem;
using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;

namespace {

// Reads in binary, so line ends compare byte for byte. A file that can't be opened gives an empty
// string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so a parse
    // started next finds the whole file.
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder per test, removed afterwards.
class XmlArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run at the same time out of
        // each other's folders.
        m_folder = fs::temp_directory_path() /
                   ("hmp-xml-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder of the same name; its files would show up
        // in Files().
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path Path(const std::string& name) const { return m_folder / name; }
    // Lists files in subfolders too, as paths relative to the test's folder. Directory iteration
    // has no fixed order, so the names are sorted: plan.xlog comes before plan.xml.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), m_folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

// Reads what the import would read and records the calls.
class RecordingSerializer : public CXmlSerializer {
public:
    void OnTaskStart(CNewXmlArch*) override { calls.push_back("TaskStart"); }
    // Runs when a Task closes and looks up its children's cells by name. The entry is recorded
    // before the error or the exception below, so a failing Task still appears in calls.
    void OnTaskEnd(CNewXmlArch* archive) override {
        std::string attributes;
        if (CNewParamCell* cell = archive->GetParamCell(u"Name")) {
            const CAttributes& pairs = cell->Attributes();
            // The attributes are a flat list of name, value, name, value, hence the step of two.
            // F='x,y' G='z' becomes "F=x;y G=z ": the comma inside a value comes back as a
            // semicolon.
            for (size_t i = 0; i + 1 < pairs.size(); i += 2)
                attributes += ToUtf8(pairs[i]) + "=" + ToUtf8(pairs[i + 1]) + " ";
        }
        // Pushed for a Task without a Name as well, so entry n belongs to the nth TaskEnd.
        nameAttributes.push_back(attributes);
        // The -1 stays when the Task has no UID. A test can so tell a missing UID from a value
        // left over from the Task before.
        CPropInt uid(-1);
        CPropString name;
        CPropDate start;
        CPropDuration duration;
        ReadElement(*archive, u"UID", uid, true);
        ReadElement(*archive, u"Name", name, true);
        ReadElement(*archive, u"Start", start, true);
        ReadElement(*archive, u"Duration", duration, true);
        // Only CDATA counts as notes here. Notes that hold plain text have a cell but no CDATA,
        // and are recorded as "-" just like missing Notes.
        CNewParamCell* notes = archive->GetParamCell(u"Notes");
        calls.push_back("TaskEnd uid=" + std::to_string(uid.GetValue()) +
                        " name=" + ToUtf8(name.GetValue()) + " notes=" +
                        (notes && notes->CData().GetData() ? ToUtf8(notes->CData().GetData())
                                                           : std::string("-")));
        startDate = start.GetValue();
        days = duration.GetValue();
        // The Task's own cell: what it collected besides its children.
        CNewParamCell* task = archive->GetParamCell(u"Task");
        taskText = task != nullptr ? ToUtf8(task->Text()) : std::string("(none)");
        if (failTask)
            archive->LogError(u"Task without resources");
        if (throwInTask)
            throw 0;
    }
    // As the import: nothing of it is read.
    void OnTimephasedDataStart(CNewXmlArch* archive, const char16_t* tag) override {
        // Without the skip, a UID or Name inside the timephased data could replace the Task's own.
        // With it, a Task with UID 2 around data with UID 7 is still recorded as uid=2.
        archive->SkipElement(tag);
    }
    void OnPredecessorLinkEnd(CNewXmlArch*) override {}
    void OnResourceEnd(CNewXmlArch*) override {}
    void OnAssignmentEnd(CNewXmlArch*) override {}
    void OnBaselineEnd(CNewXmlArch*) override {}
    void OnProjectField(CNewXmlArch* archive, int32_t code) override {
        CPropString text;
        // Code 60 reads Title and any other code reads CalendarUID, so a new field with a value to
        // check needs a branch of its own here.
        ReadElement(*archive, code == 60 ? u"Title" : u"CalendarUID", text, false);
        calls.push_back("Field" + std::to_string(code) + "=" + ToUtf8(text.GetValue()));
    }
    void OnCalendarStart(CNewXmlArch*) override { calls.push_back("CalendarStart"); }
    void OnCalendarEnd(CNewXmlArch* archive) override {
        CPropString name;
        ReadElement(*archive, u"Name", name, true);
        calls.push_back("CalendarEnd " + ToUtf8(name.GetValue()));
    }
    void OnWeekDayStart(CNewXmlArch*) override {}
    void OnWeekDayEnd(CNewXmlArch*) override {}
    void OnWorkingTimeEnd(CNewXmlArch*) override {}
    void OnTypeEnd(CNewXmlArch* archive) override {
        // The depth shows that the archive's nesting count is right when a handler runs: a Type
        // inside Project, Tasks and Task reports 3.
        calls.push_back("TypeEnd depth=" + std::to_string(archive->GetDepth()));
    }

    std::vector<std::string> calls;
    // Per TaskEnd, the Name's attributes as "name=value ...".
    std::vector<std::string> nameAttributes;
    double startDate = 0.0;
    double days = 0.0;
    std::string taskText;
    bool failTask = false;
    bool throwInTask = false;
};

// Opens, parses and closes as the import does.
struct ParseRun {
    // Stays -1 until Parse has returned.
    int32_t code = -1;
    std::u16string errorText;
    std::vector<std::string> calls;
    RecordingSerializer serializer;

    // throwInTask is set directly, while failTask goes through Run because Run assigns that flag
    // on each call. The archive lives only as long as this constructor; what the tests look at
    // afterwards is copied into the members.
    explicit ParseRun(const fs::path& file, bool failTask = false, bool throwInTask = false) {
        serializer.throwInTask = throwInTask;
        CNewXmlArch archive;
        Run(archive, file, failTask);
    }
    // With an archive that may have parsed before.
    ParseRun(CNewXmlArch& archive, const fs::path& file) { Run(archive, file, false); }

    // The steps depend on each other: Parse needs an open file, else it returns kErrorCommand, and
    // a tag table, else kErrorInitialization. The table in turn needs the serializer that receives
    // the callbacks.
    void Run(CNewXmlArch& archive, const fs::path& file, bool failTask) {
        serializer.failTask = failTask;
        archive.OpenLog(u"");
        archive.Open(FromUtf8(file.string()).c_str(), CNewXmlArch::kReading, true);
        // The table is local and the archive only gets its address. A reused archive must
        // therefore be given a new table before each Parse, since the one before ended with its
        // call of Run.
        CMSProjectTags tags;
        EXPECT_TRUE(tags.BuildTable());
        archive.SetTagTable(&tags);
        tags.SetSerializer(&serializer);
        code = archive.Parse();
        errorText = archive.GetErrorText();
        archive.CloseLog();
        archive.Close();
        calls = serializer.calls;
    }
};

TEST_F(XmlArchiveTest, FixtureDrivesTheHandlersAndSkipsMisplacedElements) {
    const fs::path input = Path("plan.xml");
    // The fixture is copied because a log is written beside the input; the copy keeps logs out of
    // the test data.
    fs::copy_file(fs::path(HMP_TEST_DATA_DIR) / "msproject/handlers.xml", input);
    ParseRun run(input);
    EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
    const std::vector<std::string> expected = {
        "Field60=Plan & build",
        "Field10=1",
        "CalendarStart",
        "CalendarEnd Standard",
        // The Task directly inside Project is misplaced: nothing inside it is handled.
        "TaskStart",
        // What the unknown Extended element holds is its own: its Type is not the task's.
        // The second UID replaced the first; U+E00A is a line feed; the second CDATA wins.
        "TaskEnd uid=2 name=Line\nbreak notes=second",
    };
    EXPECT_EQ(run.calls, expected);
    // An OLE date counts days, with the time as a fraction: 8:00 is a third of a day. The
    // tolerance of 1e-9 days is under a tenth of a millisecond.
    EXPECT_NEAR(run.serializer.startDate, (CZRDateTime{2007, 3, 15, 8, 0, 0, 0}.ToOleDate()), 1e-9);
    // Durations are in days of 24 hours, so a third stands for 8 hours, not for one working day.
    EXPECT_NEAR(run.serializer.days, 1.0 / 3.0, 1e-12);
    // A clean run leaves no log.
    EXPECT_EQ(Files(), std::vector<std::string>{"plan.xml"});
}

// One archive reading file after file finds each file's names as a new archive does, whatever
// addresses the parsers give them: the names of a parser are never taken for another's.
TEST_F(XmlArchiveTest, AnArchiveReadsEachFileAsANewArchiveWould) {
    const std::string tasks =
        "<Task><UID>7</UID><Name>Seven</Name><Start>2007-03-15T08:00:00</Start>"
        "<Duration>PT8H0M0S</Duration><Type>1</Type></Task>";
    const std::string files[] = {
        "<Project><Title>A</Title><Tasks>" + tasks + "</Tasks></Project>",
        // The same places hold other names, known and unknown.
        "<Project><Tilte>B</Tilte><Stasks>" + tasks +
            "</Stasks><Tasks><Task><UUID>8</UUID>"
            "<Name>Eight</Name><Extended><UID>9</UID><Type>2</Type></Extended></Task></Tasks>"
            "</Project>",
        "<Project><Tasks><Task><Name>Nine</Name><UID>9</UID><NameOfAnElementLongerThanTheSixty"
        "ThreeBytesATagTableCompares>x</NameOfAnElementLongerThanTheSixtyThreeBytesATagTable"
        "Compares><Type>3</Type></Task></Tasks><Title>C</Title></Project>",
    };
    // Declared outside both loops, so that what it learnt from one file is still there for the
    // next.
    CNewXmlArch reused;
    // The second round makes the first file follow the third, so each of the files is also read by
    // an archive that has met all their names.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(files); ++i) {
            const fs::path input = Path("plan" + std::to_string(i) + ".xml");
            std::ofstream(input) << files[i];
            // A new archive sets the standard for the same file; the reused one must match it in
            // code, calls and start date.
            ParseRun fresh(input);
            ParseRun again(reused, input);
            EXPECT_EQ(again.code, fresh.code) << files[i];
            EXPECT_EQ(again.calls, fresh.calls) << files[i];
            EXPECT_EQ(again.serializer.startDate, fresh.serializer.startDate) << files[i];
            // Two empty lists would be equal too, so this makes sure that there was something to
            // compare.
            EXPECT_FALSE(fresh.calls.empty()) << files[i];
        }
    }
}

// The archive reads the file in 64 KiB pieces after its first 8 bytes: text beyond ASCII reads
// the same wherever a piece ends inside it, and however the parser hands it over.
TEST_F(XmlArchiveTest, TextReadsTheSameWhereverTheFilesPiecesEnd) {
    // The first 8 bytes and one full piece of 65536 put the end of the piece at offset 65544. A
    // test that places text across it must follow if the archive's reading sizes change.
    constexpr size_t kBoundary = 8 + 64 * 1024;
    const std::string wide = "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // U+00E9 U+4E2D U+1F600
    const std::string head = "<Project><!--";
    const std::string open = "--><Tasks><Task><UID>1</UID><Name>";
    struct Case {
        std::string name;
        size_t cut;  // bytes of the name before the piece ends
    };
    std::vector<Case> cases;
    // The wide text has 2 + 3 + 4 = 9 bytes, so cuts 0 to 9 fall before it, after it and between
    // any two of its bytes. The 2 added is the leading ab.
    for (size_t cut = 0; cut <= wide.size(); ++cut)
        cases.push_back({"ab" + wide + "cd", 2 + cut});
    // 300 repeats of 14 bytes make a name of 4200 bytes. A cut at 1000 is 71 whole repeats and 6
    // bytes, which is just after the first byte of a four-byte character.
    std::string longName;
    for (int i = 0; i < 300; ++i)
        longName += wide + "&amp;";
    cases.push_back({longName, 1000});
    for (const Case& c : cases) {
        // The blanks sit in an XML comment, so they move the name without adding text to any
        // element. For a cut of 2 the head has 13 bytes and the opening 34, which leaves 65495
        // blanks; the name then starts at 65542 and its third byte is the first of the next piece.
        const size_t padding = kBoundary - c.cut - head.size() - open.size();
        const std::string text =
            head + std::string(padding, ' ') + open + c.name + "</Name></Task></Tasks></Project>";
        // Checks the arithmetic above. A slip there would let the test pass without a cut inside
        // the name.
        ASSERT_EQ(text.find(c.name) + c.cut, kBoundary);
        const fs::path input = Path("split.xml");
        WriteFile(input, text);
        ParseRun run(input);
        EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
        std::string expected = c.name;
        // The search starts over after each replacement and still ends, because a bare & left
        // behind never forms the entity again with what follows it.
        for (size_t at; (at = expected.find("&amp;")) != std::string::npos;)
            expected.replace(at, 5, "&");
        EXPECT_EQ(run.calls, (std::vector<std::string>{
                                 "TaskStart", "TaskEnd uid=1 name=" + expected + " notes=-"}))
            << c.cut;
    }
}

// The parser gets the file a few KiB at a time and reads on ahead of what it parses: text that
// starts with a long blank reads whole wherever a piece ends inside it, in a container too, where
// blank text alone is dropped.
TEST_F(XmlArchiveTest, BlankLedTextReadsWholeWhereverTheParserStopsReading) {
    // 150 lines of 10 blank characters and then "x y" give 1503 characters, long enough for a
    // piece to end inside the blank part, before the parser has seen that the text isn't blank.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "\n\t        ";
    text += "x y";
    const std::string head = "<Project><!--";
    const std::string open = "--><Tasks><Task>";
    // The 9000 blanks put the end of the file well behind the text, so input is still to come
    // after it.
    const std::string tail = "</Task></Tasks>" + std::string(9000, ' ') + "</Project>";
    const std::string leaf = "<UID>1</UID><Name>" + text + "</Name>";
    const std::string container = text + "<UID>1</UID><Name>n</Name>";
    // The steps of 250 are much shorter than the text, so over the 16 paddings the text slides
    // past a piece's end in small moves. Nothing here needs the exact size of the parser's pieces.
    for (size_t padding = 70000; padding < 74000; padding += 250) {
        for (const bool inLeaf : {true, false}) {
            const std::string& inside = inLeaf ? leaf : container;
            const fs::path input = Path("blank.xml");
            WriteFile(input, head + std::string(padding, ' ') + open + inside + tail);
            ParseRun run(input);
            ASSERT_EQ(run.code, 0) << ToUtf8(run.errorText);
            ASSERT_EQ(run.calls,
                      (std::vector<std::string>{
                          "TaskStart", "TaskEnd uid=1 name=" + (inLeaf ? text : "n") + " notes=-"}))
                << padding;
            // In the container the text is the Task's own and must arrive whole, leading blanks
            // included. In the leaf it belongs to Name, and the Task has none.
            ASSERT_EQ(run.serializer.taskText, inLeaf ? "" : text) << padding;
        }
    }
    // A piece may hold a single '<' only: the declaration before a long blank still reads.
    for (const char* declaration :
         {"<?xml version='1.0' encoding='UTF-8'?>", "\xEF\xBB\xBF<?xml version='1.0'?>"}) {
        const fs::path input = Path("declared.xml");
        // substr(3) drops the end of the XML comment from the opening, since no comment is started
        // here. Blanks are allowed between the declaration and the outermost element.
        WriteFile(input, declaration + std::string(9000, ' ') + "<Project>" + open.substr(3) +
                             leaf + tail);
        ParseRun run(input);
        EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
        EXPECT_EQ(run.calls, (std::vector<std::string>{"TaskStart",
                                                       "TaskEnd uid=1 name=" + text + " notes=-"}));
    }
}

// A CDATA section reads whole wherever the file's chunks end inside it.
TEST_F(XmlArchiveTest, CDataReadsWholeAcrossTheFilesChunks) {
    constexpr size_t kBoundary = 8 + 64 * 1024;
    // The repeated markup characters are legal only inside CDATA, so a section that lost its state
    // at a chunk's end would show up as a parse error or as changed text.
    std::string notes;
    for (int i = 0; notes.size() < 2000; ++i)
        notes += "line " + std::to_string(i) + " <&> ";
    const std::string head = "<Project><!--";
    const std::string open = "--><Tasks><Task><UID>1</UID><Name>n</Name><Notes><![CDATA[";
    // The notes have at least 2000 bytes, so each cut falls inside them: after the first byte, in
    // the middle and near the end.
    for (size_t cut : {size_t{1}, size_t{700}, size_t{1999}}) {
        const size_t padding = kBoundary - cut - head.size() - open.size();
        const std::string text = head + std::string(padding, ' ') + open + notes +
                                 "]]></Notes></Task></Tasks></Project>";
        ASSERT_EQ(text.find(notes) + cut, kBoundary);
        const fs::path input = Path("notes.xml");
        WriteFile(input, text);
        ParseRun run(input);
        EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
        EXPECT_EQ(run.calls,
                  (std::vector<std::string>{"TaskStart", "TaskEnd uid=1 name=n notes=" + notes}))
            << cut;
    }
}

// The archive takes the common element, a name met before in a place its tag allows, on a short
// path: an element like the one before it but for its attributes, its place, what surrounds it or
// what its cell held reads as the first of its name does.
TEST_F(XmlArchiveTest, ElementsOfNamesMetBeforeReadAsTheFirstOfTheirName) {
    struct Case {
        const char* label;
        std::string tasks;  // the content of Tasks
        std::vector<std::string> calls;
        // One entry per Task, empty when its Name has no attributes or is missing.
        std::vector<std::string> nameAttributes;
    };
    const std::string plain = "<Task><UID>1</UID><Name>a</Name></Task>";
    const std::vector<std::string> plainCalls = {"TaskStart", "TaskEnd uid=1 name=a notes=-"};
    // Builds the expected calls for cases that start with the plain Task: its two entries, then a
    // TaskStart before each given end. One end gives four entries. Cases with another first Task
    // spell out their whole list.
    const auto calls = [&](std::initializer_list<const char*> ends) {
        std::vector<std::string> all = plainCalls;
        for (const char* end : ends) {
            all.push_back("TaskStart");
            all.push_back(end);
        }
        return all;
    };
    // Each case changes one thing about an element whose name was met before. Attributes must not
    // carry over to the next Name, nor CDATA to the next Notes. A Name directly inside Tasks is
    // ignored with its UID 9, and UID 5 inside the unknown X doesn't replace the Task's 2. In the
    // last case the second Task has no UID and must give -1, not the 1 of the Task before.
    const Case cases[] = {
        {"attributes",
         plain + "<Task><UID>2</UID><Name F='x,y' G='z'>b</Name></Task>",
         calls({"TaskEnd uid=2 name=b notes=-"}),
         {"", "F=x;y G=z "}},
        {"attributes then none",
         "<Task><UID>1</UID><Name F='x'>a</Name></Task><Task><UID>2</UID><Name>b</Name></Task>",
         {"TaskStart", "TaskEnd uid=1 name=a notes=-", "TaskStart", "TaskEnd uid=2 name=b notes=-"},
         {"F=x ", ""}},
        {"misplaced with its content",
         plain + "<Name><UID>9</UID></Name><Task><UID>2</UID></Task>",
         calls({"TaskEnd uid=2 name= notes=-"}),
         {"", ""}},
        {"inside an unknown element",
         plain + "<Task><UID>2</UID><X><UID>5</UID><Name>x</Name></X></Task>",
         calls({"TaskEnd uid=2 name= notes=-"}),
         {"", ""}},
        {"inside a skipped element",
         plain + "<Task><UID>2</UID><TimephasedData><UID>7</UID><Name>t</Name><Start>"
                 "2001-01-01T00:00:00</Start></TimephasedData><Name>b</Name></Task>",
         calls({"TaskEnd uid=2 name=b notes=-"}),
         {"", ""}},
        {"after text beyond ASCII",
         "<Task><UID>1</UID><Name>\xC3\xA9</Name></Task><Task><UID>2</UID><Name>b</Name></Task>",
         {"TaskStart", "TaskEnd uid=1 name=\xC3\xA9 notes=-", "TaskStart",
          "TaskEnd uid=2 name=b notes=-"},
         {"", ""}},
        {"after CDATA",
         "<Task><UID>1</UID><Notes><![CDATA[n]]></Notes></Task>"
         "<Task><UID>2</UID><Notes>plain</Notes></Task><Task><UID>3</UID><Notes/></Task>",
         {"TaskStart", "TaskEnd uid=1 name= notes=n", "TaskStart", "TaskEnd uid=2 name= notes=-",
          "TaskStart", "TaskEnd uid=3 name= notes=-"},
         {"", "", ""}},
        {"with end handlers",
         "<Task><UID>1</UID><Type>1</Type></Task><Task><UID>2</UID><Type>2</Type></Task>",
         {"TaskStart", "TypeEnd depth=3", "TaskEnd uid=1 name= notes=-", "TaskStart",
          "TypeEnd depth=3", "TaskEnd uid=2 name= notes=-"},
         {"", ""}},
        {"left unread",
         "<Task><UID>1</UID></Task><Task><Name>b</Name></Task>",
         {"TaskStart", "TaskEnd uid=1 name= notes=-", "TaskStart", "TaskEnd uid=-1 name=b notes=-"},
         {"", ""}},
    };
    for (const Case& c : cases) {
        const fs::path input = Path("again.xml");
        WriteFile(input, "<Project><Tasks>" + c.tasks + "</Tasks></Project>");
        ParseRun run(input);
        EXPECT_EQ(run.code, 0) << c.label;
        EXPECT_EQ(run.calls, c.calls) << c.label;
        EXPECT_EQ(run.serializer.nameAttributes, c.nameAttributes) << c.label;
    }
}

// A handler's exception stops the parse at its element: the error names that line, and nothing
// after it reaches the handlers.
TEST_F(XmlArchiveTest, HandlersExceptionStopsTheParseAtItsLine) {
    std::string text = "<Project><Tasks>\n<Task><UID>1</UID><Name>a</Name></Task>\n";
    // The other 2998 Tasks take over 120 KB, more than one 64 KiB piece of the file, so the parse
    // must also stop feeding input that is still unread.
    for (int i = 2; i < 3000; ++i)
        text += "<Task><UID>" + std::to_string(i) + "</UID><Name>t</Name></Task>\n";
    text += "</Tasks></Project>\n";
    const fs::path input = Path("plan.xml");
    WriteFile(input, text);
    ParseRun run(input, false, true);
    EXPECT_EQ(run.code, CNewXmlArch::kErrorUnknown);
    EXPECT_EQ(run.errorText, u"Error [Line 2]: An unknown error occures.\r\n");
    // The handler throws at each TaskEnd, after recording it, so a second Task reaching it would
    // add entries here.
    EXPECT_EQ(run.calls, (std::vector<std::string>{"TaskStart", "TaskEnd uid=1 name=a notes=-"}));
}

// Blank text between the children of an element whose text is never read is not collected; the
// text of a leaf is read as the file has it, blank or not, and other text of a container stays.
TEST_F(XmlArchiveTest, BlankTextIsDroppedOnlyBetweenTheChildrenOfContainers) {
    // A blank of 70 characters goes through the same checks as the short ones, in a leaf and in a
    // container.
    const std::string longBlank(70, ' ');
    struct Case {
        std::string inside;  // the Task's content
        std::string name;
        std::string taskText;
    };
    // The name column shows that a leaf keeps its blanks, also those written as character
    // references. In a container the same references are dropped when all the text there is blank,
    // as in the case ending with 13 and 32. Once a container's text holds anything else it stays
    // with its own blanks, as the stray one does. The xml:space attribute changes nothing either
    // way.
    const Case cases[] = {
        {"\n\t\t<UID>1</UID>\n\t\t<Name>a</Name>\n\t", "a", ""},
        {"<UID>1</UID><Name>   </Name>", "   ", ""},
        {"<UID>1</UID><Name>\t\n x \n</Name>", "\t\n x \n", ""},
        {"<UID>1</UID><Name>&#13;&#32;\t</Name>", "\r \t", ""},
        {"<UID>1</UID><Name>" + longBlank + "</Name>", longBlank, ""},
        {"<UID>1</UID><Name xml:space='default'> \n </Name>", " \n ", ""},
        {"\n\t\t<UID>1</UID>\r\n\t\t<Name xml:space='preserve'>\t</Name>\n\t", "\t", ""},
        {longBlank + "<UID>1</UID>" + longBlank + "<Name>b</Name>&#13;&#32;", "b", ""},
        {"\n stray \n<UID>1</UID><Name>c</Name>", "c", "\n stray \n"},
        {"<UID>1</UID> x\xC3\xA9 <Name>d</Name>", "d", " x\xC3\xA9 "},
    };
    for (const Case& c : cases) {
        const fs::path input = Path("blank.xml");
        WriteFile(input,
                  "<Project>\n <Tasks>\n  <Task>" + c.inside + "</Task>\n </Tasks>\n</Project>");
        ParseRun run(input);
        EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
        EXPECT_EQ(run.calls, (std::vector<std::string>{
                                 "TaskStart", "TaskEnd uid=1 name=" + c.name + " notes=-"}))
            << c.inside;
        EXPECT_EQ(run.serializer.taskText, c.taskText) << c.inside;
    }
}

// The parser reads an entity's text under an element of its own: blank text there before an
// element is ignorable and dropped, in a leaf too; the document's own blank text is kept.
TEST_F(XmlArchiveTest, BlankTextBeforeAnElementInsideAnEntityIsDropped) {
    struct Case {
        std::string entity;
        std::string inside;  // the Task's content
        std::string name;
    };
    // In the second case each use of the entity loses the blank before its b element and gives x,
    // while the blank between the two uses is the document's own and stays: "x x". The third case
    // never uses the entity, so its blank is kept. In the last one the entity's text is "x " and
    // not blank, so it stays whole between the document's two blanks.
    const Case cases[] = {
        {"<Name> <b/>x</Name>", "<UID>1</UID>&e;", "x"},
        {" <b/>x", "<UID>1</UID><Name>&e; <b/>&e;</Name>", "x x"},
        {" <b/>x", "<UID>1</UID><Name> <b/>y</Name>", " y"},
        {"x <b/>", "<UID>1</UID><Name> <b/>&e; <b/></Name>", " x  "},
    };
    for (const Case& c : cases) {
        const fs::path input = Path("entity.xml");
        // The entity's value is quoted with apostrophes, so a case's entity must not contain one.
        WriteFile(input, "<!DOCTYPE Project [<!ENTITY e '" + c.entity +
                             "'>]>\n<Project>\n <Tasks>\n  <Task>" + c.inside +
                             "</Task>\n </Tasks>\n</Project>");
        ParseRun run(input);
        EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
        EXPECT_EQ(run.calls, (std::vector<std::string>{
                                 "TaskStart", "TaskEnd uid=1 name=" + c.name + " notes=-"}))
            << c.inside;
    }
}

TEST_F(XmlArchiveTest, ErrorsAreLoggedWithLineNumbersBesideTheInput) {
    const fs::path input = Path("plan.xml");
    fs::copy_file(fs::path(HMP_TEST_DATA_DIR) / "msproject/handlers.xml", input);
    // The handler logs an error but doesn't throw. That alone turns the result of Parse into
    // kErrorUnknown.
    ParseRun run(input, true);
    EXPECT_EQ(run.code, CNewXmlArch::kErrorUnknown);
    EXPECT_EQ(run.errorText, u"Error [Line 27]: Task without resources\r\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"plan.xlog", "plan.xml"}));
    EXPECT_EQ(ReadFile(Path("plan.xlog")), "Error [Line 27]: Task without resources\n");
}

TEST_F(XmlArchiveTest, OutermostElementMustBeTheProject) {
    const fs::path input = Path("tasks.xml");
    WriteFile(input, "<Tasks><Task><UID>1</UID></Task></Tasks>");
    ParseRun run(input);
    // Another outermost element is not an error: the file is read to its end and none of it
    // reaches the handlers.
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.calls.empty());
}

TEST_F(XmlArchiveTest, MalformedInputIsAParsingError) {
    // In turn: an end tag that doesn't match, bytes that are not UTF-8, a start tag cut off, and
    // an empty file. The last is kept in the list to show that it is treated differently.
    const std::string inputs[] = {
        "<Project><Title>x</Project>",
        "<Project><Title>\xFF\xFE</Title></Project>",
        "<Project",
        "",
    };
    for (const std::string& text : inputs) {
        const fs::path input = Path("bad.xml");
        WriteFile(input, text);
        ParseRun run(input);
        if (text.empty()) {
            EXPECT_EQ(run.code, 0);  // nothing to parse
            continue;
        }
        EXPECT_EQ(run.code, CNewXmlArch::kErrorParsing) << text;
        EXPECT_NE(run.errorText.find(u"Parsing error occures."), std::u16string::npos);
        // A log left here would make the next run use a numbered name beside it.
        fs::remove(Path("bad.xlog"));
    }
}

// A file cut short anywhere is a parsing error, and the handlers saw a beginning of what they see
// in the whole file.
TEST_F(XmlArchiveTest, TruncatedFileIsAParsingErrorAfterABeginningOfTheCalls) {
    const std::string whole = ReadFile(fs::path(HMP_TEST_DATA_DIR) / "msproject/handlers.xml");
    const fs::path input = Path("plan.xml");
    WriteFile(input, whole);
    const ParseRun full(input);
    ASSERT_EQ(full.code, 0);
    // Counting up to the last closing bracket leaves out line ends after it. The longest cut file
    // lacks just that bracket, so every size tried is incomplete.
    const size_t end = whole.rfind('>');
    for (size_t size = 1; size <= end; ++size) {
        WriteFile(input, whole.substr(0, size));
        ParseRun run(input);
        EXPECT_EQ(run.code, CNewXmlArch::kErrorParsing) << size;
        // This must stop the test on failure: std::equal below takes as many entries from the full
        // run as the cut run has, and would read past its end if there were more.
        ASSERT_LE(run.calls.size(), full.calls.size()) << size;
        EXPECT_TRUE(std::equal(run.calls.begin(), run.calls.end(), full.calls.begin())) << size;
        // The next size would otherwise find an older log and add a numbered one, leaving a file
        // behind for each size.
        fs::remove(Path("plan.xlog"));
    }
}

TEST_F(XmlArchiveTest, ExternalEntitiesAreNeverLoaded) {
    // The file exists and can be read, so an empty result comes from the entity not being loaded
    // and not from a missing file.
    const fs::path secret = Path("secret.txt");
    WriteFile(secret, "TOPSECRET");
    const fs::path input = Path("probe.xml");
    WriteFile(input, "<?xml version='1.0'?>\n<!DOCTYPE Project [\n<!ENTITY xxe SYSTEM 'file://" +
                         secret.string() + "'>\n<!ENTITY web SYSTEM 'http://127.0.0.1:9/x'>\n]>\n" +
                         "<Project><Title>[&xxe;]</Title><Company>&web;</Company></Project>\n");
    ParseRun run(input);
    // The file imports, without the entity's content.
    EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"Field60=[]", "Field11="}));
}

TEST_F(XmlArchiveTest, InternalEntitiesExpandWithinLibxml2Limits) {
    const fs::path input = Path("entities.xml");
    // The entity's value itself holds an escaped ampersand, which must come out as a plain one in
    // both places it is used.
    WriteFile(input,
              "<!DOCTYPE Project [<!ENTITY co 'ACME &amp; Sons'>]>"
              "<Project><Title>&co; and &co;</Title></Project>");
    ParseRun run(input);
    EXPECT_EQ(run.code, 0) << ToUtf8(run.errorText);
    EXPECT_EQ(run.calls, std::vector<std::string>{"Field60=ACME & Sons and ACME & Sons"});

    // A billion laughs is refused, not expanded.
    std::string laughs = "<!DOCTYPE Project [<!ENTITY l0 'ha'>";
    // Each level names the one below ten times, so l10 stands for 10 to the power of 10 copies of
    // a two-letter text, about 20 GB, from a document of under 1 KB.
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><Project><Title>&l10;</Title></Project>";
    WriteFile(input, laughs);
    ParseRun bomb(input);
    EXPECT_EQ(bomb.code, CNewXmlArch::kErrorParsing);
    // The parse ends inside Title, before the field could be handed over.
    EXPECT_TRUE(bomb.calls.empty());
}

TEST_F(XmlArchiveTest, ArgumentAndStateErrors) {
    CNewXmlArch archive;
    // With no file ever opened there is no path to try, so this is a wrong command and not an open
    // failure.
    EXPECT_EQ(archive.Parse(), CNewXmlArch::kErrorCommand);
    EXPECT_FALSE(
        archive.Open(FromUtf8(Path("missing.xml").string()).c_str(), CNewXmlArch::kReading, false));
    EXPECT_EQ(archive.GetErrorCode(), CNewXmlArch::kErrorOpenFile);
    // Parse tries the kept path once more.
    EXPECT_EQ(archive.Parse(), CNewXmlArch::kErrorOpenFile);

    WriteFile(Path("a.xml"), "<Project/>");
    ASSERT_TRUE(
        archive.Open(FromUtf8(Path("a.xml").string()).c_str(), CNewXmlArch::kReading, false));
    // The file is open now, but no tag table was set.
    EXPECT_EQ(archive.Parse(), CNewXmlArch::kErrorInitialization);
    // Errors add up over the archive's life in the order they came. The failed open, met twice in
    // a row, appears once. No line number is given, since none of them came up while parsing.
    EXPECT_EQ(archive.GetErrorText(),
              u"Error: Can't process command.\r\nError: Can't open file.\r\n"
              u"Error: Initialization error.\r\n");

    // A code the archive doesn't know becomes kErrorUnknown, while 0 clears the error.
    EXPECT_EQ(archive.SetError(99), CNewXmlArch::kErrorUnknown);
    EXPECT_EQ(archive.SetError(0), 0);
    EXPECT_EQ(archive.GetErrorCode(), 0);
    archive.Abort();
    EXPECT_EQ(archive.GetErrorCode(), CNewXmlArch::kErrorTerminated);
}

TEST_F(XmlArchiveTest, MissingParserLibraryIsAnError) {
    // No parser may be loaded on entry, or the name set next might not be the one the archive
    // uses.
    ASSERT_EQ(GetParserInterface(), nullptr);
    hmp::msproject::SetParserLibraryName("libhmp-no-such-xml-library.so");
    {
        WriteFile(Path("a.xml"), "<Project><Title>x</Title></Project>");
        ParseRun run(Path("a.xml"));
        // The checks from here to the reset of the name only report. One that stops the test would
        // return early and leave the false name to the tests that follow.
        EXPECT_EQ(run.code, CNewXmlArch::kErrorLoadLibrary);
        EXPECT_NE(run.errorText.find(u"Can't load parser's library."), std::u16string::npos);
        EXPECT_TRUE(run.calls.empty());
    }
    // The name is shared by the whole process, so it must be the real library's again.
    hmp::msproject::SetParserLibraryName(hmp::msproject::kLibXml2Name);
}

TEST_F(XmlArchiveTest, LogNamesReplaceOnlyTheFileNamesExtension) {
    // Writing a file doesn't create its folder. The dot in the folder's name is there to be
    // mistaken for the start of an extension.
    fs::create_directories(Path("my.dir"));
    struct Case {
        const char* input;
        const char* log;
    } cases[] = {
        {"plan.xml", "plan.xlog"},
        {"my.dir/plan", "my.dir/plan.xlog"},
        {"my.dir/plan.v2.xml", "my.dir/plan.v2.xlog"},
        {"my.dir/.hidden", "my.dir/.hidden.xlog"},
    };
    for (const Case& c : cases) {
        WriteFile(Path(c.input), "<Project/>");
        CNewXmlArch archive;
        ASSERT_TRUE(
            archive.Open(FromUtf8(Path(c.input).string()).c_str(), CNewXmlArch::kReading, true));
        EXPECT_EQ(ToUtf8(archive.GetLogFileName()), Path(c.log).string());
        // The log needs an entry here, because CloseLog removes an empty one and there would be
        // nothing to read.
        archive.LogError(u"entry");
        archive.CloseLog();
        EXPECT_EQ(ReadFile(Path(c.log)), "Error: entry\n");
        fs::remove(Path(c.log));
    }
}

TEST_F(XmlArchiveTest, LogNeverReplacesAFileItDidNotCreate) {
    WriteFile(Path("plan.xml"), "<Project/>");
    WriteFile(Path("plan.xlog"), "keep me");
    {
        CNewXmlArch archive;
        ASSERT_TRUE(
            archive.Open(FromUtf8(Path("plan.xml").string()).c_str(), CNewXmlArch::kReading, true));
        // With plan.xlog taken, the archive picks a numbered name and leaves the existing file
        // alone.
        EXPECT_EQ(ToUtf8(archive.GetLogFileName()), Path("plan-1.xlog").string());
        archive.CloseLog();
    }
    // The empty log of this run is gone; the older file is untouched.
    EXPECT_EQ(Files(), (std::vector<std::string>{"plan.xlog", "plan.xml"}));
    EXPECT_EQ(ReadFile(Path("plan.xlog")), "keep me");
}

TEST_F(XmlArchiveTest, TimeStampedLogWhenNoFileIsOpen) {
    CNewXmlArch archive;
    const fs::path old = fs::current_path();
    // With no input open the log's name has no folder, so it lands in the current one. That is set
    // for the whole process and is put back at the end.
    fs::current_path(m_folder);
    ASSERT_TRUE(archive.OpenLog(u""));
    const std::string name = ToUtf8(archive.GetLogFileName());
    // The first field is two characters wide and padded with a blank, the others are as long as
    // their numbers: " 5_12_2007_h8_m0_s0.xlog" matches.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"([ 0-9]\d_\d+_\d+_h\d+_m\d+_s\d+\.xlog)")))
        << name;
    archive.CloseLog();
    EXPECT_TRUE(Files().empty());
    fs::current_path(old);
}

// Writes each kind of value the tests cover; kGolden is the exact result, so a change here needs
// the same change there. An opened tag is finished by CloseStartTag or WriteEmptyEnd, and its
// attributes must come before that.
void WriteSmallDocument(CNewXmlArch& archive) {
    // Four bytes give one full group of base64 and one that needs padding.
    const uint8_t bytes[] = {'f', 'o', 'o', 'b'};
    archive.WriteStartTag(u"Project");
    // The apostrophe matters because the writer puts attributes in apostrophes, so it has to be
    // escaped.
    archive.WriteAttribute(u"title", u"It's <new>");
    archive.CloseStartTag();
    // CloseStartTag ends no line; without this the first child would follow on the line of
    // Project.
    archive.NewLine();
    archive.WriteElement(u"Name", std::u16string(u"A & B \u00e9"));
    archive.WriteElement(u"Cost", 1234.5);
    archive.WriteElement(u"Rate", 0.25f);
    archive.WriteElement(u"Units", int32_t{-3});
    archive.WriteElement(u"Short", int16_t{7});
    archive.WriteElement(u"Milestone", true);
    archive.WriteElement(u"Flag", false);
    archive.WriteElement(u"Letter", 'x');
    archive.WriteElement(u"Ansi", "plain");
    archive.WriteElement(u"Data", static_cast<const void*>(bytes), int32_t{4});
    archive.WriteStartTag(u"Color");
    archive.WriteAttribute(u"value", SXmlColor{255, 0, 16});
    archive.WriteEmptyEnd();
    // A CDATA section can't contain its own end mark, so the writer has to split this text in two.
    // The CR LF is written as LF.
    archive.WriteCDataElement(u"Notes", u"a]]>b\r\nc");
    // An element without a name writes nothing: kGolden has no line between Notes and the end of
    // Project.
    archive.WriteElement(nullptr, 1.0);
    archive.WriteEndTag(u"Project");
}

// Compared byte for byte. Numbers have six decimals and a point, and characters beyond ASCII are
// written as references. In Notes the first section ends after "a]]" and the second starts with
// the bracket, so that neither holds the end mark.
const char kGolden[] =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<Project title='It&apos;s &lt;new&gt;'>\n"
    "\t<Name>A &amp; B &#xE9;</Name>\n"
    "\t<Cost>1234.500000</Cost>\n"
    "\t<Rate>0.250000</Rate>\n"
    "\t<Units>-3</Units>\n"
    "\t<Short>7</Short>\n"
    "\t<Milestone>TRUE</Milestone>\n"
    "\t<Flag>FALSE</Flag>\n"
    "\t<Letter>x</Letter>\n"
    "\t<Ansi>plain</Ansi>\n"
    "\t<Data>Zm9vYg==</Data>\n"
    "\t<Color value='RGB(255,0,16)'/>\n"
    "\t<Notes><![CDATA[a]]]]><![CDATA[>b\nc]]></Notes>\n"
    "</Project>\n";

TEST_F(XmlArchiveTest, WriterGoldenText) {
    CNewXmlArch archive;
    ASSERT_TRUE(
        archive.Open(FromUtf8(Path("out.xml").string()).c_str(), CNewXmlArch::kWriting, false));
    EXPECT_TRUE(archive.IsWriting());
    WriteSmallDocument(archive);
    archive.Close();
    EXPECT_EQ(archive.GetErrorCode(), 0);
    EXPECT_EQ(ReadFile(Path("out.xml")), kGolden);
    // Neither a log nor a working file may stay beside the export.
    EXPECT_EQ(Files(), std::vector<std::string>{"out.xml"});
}

// Collects CDATA and text as libxml2 delivers them.
class TextCollector : public CSAXInterface {
public:
    // libxml2 passes a length and no terminator, so the text is appended by length. Both sections
    // of a split text end up joined in one string.
    void OnCDataBlock(const char* text, int length) override { cdata.append(text, length); }
    void OnParserError(const char* message) override { errors += message; }
    std::string cdata, errors;
};

TEST_F(XmlArchiveTest, SplitCDataStaysWellFormed) {
    // Every acquire needs its release. The context is made and freed through this binding, so it
    // has to be freed before the release at the end.
    CXMLParserInterface* binding = AcquireParserInterface();
    TextCollector sax;
    // The handler table has to be filled before GetHandlers passes it to the parser.
    sax.InstallHandlers();
    xmlParserCtxtPtr context =
        binding->xmlCreatePushParserCtxt(sax.GetHandlers(), &sax, nullptr, 0, nullptr);
    // The string takes the text up to the terminator and leaves that out; as input, a null byte
    // after the document would be an error.
    const std::string text = kGolden;
    // The 1 marks the last chunk, so the parser also checks that the document is complete.
    EXPECT_EQ(binding->xmlParseChunk(context, text.data(), static_cast<int>(text.size()), 1), 0)
        << sax.errors;
    binding->xmlFreeParserCtxt(context);
    // Read back, the two sections give the text passed to the writer, but for its CR LF, which is
    // now LF.
    EXPECT_EQ(sax.cdata, "a]]>b\nc");
    ReleaseParserInterface();
}

TEST_F(XmlArchiveTest, NumbersIgnoreTheUsersNumericLocale) {
    // A copy is needed, because later calls of setlocale may overwrite the string it returns.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // Both locales write a decimal comma. A writer that followed them would give 1234,500000 for
    // the cost.
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) {
            // The skip below returns from the test, so the locale has to be put back first.
            std::setlocale(LC_ALL, old.c_str());
            GTEST_SKIP() << locale << " is not installed (Debian package locales-all)";
        }
        CNewXmlArch archive;
        ASSERT_TRUE(
            archive.Open(FromUtf8(Path("out.xml").string()).c_str(), CNewXmlArch::kWriting, false));
        WriteSmallDocument(archive);
        archive.Close();
        EXPECT_EQ(ReadFile(Path("out.xml")), kGolden) << locale;

        CPropDouble number;
        // The reading side: a conversion that followed the locale would stop at the point and give
        // 1234.
        number.SetFromText(u"1234.5");
        EXPECT_EQ(number.GetValue(), 1234.5) << locale;
    }
    std::setlocale(LC_ALL, old.c_str());
}

TEST_F(XmlArchiveTest, ExportWithErrorsKeepsThePreviousFile) {
    WriteFile(Path("out.xml"), "previous");
    CNewXmlArch archive;
    ASSERT_TRUE(
        archive.Open(FromUtf8(Path("out.xml").string()).c_str(), CNewXmlArch::kWriting, false));
    archive.WriteElement(u"Name", u"half");
    // One logged error is enough to fail the export. Close then drops what was written and leaves
    // the file already there as it was.
    archive.LogError(u"No project");
    archive.Close();
    EXPECT_EQ(ReadFile(Path("out.xml")), "previous");
    EXPECT_EQ(Files(), std::vector<std::string>{"out.xml"});
}

TEST_F(XmlArchiveTest, FailedWriteFailsTheExportAndLeavesNoPartialFile) {
    // Files may grow to 1000 bytes only; writes past that fail instead of raising SIGXFSZ.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignored before the limit is lowered, since the signal's default action would end the test
    // program. With it ignored, a write past the limit returns an error.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit changes. The hard limit stays, so the process may raise its own limit
    // again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        CNewXmlArch archive;
        ASSERT_TRUE(
            archive.Open(FromUtf8(Path("big.xml").string()).c_str(), CNewXmlArch::kWriting, false));
        archive.WriteStartTag(u"Project");
        archive.CloseStartTag();
        // 2000 lines of 25 bytes make 50000, far past the limit, so the failure doesn't depend on
        // how the archive buffers its output.
        for (int i = 0; i < 2000; ++i)
            archive.WriteElement(u"Name", u"0123456789");
        archive.WriteEndTag(u"Project");
        archive.Close();
        EXPECT_EQ(archive.GetErrorCode(), CNewXmlArch::kErrorUnknown);
        EXPECT_NE(archive.GetErrorText().find(u"Can't write the file."), std::u16string::npos);
    }
    // The limit goes back before the handler does, so no write can meet the small limit with the
    // signal active again.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(Files().empty());
}

TEST_F(XmlArchiveTest, IndentationStopsAt255Tabs) {
    CNewXmlArch archive;
    archive.NewLine();  // not open: only the line-start flag changes
    // A request for 300 tabs is cut to 255. The call also uses up the line start, which is why the
    // next one returns nothing.
    EXPECT_EQ(archive.GetIndent(300), std::string(255, '\t'));
    EXPECT_EQ(archive.GetIndent(3), "");  // only at the start of a line
    archive.NewLine();
    // NewLine has marked a line start again, so the empty result is due to the negative depth
    // alone.
    EXPECT_EQ(archive.GetIndent(-1), "");
}

}  // namespace
