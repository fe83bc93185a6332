// Text outlines: reading outline files into projects (levels, continuation, notes, links, maps,
// encodings, long lines), writing projects byte for byte, round trips, and failures.

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "mindmap/outline_codec.h"
#include "platform/utf.h"
#include "tests/framework/temp_folder.h"
#include "tests/model/outline_fixture.h"

namespace {

using hmp::platform::FromUtf8;
using hmp::platform::ToUtf8;
using hmp::test::ReadAll;
using hmp::test::TempFolder;
using hmp::test::WriteAll;
using outline_test::OutlineFixture;

// Tests the outline codec in both directions by comparing strings. For reading, Read() puts raw
// bytes into a file, lets a codec import it, and Dump() renders the resulting projects as text, so
// a wrong level, name, note or link shows up as a difference. For writing, tests build projects
// through the model and Write() returns the bytes of the exported file. The output encoding
// follows the locale, so tests that compare written text set LC_ALL through ScopedEnv first. The
// byte and string conversions copy without decoding, which lets input that is not valid UTF-8
// reach the codec unchanged.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Sets one environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Remembers whether the variable existed at all, since an unset variable and an empty one
        // are different states to restore. The value is copied before setenv, which may invalidate
        // the pointer from getenv.
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        setenv(name, value, 1);
    }
    // Runs on early exits too, such as a failed ASSERT or a skip, so a changed locale does not
    // leak into later tests.
    ~ScopedEnv() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// Not itself a gtest class, so it can be combined with both plain and parameterized test bases,
// and a test can create a second one as a local object to get another document.
class TextOutlineFixture : public OutlineFixture {
public:
    IQPProjectManager* ProjectManager() { return GetProjectManager(&Objects()); }

    // Every project as text: "= " and the root task's name, then each item indented by two
    // blanks per level; a note follows in brackets with its CR LF shown as "|".
    std::string Dump() {
        std::string text;
        auto line = [&text](IQPTreeItem* item, const std::string& head) {
            IQPTask* task = item->GetObject();
            text += head + ToUtf8(task->GetName());
            std::string note = ToUtf8(task->GetNote());
            if (!note.empty()) {
                // The search resumes at the "|" just inserted, which cannot match again, so the
                // loop ends. A lone CR or LF is left as it is and would show as a difference.
                for (size_t at = note.find("\r\n"); at != std::string::npos;
                     at = note.find("\r\n", at)) {
                    note.replace(at, 2, "|");
                }
                text += " [" + note + "]";
            }
            // Imported links are expected as note text, so no expected dump contains angle
            // brackets; a link stored as a real hyperlink would make the comparison fail.
            if (!task->GetHyperlink().empty()) {
                text += " <" + ToUtf8(task->GetHyperlink()) + ">";
            }
            text += "\n";
        };
        for (auto it = ProjectManager()->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPTreeItemManager* outline = it.GetCurrent()->GetTreeItemManager();
            IQPTreeItem* root = outline->GetRootItem();
            line(root, "= ");
            for (auto item = outline->CreateIterator(root, true); !item.IsDone(); item.Next()) {
                // Direct children of the root have level 0, hence the + 1: they get two blanks,
                // their children four.
                line(item.GetCurrent(), std::string(2 * (item.GetCurrent()->GetLevel() + 1), ' '));
            }
        }
        return text;
    }

    bool Read(const std::string& bytes) {
        WriteAll(folder.Path("in.txt"), Bytes(bytes));
        COutlineCodec codec(kernel.get());
        return codec.ReadFile(folder.Wide("in.txt"), 0);
    }

    // The file written with the given indent kind.
    std::string Write(int32_t indent = 0, bool includeSubprojects = true) {
        COutlineCodec codec(kernel.get());
        codec.SetIndentCharacter(indent);
        // A non-fatal check, because ASSERT macros need a function returning void. After a failure
        // the file is still read and returned.
        EXPECT_TRUE(codec.WriteProjects(folder.Path("out.txt").string(), includeSubprojects));
        return Text(ReadAll(folder.Path("out.txt")));
    }

    CQPTreeItem* Root(CQPProject* project) { return project->GetTreeItem(); }

    TempFolder folder;
};

// ---- Reading: one case per rule of the outline grammar ----

struct ReadCase {
    // Also becomes part of the generated test name, so it must be unique and consist of letters
    // and digits.
    const char* name;
    std::string file;
    std::string projects;
};

// gtest finds this by argument-dependent lookup. Without it, the parameter would be printed as a
// dump of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ReadCase> ReadCases() {
    // A further topic follows this name in its case, so both a truncated name and a remainder
    // taken for a line of its own would be noticed.
    const std::string longName(5000, 'x');
    // Depth grows by at most one per topic: in the level jump case, 1, 3, 2 and 1 tabs give depths
    // 1, 2, 2 and 1. The first indent character used fixes the kind for the map, and a line
    // indented with the other kind is text. It is joined by one blank with its own blanks kept, so
    // "A" and "  more" become "A   more" with three. A link gets "Hyperlink: " in front of what
    // follows the keyword, whose own blank makes two.
    return {
        {"EmptyFileGivesOneProjectWithDefaultName", "", "= Project1\n"},
        {"LastLineWithoutLineBreak", "Plan\n\tA", "= Plan\n  A\n"},
        {"TabsGiveLevels", "Plan\r\n\tA\r\n\t\tB\r\n\tC\r\n", "= Plan\n  A\n    B\n  C\n"},
        {"BlanksReadLikeTabs", "Plan\n A\n  B\n C\n", "= Plan\n  A\n    B\n  C\n"},
        {"BlanksAfterTabsContinueTheText", "Plan\n\tA\n  more\n\tB\n", "= Plan\n  A   more\n  B\n"},
        {"TabsAfterBlanksContinueTheText", "Plan\n A\n\tmore\n", "= Plan\n  A \tmore\n"},
        {"LevelJumpTakenAsOne", "Plan\n\tA\n\t\t\tB\n\t\tC\n\tD\n",
         "= Plan\n  A\n    B\n    C\n  D\n"},
        {"StepBackSeveralLevels", "Plan\n\tA\n\t\tB\n\t\t\tC\n\tD\n",
         "= Plan\n  A\n    B\n      C\n  D\n"},
        {"PlainLinesJoinTheNameWithBlanks", "Plan\nof work\n\tA\nfirst\nsecond\n",
         "= Plan of work\n  A first second\n"},
        {"NoteKeepsBlankAfterKeywordAndJoinsLinesWithCrLf", "Plan\n\tA\n>>Note: one\ntwo\n\tB\n",
         "= Plan\n  A [ one|two]\n  B\n"},
        {"FirstTopicGivesRootNameAndNote", "Plan\n>>Note:x\n\tA\n", "= Plan [x]\n  A\n"},
        {"IndentedFirstTopicStaysTheRoot", "\tPlan\n\tA\n", "= Plan\n  A\n"},
        {"LinksBecomeNoteText", "Plan\n\tA\n>>Link: http://a\nhttp://b\n",
         "= Plan\n  A [Hyperlink:  http://a|Hyperlink: http://b]\n"},
        {"LinkAfterNote", "Plan\n\tA\n>>Note: n\n>>Link: l\n", "= Plan\n  A [ n|Hyperlink:  l]\n"},
        {"SecondNoteReplacesNoteAndLinks", "Plan\n\tA\n>>Note: n\n>>Link: l\n>>Note: m\n",
         "= Plan\n  A [ m]\n"},
        {"TwoMaps", "One\n\tA\n>>New Map\nTwo\n\tB\n", "= One\n  A\n= Two\n  B\n"},
        {"LeadingSeparatorGivesEmptyFirstProject", ">>New Map\nTwo\n", "= Project1\n= Two\n"},
        {"SeparatorIgnoresTrailingTextAndKeywordsAreCaseSensitive",
         "Plan\n\tA\n>>note: x\n>>New Map now\nNext\n", "= Plan\n  A >>note: x\n= Next\n"},
        {"IndentedKeywordIsATopic", "Plan\n\t>>Note: x\n", "= Plan\n  >>Note: x\n"},
        {"LineCutAtFirstCr", "Plan\r\n\tA\rjunk\r\n\tB\r\n", "= Plan\n  A\n  B\n"},
        {"LongLineIsReadWholeAndWhatFollowsToo", "Plan\n\t" + longName + "\n\tB\n",
         "= Plan\n  " + longName + "\n  B\n"},
        {"Utf8WithByteOrderMark", "\xEF\xBB\xBFPlan\n\tCaf\xC3\xA9\n", "= Plan\n  Caf\xC3\xA9\n"},
        {"Utf8WithoutByteOrderMark", "Plan\n\t\xE2\x82\xAC 5\n", "= Plan\n  \xE2\x82\xAC 5\n"},
        // Not UTF-8: the sibling product's code page; its undefined 0x81 keeps its value.
        {"Windows1252", "Plan\n\tCaf\xE9 \x80 \x81\n",
         "= Plan\n  Caf\xC3\xA9 \xE2\x82\xAC \xC2\x81\n"},
    };
}

class TextOutlineReadTest : public ::testing::TestWithParam<ReadCase>, public TextOutlineFixture {};

TEST_P(TextOutlineReadTest, ReadsIntoProjects) {
    ASSERT_TRUE(Read(GetParam().file));
    EXPECT_EQ(Dump(), GetParam().projects);
    // A transaction left open by the import would keep the depth above zero.
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextOutlineReadTest, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class TextOutlineTest : public ::testing::Test, public TextOutlineFixture {};

TEST_F(TextOutlineTest, ReadIsOneUndoStepAddedToWhatIsThere) {
    CQPProject* existing = AddProject();
    AddChild(Root(existing));
    // With the setup steps dropped, the import is the only thing left to undo.
    undo.ClearUndo();

    ASSERT_TRUE(Read("One\n\tA\n>>Note: n\n>>New Map\nTwo\n"));
    EXPECT_EQ(Dump(), "= Project1\n  T1\n= One\n  A [ n]\n= Two\n");

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Dump(), "= Project1\n  T1\n");
    // The first Undo removed both imported projects together; a second step would mean the import
    // was split.
    EXPECT_FALSE(undo.Undo());
}

TEST_F(TextOutlineTest, FailedReadsChangeNothing) {
    AddProject();
    const std::string before = Dump();
    std::filesystem::create_directory(folder.Path("folder"));

    // Has no kernel to import into. The file written next is valid, so the refusal cannot be
    // blamed on its content.
    COutlineCodec unbound;
    WriteAll(folder.Path("in.txt"), Bytes("Plan\n\tA\n"));
    EXPECT_FALSE(unbound.ReadFile(folder.Wide("in.txt"), 0));

    COutlineCodec codec(kernel.get());
    EXPECT_FALSE(codec.ReadFile(folder.Wide("missing.txt"), 0));
    // Opens, but reading fails: an error, not an empty import.
    EXPECT_FALSE(codec.ReadFile(folder.Wide("folder"), 0));
    // The file is the same valid one; only the second argument differs from the calls that
    // succeed.
    EXPECT_FALSE(codec.ReadFile(folder.Wide("in.txt"), 1));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);
}

TEST_F(TextOutlineTest, ReadsFromAPathWithNonAsciiCharacters) {
    WriteAll(folder.Path("pl\xC3\xA4n.txt"), Bytes("Plan\n\tA\n"));
    COutlineCodec codec(kernel.get());
    // The wide path must lead back to the file name created above, or opening it fails.
    ASSERT_TRUE(codec.ReadFile(folder.Wide("pl\xC3\xA4n.txt"), 0));
    EXPECT_EQ(Dump(), "= Plan\n  A\n");
}

// ---- Writing ----

TEST_F(TextOutlineTest, WritesEveryProjectByteForByte) {
    ScopedEnv locale("LC_ALL", "C.UTF-8");
    CQPProject* plan = AddProject();
    plan->GetRootTask()->SetName(u"Plan");
    plan->GetRootTask()->SetNote(u"Root note");
    CQPTreeItem* a = AddChild(Root(plan));
    a->GetObject()->SetName(u"A");
    // Every kind of line break in a note goes out as CR LF.
    a->GetObject()->SetNote(u"line1\r\nline2\nline3\rline4");
    // b and c keep their default names, which appear below as T2 and T3: the number counts all
    // child topics added, including the renamed ones.
    CQPTreeItem* b = AddChild(a);
    b->GetObject()->SetHyperlink(u"http://h", 0);
    CQPTreeItem* c = AddChild(Root(plan));
    c->GetObject()->SetNote(u"n");
    c->GetObject()->SetHyperlink(u"l", 0);
    AddProject();

    // Each line ends in CR LF, a note comes before a link, and the separator stands between
    // projects, with none after the last.
    const std::string tabs =
        "Plan\r\n>>Note: Root note\r\n"
        "\tA\r\n>>Note: line1\r\nline2\r\nline3\r\nline4\r\n"
        "\t\tT2\r\n>>Link: http://h\r\n"
        "\tT3\r\n>>Note: n\r\n>>Link: l\r\n"
        ">>New Map\r\n"
        "Project2\r\n";
    EXPECT_EQ(Write(0), tabs);

    std::string blanks = tabs;
    // Tabs occur in the expected text only as indents, so swapping each for one blank gives the
    // exact output of kind 1.
    for (char& ch : blanks) {
        ch = ch == '\t' ? ' ' : ch;
    }
    EXPECT_EQ(Write(1), blanks);

    // Unknown kinds leave the indent alone.
    COutlineCodec codec(kernel.get());
    codec.SetIndentCharacter(1);
    // Coming after 1, this tells an ignored value from one that falls back to tabs.
    codec.SetIndentCharacter(2);
    ASSERT_TRUE(codec.WriteProjects(folder.Path("again.txt").string(), true));
    EXPECT_EQ(Text(ReadAll(folder.Path("again.txt"))), blanks);
}

TEST_F(TextOutlineTest, EmptyDocumentWritesAnEmptyFile) {
    // The old content shows that the file is emptied even when there is nothing to write.
    WriteAll(folder.Path("out.txt"), Bytes("old content"));
    EXPECT_EQ(Write(), "");
}

TEST_F(TextOutlineTest, InsertedProjectsAreWrittenOnlyWhenAsked) {
    ScopedEnv locale("LC_ALL", "C.UTF-8");
    CQPProject* host = AddProject();
    AddChild(Root(host));
    CQPProject* shown = AddProject();
    AddChild(Root(shown));
    kernel->BeginTransaction();
    // Index 1 places the second project's root behind T1 in the host.
    ASSERT_NE(Root(host)->InsertProjectItem(1, Root(shown)), nullptr);
    kernel->EndTransaction();

    // The inserted project is written twice: inside the host, where its root becomes a topic and
    // its child sits one level deeper, and again as a map of its own. Without subprojects, the
    // copy inside the host goes and the separate map stays.
    EXPECT_EQ(Write(0, true),
              "Project1\r\n\tT1\r\n\tProject2\r\n\t\tT2\r\n>>New Map\r\nProject2\r\n\tT2\r\n");
    EXPECT_EQ(Write(0, false), "Project1\r\n\tT1\r\n>>New Map\r\nProject2\r\n\tT2\r\n");
}

// Text goes out in the user's locale encoding; what it cannot hold becomes "?".
TEST_F(TextOutlineTest, WritesInTheLocaleEncoding) {
    CQPProject* project = AddProject();
    // The accented letter and the euro sign exist in ISO-8859-15, the euro as 0xA4; the arrow and
    // the emoji do not. The emoji takes two UTF-16 units but must give one "?", not two.
    project->GetRootTask()->SetName(u"Caf\u00E9 \u20AC \u2192 \U0001F600");

    struct Case {
        const char* locale;
        std::string bytes;
    };
    const Case cases[] = {
        {"C.UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92 \xF0\x9F\x98\x80\r\n"},
        // The plain C locale would lose every letter beyond ASCII: UTF-8 as well.
        {"C", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92 \xF0\x9F\x98\x80\r\n"},
        {"en_US.ISO-8859-15", "Caf\xE9 \xA4 ? ?\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedEnv locale("LC_ALL", c.locale);
        // Created just to learn whether the system has the locale, then freed. The skip leaves the
        // whole test, so the case that may be missing stands last, after the others have been
        // checked.
        locale_t installed = newlocale(LC_CTYPE_MASK, c.locale, static_cast<locale_t>(nullptr));
        if (installed == static_cast<locale_t>(nullptr)) {
            GTEST_SKIP() << "locale " << c.locale << " is not installed";
        }
        freelocale(installed);
        EXPECT_EQ(Write(), c.bytes);
    }
}

TEST_F(TextOutlineTest, FailedWritesReportFalse) {
    AddProject();
    COutlineCodec unbound;
    EXPECT_FALSE(unbound.WriteProjects(folder.Path("out.txt").string(), true));
    // The unbound codec must fail before it creates the target file.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.txt")));

    COutlineCodec codec(kernel.get());
    EXPECT_FALSE(codec.WriteProjects(folder.Path("no/such/folder.txt").string(), true));
    // This device opens normally but refuses written data, and it does not exist on every system.
    // A short outline can sit in a buffer, so the error may surface only on flush or close, and
    // must still be reported.
    if (std::filesystem::exists("/dev/full")) {
        // The disk fills up: not a success.
        EXPECT_FALSE(codec.WriteProjects("/dev/full", true));
    }
}

// ---- Round trips ----

TEST_F(TextOutlineTest, WrittenOutlineReadsBackIntoANewDocument) {
    ScopedEnv locale("LC_ALL", "C.UTF-8");
    CQPProject* plan = AddProject();
    plan->GetRootTask()->SetName(u"Plan \u00E9");
    CQPTreeItem* a = AddChild(Root(plan));
    a->GetObject()->SetName(u"A");
    a->GetObject()->SetNote(u"word");
    AddChild(a)->GetObject()->SetName(u"B");
    CQPTreeItem* c = AddChild(Root(plan));
    c->GetObject()->SetName(u"C");
    c->GetObject()->SetHyperlink(u"http://x", 0);
    CQPProject* second = AddProject();
    // Keeps its default name, T4, because A, B and C used up the first three numbers.
    AddChild(Root(second))->GetObject()->SetNote(u"first\r\nsecond");

    for (int32_t indent : {0, 1}) {
        SCOPED_TRACE(indent);
        const std::string file = Write(indent);
        // A separate document, so its dump holds nothing but the imported projects.
        TextOutlineFixture other;
        ASSERT_TRUE(other.Read(file));
        // The blank behind a keyword stays in the note; a hyperlink comes back as note text.
        EXPECT_EQ(other.Dump(),
                  "= Plan \xC3\xA9\n  A [ word]\n    B\n  C [Hyperlink:  http://x]\n"
                  "= Project2\n  T4 [ first|second]\n");
    }
}

}  // namespace
