/*
 * Checks the way text from a project file takes from tag to value. A hash table of names is tested
 * first, then the tag table built on it, which knows the parents a tag may have, forwards its
 * start and end to a serializer and keeps the current cell of each tag. A cell collects the text
 * the parser delivers in UTF-8 pieces, and ReadCell passes it to a holder that turns it into a
 * date, time, duration, number or string. Holders are compared with sscanf, strtoll and strtod as
 * references. The vocabulary has to be built before its tags can be found, and handlers have no
 * effect until a serializer is set.
 */
#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/services/date_time.h"
#include "msproject/ms_project_tags.h"
#include "msproject/prop.h"
#include "msproject/xml_serializer.h"

namespace {

// Eight names in two buckets force chains, so a find or a removal has to compare names and not
// just buckets.
TEST(HashTable, AddFindRemoveWithCollidingBuckets) {
    // Two buckets: most names share a chain.
    CHashTable table(2);
    const char* names[] = {"Task", "Tasks", "UID", "Name", "A", "B", "C", "D"};
    for (const char* name : names)
        EXPECT_TRUE(table.AddName(name)) << name;
    // A name already present and a null name are both refused, and the table stays as it was.
    EXPECT_FALSE(table.AddName("UID"));
    EXPECT_FALSE(table.AddName(nullptr));
    for (const char* name : names) {
        CHashItem* item = table.Find(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_STREQ(item->GetName(), name);
    }
    EXPECT_EQ(table.Find("task"), nullptr);  // case-sensitive
    // A prefix of a stored name is no match; the comparison has to run to the terminator.
    EXPECT_EQ(table.Find("Tas"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);

    // Takes one name out of a shared chain. The second removal reports false, and the names left
    // must still be reachable through the chain.
    EXPECT_TRUE(table.Remove("Tasks"));
    EXPECT_FALSE(table.Remove("Tasks"));
    EXPECT_EQ(table.Find("Tasks"), nullptr);
    EXPECT_NE(table.Find("Task"), nullptr);
    EXPECT_NE(table.Find("D"), nullptr);
    table.DeleteAll();
    EXPECT_EQ(table.Find("Task"), nullptr);
}

// Fixes the exact hash values. For "AB" the bucket hash is 0x82 ^ 0x42 = 0xC0, bucket 192 of 512,
// and the full hash, which shifts by three bits, is 0x208 ^ 0x42 = 0x24A.
TEST(HashTable, HashesOfSignedBytes) {
    CHashTable table(512);
    // h = rotl16(h, 1) ^ c, then modulo the bucket count.
    EXPECT_EQ(table.BucketHash("AB"), ((0x41 << 1) ^ 0x42) % 512);
    EXPECT_EQ(table.FullHash("AB"), static_cast<uint32_t>((0x41 << 3) ^ 0x42));
    // A byte above 0x7F counts as negative.
    EXPECT_EQ(table.FullHash("\xE9"), 0xFFFFFFE9u % 0xFFFFFFFFu);
    // The bucket hash works in 16 bits: 0xE9 extended with its sign is 0xFFE9, and the remainder
    // by 512 is 0x1E9, bucket 489.
    EXPECT_EQ(table.BucketHash("\xE9"), 0xFFE9 % 512);
}

// Adding a longer name succeeds, but just its first 63 characters are kept. Two long names that
// agree in those are the same name, so the 64-character one is refused as a duplicate.
TEST(HashTable, LongNamesAreCutTo63Characters) {
    CHashTable table(16);
    const std::string longName(70, 'x');
    ASSERT_TRUE(table.AddName(longName.c_str()));
    CHashItem* item = table.Find(std::string(63, 'x').c_str());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::strlen(item->GetName()), 63u);
    EXPECT_FALSE(table.AddName(std::string(64, 'x').c_str()));
}

// Covers the three things a cell carries, attributes, text and raw data, and the flags that decide
// which of the first two it accepts.
TEST(ParamCell, AttributesTextAndCopies) {
    CNewParamCell cell(CNewParamCell::kAttributes | CNewParamCell::kText);
    EXPECT_FALSE(cell.HasContent());
    cell.AddAttribute(u"F", u"1,2");
    cell.AddAttribute(u"G", u"a,b");
    cell.AddAttribute(u"G", u"c");
    cell.AddAttribute(nullptr, u"x");
    // A comma in an attribute value reads back as a semicolon. Setting an attribute again replaces
    // its value, and one with a null name is ignored.
    EXPECT_EQ(*cell.GetAttribute(u"F"), u"1;2");
    EXPECT_EQ(*cell.GetAttribute(u"G"), u"c");
    EXPECT_EQ(cell.Attributes().size(), 4u);
    EXPECT_TRUE(cell.HasContent());

    cell.Text() = u"text";
    const char16_t cdata[] = u"<raw>";
    // The length is in bytes and includes the terminator: six units of two bytes make 12.
    cell.CData().Set(cdata, sizeof cdata);
    CNewParamCell copy(cell);
    EXPECT_EQ(copy.Text(), u"text");
    EXPECT_EQ(copy.Attributes(), cell.Attributes());
    EXPECT_EQ(std::u16string(copy.CData().GetData()), u"<raw>");
    EXPECT_EQ(copy.CData().GetLength(), static_cast<int32_t>(sizeof cdata));

    // Without the flags, neither attributes nor text are taken.
    CNewParamCell textOnly(CNewParamCell::kText);
    // The attribute is dropped silently, so the cell still counts as empty.
    textOnly.AddAttribute(u"F", u"1");
    EXPECT_FALSE(textOnly.HasContent());

    // Clearing drops the raw data as well as the text and attributes.
    copy.Clear();
    EXPECT_FALSE(copy.HasContent());
    EXPECT_EQ(copy.CData().GetData(), nullptr);
    // Raw data of length zero is the same as none: the pointer stays null although a buffer was
    // passed.
    copy.CData().Set(cdata, 0);
    EXPECT_EQ(copy.CData().GetData(), nullptr);
}

// Records the serializer calls with the field codes.
class RecordingSerializer : public CXmlSerializer {
public:
    void OnTaskStart(CNewXmlArch*) override { calls.push_back("TaskStart"); }
    void OnTaskEnd(CNewXmlArch*) override { calls.push_back("TaskEnd"); }
    // Compares the characters of the tag, not the pointer. A handler that passed on a wrong name
    // would show up as "?" in the list.
    void OnTimephasedDataStart(CNewXmlArch*, const char16_t* tag) override {
        calls.push_back(tag == std::u16string(u"TimephasedData") ? "TimephasedDataStart" : "?");
    }
    void OnPredecessorLinkEnd(CNewXmlArch*) override { calls.push_back("PredecessorLinkEnd"); }
    void OnResourceEnd(CNewXmlArch*) override { calls.push_back("ResourceEnd"); }
    void OnAssignmentEnd(CNewXmlArch*) override { calls.push_back("AssignmentEnd"); }
    void OnBaselineEnd(CNewXmlArch*) override { calls.push_back("BaselineEnd"); }
    // Keeps the code in the entry, so a test can tell which project field a tag was mapped to.
    void OnProjectField(CNewXmlArch*, int32_t code) override {
        calls.push_back("Field" + std::to_string(code));
    }
    void OnCalendarStart(CNewXmlArch*) override { calls.push_back("CalendarStart"); }
    void OnCalendarEnd(CNewXmlArch*) override { calls.push_back("CalendarEnd"); }
    void OnWeekDayStart(CNewXmlArch*) override { calls.push_back("WeekDayStart"); }
    void OnWeekDayEnd(CNewXmlArch*) override { calls.push_back("WeekDayEnd"); }
    void OnWorkingTimeEnd(CNewXmlArch*) override { calls.push_back("WorkingTimeEnd"); }
    void OnTypeEnd(CNewXmlArch*) override { calls.push_back("TypeEnd"); }

    // Calls in the order they arrived. The recorder never empties the list, so a test clears it
    // before each tag it looks at.
    std::vector<std::string> calls;
};

// Keeps the order in which the parents were registered; the vocabulary test compares that order
// too.
std::vector<std::string> ParentNames(CTagItem* item) {
    std::vector<std::string> names;
    for (CTagItem* parent : item->GetParents())
        names.push_back(parent->GetName());
    return names;
}

TEST(MSProjectTags, RegistersTheVocabularyWithItsParents) {
    CMSProjectTags tags;
    ASSERT_TRUE(tags.BuildTable());
    EXPECT_TRUE(tags.Query());

    // Tags such as Name and UID occur under several elements, so one item carries a list of
    // parents instead of one item existing for each place. Project has none, as the outermost
    // element.
    struct Case {
        const char* tag;
        std::vector<std::string> parents;
    } cases[] = {
        {"Project", {}},
        {"Name", {"Project", "Calendar", "Task", "Resource"}},
        {"CalendarUID", {"Project", "Task", "Resource"}},
        {"UID", {"Calendar", "Task", "TimephasedData", "Resource", "Assignment"}},
        {"Type", {"Task", "TimephasedData", "PredecessorLink", "Resource"}},
        {"Start", {"Task", "TimephasedData"}},
        {"WorkingTime", {"WorkingTimes"}},
        {"Cost", {"Baseline"}},
        {"Work", {"Assignment"}},
    };
    for (const Case& c : cases) {
        CTagItem* item = tags.FindNarrow(c.tag);
        ASSERT_NE(item, nullptr) << c.tag;
        EXPECT_EQ(ParentNames(item), c.parents) << c.tag;
    }
    // Neither word is part of the vocabulary, so both lookups must miss.
    EXPECT_EQ(tags.FindNarrow("NULL"), nullptr);
    EXPECT_EQ(tags.FindNarrow("SaveVersion"), nullptr);
    // Narrow and wide lookups lead to the same item, and the last one found stays available as the
    // cached item.
    EXPECT_EQ(tags.FindWide(u"Assignment"), tags.FindNarrow("Assignment"));
    EXPECT_EQ(tags.GetCached(), tags.FindNarrow("Assignment"));
    // A tag can be registered without a handler, so a caller has to check the delegate for null.
    EXPECT_EQ(tags.FindNarrow("Work")->GetDelegate(), nullptr);

    CTagItem* project = tags.FindNarrow("Project");
    CTagItem* task = tags.FindNarrow("Task");
    // A null parent means there is no enclosing element. Project accepts that because its own
    // parent list is empty; Task has parents and refuses it.
    EXPECT_TRUE(project->AcceptsParent(nullptr));
    EXPECT_FALSE(task->AcceptsParent(nullptr));
    EXPECT_TRUE(task->AcceptsParent(tags.FindNarrow("Tasks")));
    // Only the direct parent counts: Task belongs in Tasks, and being somewhere below Project is
    // not enough.
    EXPECT_FALSE(task->AcceptsParent(project));
}

// The answers for parents asked one after another, each the same as when asked first, whatever
// was asked before; a parent added later is accepted from then on.
TEST(TagTable, ParentsAreAcceptedWhateverWasAskedBefore) {
    CMSProjectTags tags;
    ASSERT_TRUE(tags.BuildTable());
    CTagItem* uid = tags.FindNarrow("UID");
    // Mixes accepted and refused parents and repeats some at once and some later, so an answer
    // remembered from one question would show if it were given to another.
    const char* const order[] = {"Task",     "Project",  "Project",       "Task",  "Assignment",
                                 "Tasks",    "Calendar", "Calendar",      "Tasks", "Assignment",
                                 "Resource", "Project",  "TimephasedData"};
    for (const char* parent : order) {
        // The expected answer is worked out from the parent list itself, independent of what
        // AcceptsParent may have kept.
        const std::vector<std::string> listed = ParentNames(uid);
        const bool expected = std::find(listed.begin(), listed.end(), parent) != listed.end();
        EXPECT_EQ(uid->AcceptsParent(tags.FindNarrow(parent)), expected) << parent;
    }
    EXPECT_FALSE(uid->AcceptsParent(nullptr));
    CTagItem* tasks = tags.FindNarrow("Tasks");
    // Asked before the parent is added, so the refusal has just been given when AddParent must
    // make it invalid.
    EXPECT_FALSE(uid->AcceptsParent(tasks));
    uid->AddParent(tasks);
    EXPECT_TRUE(uid->AcceptsParent(tasks));
    EXPECT_TRUE(uid->AcceptsParent(tags.FindNarrow("Task")));
    EXPECT_FALSE(uid->AcceptsParent(tags.FindNarrow("Project")));
}

TEST(MSProjectTags, EveryNameAndItsNearMissesFindTheirOwnItem) {
    CMSProjectTags tags;
    ASSERT_TRUE(tags.BuildTable());
    // An independent index of the vocabulary, the reference that the lookups below are held
    // against.
    std::map<std::string, CTagItem*> byName;
    for (CTagItem* item : tags.GetItems())
        byName.emplace(item->GetName(), item);
    // Keeps the loop from passing on a vocabulary that is empty or nearly so.
    ASSERT_GT(byName.size(), 50u);

    // Cuts the name to the compared length first, as the table does, so an overlong name is
    // expected to match an item with the same first 63 characters.
    const auto expected = [&byName](const std::string& name) -> CTagItem* {
        const auto it = byName.find(name.substr(0, CHashItem::kMaxNameLength));
        return it != byName.end() ? it->second : nullptr;
    };
    // Runs one name through both lookups. A miss must also reset the cached item to null;
    // otherwise a caller that reads the cache would get the item of an earlier name.
    const auto check = [&](const std::string& name) {
        CTagItem* want = expected(name);
        EXPECT_EQ(tags.FindNarrow(name.c_str()), want) << name;
        EXPECT_EQ(tags.GetCached(), want) << name;
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(tags.FindWide(wide.c_str()), want) << name;
        EXPECT_EQ(tags.GetCached(), want) << name;
        // The table's chains are the reference for names within the compared length.
        if (name.size() <= CHashItem::kMaxNameLength) {
            // The qualified call goes to the base class directly, past whatever shortcut the
            // derived lookups take.
            EXPECT_EQ(tags.CHashTable::Find(name.c_str()), want) << name;
        }
    };
    for (const auto& [name, item] : byName) {
        std::string lower = name, upper = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Near misses of each name: other case, a character missing at either end, one added at
        // either end, and a tail that takes it beyond the compared length. Some of these are real
        // names themselves, as "Task" + "s" is, so the index decides what is expected.
        const std::string cases[] = {name,
                                     lower,
                                     upper,
                                     name.substr(1),
                                     name.substr(0, name.size() - 1),
                                     "x" + name,
                                     name + "s",
                                     name + "x",
                                     name + std::string(CHashItem::kMaxNameLength, 'Z')};
        for (const std::string& c : cases)
            check(c);
        EXPECT_EQ(expected(name), item);
    }
    // Short, doubled and swapped letters: "Taks" and "Tsak" have the length and letters of "Task",
    // which a check by length and letter sum would confuse.
    for (const std::string name : {"", "T", "UI", "UIDD", "Taks", "Tsak", "Notes "})
        check(name);

    // A name beyond ASCII takes the UTF-8 path and finds nothing here.
    EXPECT_EQ(tags.FindWide(u"Task\u00e9"), nullptr);
    EXPECT_EQ(tags.FindWide(u"\u00e9"), nullptr);
    EXPECT_EQ(tags.FindNarrow("Task\xc3\xa9"), nullptr);
    // The same units truncated to their low byte are not mistaken for ASCII.
    EXPECT_EQ(tags.FindWide(u"\u0154ask"), nullptr);
}

TEST(MSProjectTags, ANameBufferReusedForAnotherNameFindsTheOtherItem) {
    CMSProjectTags tags;
    ASSERT_TRUE(tags.BuildTable());
    // One buffer each, rewritten between lookups as a parser or a caller may do.
    char narrow[80] = {};
    char16_t wide[80] = {};
    // Moves between hits, misses, prefixes and the empty name, and returns to "Task" after each
    // kind of change.
    const char* sequence[] = {"Task",  "Name", "Task", "Tas", "Tasks", "Task",
                              "Taskx", "UID",  "",     "UID", "Task"};
    for (const char* name : sequence) {
        const std::string text = name;
        std::memcpy(narrow, text.c_str(), text.size() + 1);
        // Runs up to and including the terminator, so that a shorter name is not followed by the
        // rest of a longer one.
        for (size_t i = 0; i <= text.size(); ++i)
            wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        // The cast holds because a tag table takes in tag items only; a plain hash item is
        // refused, as a later test checks.
        auto* want = static_cast<CTagItem*>(tags.CHashTable::Find(name));
        EXPECT_EQ(tags.FindNarrow(narrow), want) << name;
        EXPECT_EQ(tags.FindWide(wide), want) << name;
        EXPECT_EQ(tags.GetCached(), want) << name;
    }
    // A name kept at the same address is forgotten with its item.
    std::memcpy(narrow, "Work", 5);
    const char16_t work[] = u"Work";
    ASSERT_NE(tags.FindNarrow(narrow), nullptr);
    ASSERT_NE(tags.FindWide(work), nullptr);
    // Both lookups have just found this item through buffers that do not change. Removing it
    // destroys the item, so anything remembered for these addresses has to go with it.
    ASSERT_TRUE(tags.Remove("Work"));
    EXPECT_EQ(tags.FindNarrow(narrow), nullptr);
    EXPECT_EQ(tags.FindWide(work), nullptr);
    // The reverse case: the misses just above must not be remembered once the name exists again.
    ASSERT_TRUE(tags.AddName("Work"));
    EXPECT_STREQ(tags.FindNarrow(narrow)->GetName(), "Work");
    EXPECT_STREQ(tags.FindWide(work)->GetName(), "Work");
}

TEST(MSProjectTags, HandlersReachTheSerializer) {
    CMSProjectTags tags;
    ASSERT_TRUE(tags.BuildTable());
    // Without a serializer the handlers do nothing.
    tags.FindNarrow("Task")->GetDelegate()->Start(u"Task");

    RecordingSerializer serializer;
    tags.SetSerializer(&serializer);
    EXPECT_EQ(tags.GetSerializer(), &serializer);
    // Pairs of a tag and the one call it must cause, with the numeric code of the field. A swapped
    // code would put, say, the company into the title without any other sign.
    const std::pair<const char*, const char*> fields[] = {
        {"Title", "Field60"},          {"Company", "Field11"},
        {"Author", "Field5"},          {"StartDate", "Field55"},
        {"FinishDate", "Field28"},     {"CurrencyDigits", "Field16"},
        {"CurrencySymbol", "Field17"}, {"CurrencySymbolPosition", "Field18"},
        {"DaysPerMonth", "Field20"},   {"MinutesPerDay", "Field38"},
        {"MinutesPerWeek", "Field39"},
    };
    for (const auto& [tag, call] : fields) {
        serializer.calls.clear();
        CTagDelegateVoid* delegate = tags.FindNarrow(tag)->GetDelegate();
        // Runs the start and the end with empty text. One entry in the list then shows that the
        // field is reported once for the element, not at both ends.
        delegate->Start(u"");
        delegate->End(u"");
        EXPECT_EQ(serializer.calls, std::vector<std::string>{call}) << tag;
    }

    // The whole list of calls is compared, so a tag with just an end handler must stay silent at
    // its start. Name and UID do have a delegate, but it calls nothing on the serializer.
    const std::pair<const char16_t*, std::vector<std::string>> pairs[] = {
        {u"Calendar", {"CalendarStart", "CalendarEnd"}},
        {u"WeekDay", {"WeekDayStart", "WeekDayEnd"}},
        {u"WorkingTime", {"WorkingTimeEnd"}},
        {u"Task", {"TaskStart", "TaskEnd"}},
        {u"Type", {"TypeEnd"}},
        {u"Baseline", {"BaselineEnd"}},
        {u"TimephasedData", {"TimephasedDataStart"}},
        {u"PredecessorLink", {"PredecessorLinkEnd"}},
        {u"Resource", {"ResourceEnd"}},
        {u"Assignment", {"AssignmentEnd"}},
        {u"Name", {}},
        {u"UID", {}},
        // The calendar UID counts only directly inside the outermost element, which takes
        // an owner archive to tell.
        {u"CalendarUID", {}},
    };
    for (const auto& [tag, calls] : pairs) {
        serializer.calls.clear();
        CTagDelegateVoid* delegate = tags.FindWide(tag)->GetDelegate();
        delegate->Start(tag);
        delegate->End(tag);
        EXPECT_EQ(serializer.calls, calls);
    }
}

TEST(TagTable, CurrentCellsAndDefaultCells) {
    CMSProjectTags tags;
    ASSERT_TRUE(tags.BuildTable());
    // The tag is known but no element has been read, so there is no cell yet. Callers have to
    // expect null.
    EXPECT_EQ(tags.GetParamCellNarrow("UID"), nullptr);

    CNewParamCell first(CNewParamCell::kText | CNewParamCell::kAttributes);
    first.Text() = u"1";
    // Hands the cell to the item of the tag; from then on the table gives it out by name.
    tags.FindNarrow("UID")->SetCurrentCell(first);
    CNewParamCell second(CNewParamCell::kText | CNewParamCell::kAttributes);
    second.Text() = u"2";
    tags.FindNarrow("UID")->SetCurrentCell(second);
    // The second element of a name replaces the first one's cell.
    ASSERT_NE(tags.GetParamCellWide(u"UID"), nullptr);
    EXPECT_EQ(tags.GetParamCellWide(u"UID")->Text(), u"2");

    // A registration with text and attributes keeps a default cell that later cells merge into.
    const char16_t* attributes[] = {u"a", u"1", u"b", u"2"};
    ASSERT_TRUE(tags.AddTag("Extra", "Project", nullptr,
                            CNewParamCell::kText | CNewParamCell::kAttributes, u"default",
                            attributes, 4));
    CNewParamCell read(CNewParamCell::kText | CNewParamCell::kAttributes);
    read.Text() = u"read";
    read.AddAttribute(u"b", u"3");
    // Merging goes attribute by attribute: the text "read" replaces "default", b becomes 3, and a
    // keeps its default of 1 because the new cell does not mention it.
    tags.FindNarrow("Extra")->SetCurrentCell(read);
    CNewParamCell* merged = tags.GetParamCellNarrow("Extra");
    EXPECT_EQ(merged->Text(), u"read");
    EXPECT_EQ(*merged->GetAttribute(u"a"), u"1");
    EXPECT_EQ(*merged->GetAttribute(u"b"), u"3");

    // A later registration of a name only adds a parent.
    EXPECT_TRUE(tags.AddTag("Extra", "Task", nullptr, 0, nullptr, nullptr, 0));
    EXPECT_EQ(ParentNames(tags.FindNarrow("Extra")), (std::vector<std::string>{"Project", "Task"}));
    // An unknown parent is not an error: the call succeeds and the list stays at two parents.
    EXPECT_TRUE(tags.AddTag("Extra", "Unknown", nullptr, 0, nullptr, nullptr, 0));
    EXPECT_EQ(tags.FindNarrow("Extra")->GetParents().size(), 2u);

    // Plain names become tag items; removal drops the cache.
    EXPECT_TRUE(tags.AddName("Plain"));
    EXPECT_NE(tags.FindNarrow("Plain"), nullptr);
    EXPECT_TRUE(tags.Remove("Plain"));
    EXPECT_EQ(tags.FindNarrow("Plain"), nullptr);
    // The table refuses an item that is not a tag item, which is what makes it possible to treat
    // whatever it finds as one.
    EXPECT_FALSE(tags.AddItem(std::make_unique<CHashItem>("NotATag")));
}

TEST(TagTable, FindsEveryNameByNarrowAndWideNamesAsItGrowsAndShrinks) {
    CMSProjectTags tags;  // left empty: no vocabulary
    std::vector<std::string> names;
    // Three hundred names that differ only in their digits, enough to make the table grow many
    // times over from empty.
    for (int i = 0; i < 300; ++i) {
        names.push_back("Tag" + std::to_string(i));
        ASSERT_TRUE(tags.AddName(names.back().c_str())) << names.back();
    }
    // 67 characters long, so just the 63 letters are stored and the ending is lost.
    const std::string longName = std::string(63, 'L') + "-cut";
    ASSERT_TRUE(tags.AddName(longName.c_str()));
    // The literal is split so that the last hexadecimal escape does not take the following "e" as
    // another digit.
    ASSERT_TRUE(
        tags.AddName("Gr\xC3\xB6\xC3\x9F"
                     "e"));
    EXPECT_FALSE(tags.AddName("Tag7"));

    // Widens byte by byte, which is right for ASCII alone; names beyond it are looked up with wide
    // literals instead.
    const auto wide = [](const std::string& name) {
        return std::u16string(name.begin(), name.end());
    };
    // Narrow and wide lookup must agree on the very same item, or both must miss. The stored name
    // is compared with the first 63 characters of the one asked for.
    const auto expectFound = [&](const std::string& name, bool found) {
        CTagItem* narrow = tags.FindNarrow(name.c_str());
        EXPECT_EQ(narrow != nullptr, found) << name;
        EXPECT_EQ(tags.FindWide(wide(name).c_str()), narrow) << name;
        if (narrow != nullptr) {
            EXPECT_EQ(std::string(narrow->GetName()), name.substr(0, 63));
        }
    };
    for (const std::string& name : names)
        expectFound(name, true);
    // Names are compared on their first 63 bytes.
    expectFound(std::string(63, 'L'), true);
    // A different ending after 63 equal letters still finds the item, while 62 letters do not.
    expectFound(std::string(63, 'L') + "-other", true);
    expectFound(std::string(62, 'L'), false);
    EXPECT_NE(tags.FindWide(u"Größe"), nullptr);
    EXPECT_EQ(tags.FindWide(u"Größer"), nullptr);
    // Neighbours of stored names: one number past the end, another case, a trailing space and an
    // inserted zero.
    for (const char* absent : {"", "Tag", "Tag300", "tag1", "Tag1 ", "Tag01"})
        expectFound(absent, false);
    EXPECT_EQ(tags.FindNarrow(nullptr), nullptr);
    EXPECT_EQ(tags.FindWide(nullptr), nullptr);

    // Every other name removed: the rest are still found, the removed ones nowhere, and they
    // can come back.
    for (size_t i = 0; i < names.size(); i += 2)
        ASSERT_TRUE(tags.Remove(names[i].c_str())) << names[i];
    EXPECT_FALSE(tags.Remove(names[0].c_str()));
    // Names at even positions are gone and those at odd ones remain. A removal that broke a chain
    // or a probe sequence would lose some that should remain.
    for (size_t i = 0; i < names.size(); ++i)
        expectFound(names[i], i % 2 == 1);
    for (size_t i = 0; i < names.size(); i += 2)
        ASSERT_TRUE(tags.AddName(names[i].c_str())) << names[i];
    for (const std::string& name : names)
        expectFound(name, true);

    // After everything is deleted the table is still usable: the name is gone at first and can
    // then be added and found.
    tags.DeleteAll();
    expectFound(names[1], false);
    EXPECT_TRUE(tags.AddName(names[1].c_str()));
    expectFound(names[1], true);
}

double Ole(int32_t y, int32_t m, int32_t d, int32_t h, int32_t mi, int32_t s) {
    return CZRDateTime{y, m, d, h, mi, s, 0}.ToOleDate();
}

// When set is false, value is the default the holder was given, not something read from the text.
// The text may be null.
struct HolderCase {
    const char16_t* text;
    bool set;
    double value;
};

// Builds a new holder for each case, so a value read before cannot hide a failed read. The dates
// pass -7 as the default, which none of their texts gives.
template <typename Holder>
void ExpectHolder(const HolderCase& c, double defaultValue = 0.0) {
    Holder holder(defaultValue);
    holder.SetFromText(c.text);
    EXPECT_EQ(holder.IsSet(), c.set) << (c.text ? std::string(c.text, c.text + 1) : "null");
    EXPECT_NEAR(holder.GetValue(), c.value, 1e-12);
}

TEST(ValueHolders, Dates) {
    // Before day zero, 30 December 1899, the time of an OLE date counts away from zero: 29
    // December at 6:00 is day -1 with a fraction of .25, so about -1.25 and not -0.75. Without
    // separators "20070315T080000" splits into 2007, "0", 31, "5", and the next number meets the
    // "T", which ends the read.
    const HolderCase cases[] = {
        {u"2007-03-15T08:00:00", true, Ole(2007, 3, 15, 8, 0, 0)},
        {u"2007-03-15T08:30:45", true, Ole(2007, 3, 15, 8, 30, 45)},
        {u"1899-12-29T06:00:00", true, -1.249999999999912},
        {u"2007-03-15T08:00:00Z", true, Ole(2007, 3, 15, 8, 0, 0)},
        {u"2007/03/15.08h30m45", true, Ole(2007, 3, 15, 8, 30, 45)},
        // Numbers narrower than the fixed form, or white space between the fields.
        {u"2007-03-15T8:00:00", true, Ole(2007, 3, 15, 8, 0, 0)},
        {u"2007-03-15 08:00:00", true, Ole(2007, 3, 15, 8, 0, 0)},
        {u"2007-03-15T08:00:0", true, Ole(2007, 3, 15, 8, 0, 0)},
        {u"2007-3-5T08:00:00", true, Ole(2007, 3, 5, 8, 0, 0)},
        // A digit where a separator stands is the separator; a letter where a number stands
        // ends the date.
        {u"20070315T080000", false, -7.0},
        {u"2007-03-15", false, -7.0},  // five fields only: the default
        {u"garbage", false, -7.0},
        {u"", false, -7.0},
        {nullptr, false, -7.0},
    };
    for (const HolderCase& c : cases)
        ExpectHolder<CPropDate>(c, -7.0);
}

// Dates and durations read as sscanf reads them, bit for bit, whatever the form: the forms
// files use, and every way of leaving them.
TEST(ValueHolders, DatesAndDurationsReadAsSscanfReadsThem) {
    // The reference reader: six numbers with a separator between each two make 11 conversions, and
    // fewer leave the date unset. Text after the seconds is not looked at.
    const auto sscanfDate = [](const char* text, bool& set) {
        CZRDateTime fields;
        // Two bytes each, for one character and the terminator that %1s writes.
        char s1[2], s2[2], s3[2], s4[2], s5[2];
        // Both %d and %1s skip white space. In "2007-03-15 08:00:00" the separator after the day
        // is therefore the "0" of the hour, and the hour is read from the "8" that is left.
        set = std::sscanf(text, "%4d%1s%2d%1s%2d%1s%2d%1s%2d%1s%2d", &fields.year, s1,
                          &fields.month, s2, &fields.day, s3, &fields.hour, s4, &fields.minute, s5,
                          &fields.second) == 11;
        return set ? fields.ToOleDate() : 0.0;
    };
    // Signs count towards the width: "-007" gives the year -7. In "20070-3-15T08:00:00" the fifth
    // digit is taken as the separator and the month reads as -3; what matters is that the holder
    // gives the same result.
    const char* const dates[] = {
        "2007-03-15T08:00:00",
        "1899-12-30T00:00:00",
        "0001-01-01T00:00:00",
        "9999-12-31T23:59:59",
        "2007-13-45T25:61:61",
        "0000-00-00T00:00:00",
        "2007-03-15T08:00:00Z",
        "2007-03-15T08:00:00.5",
        "2007/03/15.08h30m45",
        "2007-03-15 08:00:00",
        "2007-03-15T08:00:0",
        "2007-03-15T08:00",
        "2007-03-15T08:00:",
        "2007-03-15T8:00:00",
        "2007\x7F"
        "03-15T08:00:00",
        "2007\xC3\xA9"
        "03-15T08:00:00",
        "20070-3-15T08:00:00",
        "-007-03-15T08:00:00",
        "+2007-03-15T08:00:00",
        " 2007-03-15T08:00:00",
        "2007-03-15T08:00:0x",
        "2007-03-15T08:00:-1",
        "2007",
        "",
        "-",
        "2007-03-15T08:00:00\x01",
    };
    // Each text read into a fresh copy of the holder, against the reference reader.
    const auto expectAsReference = [](const auto& fresh, const auto& texts, const auto& reference) {
        for (const char* text : texts) {
            bool set = false;
            const double expected = reference(text, set);
            // A copy of the untouched holder, so the text before cannot leave a value behind.
            auto holder = fresh;
            holder.SetFromUtf8(text);
            EXPECT_EQ(holder.IsSet(), set) << text;
            // An unset holder still returns its default, so both sides use 0 in that case. The
            // comparison has no tolerance.
            EXPECT_EQ(holder.IsSet() ? holder.GetValue() : 0.0, expected) << text;
        }
    };
    expectAsReference(CPropDate(-7.0), dates, sscanfDate);

    const auto sscanfDuration = [](const char* text, bool& set) {
        // Text that does not start with "PT" counts as set, with a length of zero. That is not the
        // same as unset, which leaves the default in place.
        if (std::strncmp(text, "PT", 2) != 0) {
            set = true;
            return 0.0;
        }
        int hours = 0, minutes = 0, seconds = 0;
        char s1[2], s2[2];
        // Five conversions are hours, a letter, minutes, a letter and seconds; the letter after
        // the seconds is not needed. Which letters they are does not matter either: "PT8.5H0M0S"
        // reads as 8, ".", 5, "H", 0 and gives 8 hours and 5 minutes.
        set = std::sscanf(text + 2, "%d%1s%d%1s%d", &hours, s1, &minutes, s2, &seconds) == 5;
        return set ? hours / 24.0 + minutes / 1440.0 + seconds / 86400.0 : 0.0;
    };
    const char* const durations[] = {
        "PT8H0M0S",
        "PT0H30M0S",
        "PT80H0M0S",
        "PT-8H0M0S",
        "PT8H-30M0S",
        "PT 8H 30M 0S",
        "PT8H0M",
        "PT8H",
        "PT",
        "P",
        "",
        "pT8H0M0S",
        "P8H0M0S",
        "PTH0M0S",
        "PT8.5H0M0S",
        "PT1234567890H0M0S",
        "PT12345678901H0M0S",
        "PT8H0M0SX",
        "PT8\xC3\xA9"
        "0M0S",
    };
    expectAsReference(CPropDuration(-7.0), durations, sscanfDuration);
}

TEST(ValueHolders, TimesAndDurations) {
    // A time is a fraction of a day: 8:30 is 8.5 / 24. Any single character may separate the
    // fields, but all three numbers are needed, so "8:30" stays unset.
    const HolderCase times[] = {
        {u"08:30:00", true, 8.5 / 24.0},
        {u"00:00:01", true, 1.0 / 86400.0},
        {u" 08:30:00", true, 8.5 / 24.0},
        {u"8.30.0", true, 8.5 / 24.0},
        {u"8:30", false, 0.0},
        {u"abc", false, 0.0},
    };
    for (const HolderCase& c : times)
        ExpectHolder<CPropTime>(c);

    // Durations are in days of 24 hours, so "PT8H0M0S" is 1 / 3 and not one working day. A missing
    // seconds field leaves the default, while an empty text counts as set to zero.
    const HolderCase durations[] = {
        {u"PT8H0M0S", true, 1.0 / 3.0},
        {u"PT0H30M0S", true, 1.0 / 48.0},
        {u"PT-8H0M0S", true, -1.0 / 3.0},
        {u"PT+8H0M0S", true, 1.0 / 3.0},
        {u"PT 8H 30M 0S", true, 8.5 / 24.0},
        {u"PT1234567890H0M0S", true, 1234567890.0 / 24.0},
        {u"PT8H0M", false, 0.0},
        {u"P1DT0H0M0S", true, 0.0},  // does not start with "PT"
        {u"", true, 0.0},
        {u"PT8H", false, 0.0},
        {nullptr, false, 0.0},
    };
    for (const HolderCase& c : durations)
        ExpectHolder<CPropDuration>(c);
}

TEST(ValueHolders, NumbersAndTexts) {
    struct IntCase {
        const char16_t* text;
        int value;
    } ints[] = {{u"42", 42}, {u" -7x", -7}, {u"abc", 0}, {u"99999999999", 2147483647}};
    // The default of 5 shows that text without a number still sets the holder: "abc" gives 0, not
    // 5. A value beyond the range of int stops at its limit.
    for (const IntCase& c : ints) {
        CPropInt holder(5);
        holder.SetFromText(c.text);
        EXPECT_TRUE(holder.IsSet());
        EXPECT_EQ(holder.GetValue(), c.value);
    }
    CPropInt unset(5);
    EXPECT_FALSE(unset.IsSet());
    EXPECT_EQ(unset.GetValue(), 5);

    CPropDouble number;
    number.SetFromText(u"1.5e2");
    EXPECT_EQ(number.GetValue(), 150.0);
    // Reading stops at the comma, so 2 is kept and the rest is ignored, whatever locale the
    // process runs in.
    number.SetFromText(u"2,5");  // a decimal comma is not a decimal point
    EXPECT_EQ(number.GetValue(), 2.0);

    CPropString text(u"default");
    EXPECT_EQ(text.GetValue(), u"default");
    text.SetFromText(u"Ärger & Co");
    EXPECT_EQ(text.GetValue(), u"Ärger & Co");
    // Null text brings the default back, even after another value was read.
    text.SetFromText(nullptr);
    EXPECT_EQ(text.GetValue(), u"default");
}

// Whole numbers as the C library reads them, on texts near the plain form: signs, spaces, leading
// zeros, digits to the edge of the range and past it, and junk after the number.
TEST(ValueHolders, IntegersReadAsStrtollReadsThem) {
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(3);
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    const char* const prefixes[] = {"", "", "", "-", "+", " ", "--", "0"};
    // The empty string is listed several times to make plain numbers more frequent than odd ones.
    const char* const suffixes[] = {"", "", "", "x", " ", ".5", "-"};
    for (int round = 0; round < 4000; ++round) {
        std::string text = prefixes[pick(8)];
        // Up to 21 digits, more than a long long can hold, with nines favoured so that many values
        // lie close to a limit.
        for (int digits = pick(22); digits > 0; --digits)
            text += static_cast<char>('0' + (pick(3) == 0 ? 9 : pick(10)));
        text += suffixes[pick(7)];
        const long long read = std::strtoll(text.c_str(), nullptr, 10);
        // strtoll stops at the limits of long long by itself; the result is then limited to the
        // range of int in the same way. 99999999999 fits a long long and becomes 2147483647.
        const int expected =
            read > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
            : read < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                     : static_cast<int>(read);
        const std::u16string wide(text.begin(), text.end());
        CPropInt holder;
        holder.SetFromText(wide.c_str());
        EXPECT_EQ(holder.GetValue(), expected) << text;
    }
}

TEST(ValueHolders, ReadCellOnlyWithContentAndClearsWhenAsked) {
    CPropInt holder(-1);
    // Neither a null cell nor a cell without content touches the holder, so a missing element
    // keeps the default.
    ReadCell<int>(nullptr, holder, false);
    EXPECT_FALSE(holder.IsSet());

    CNewParamCell cell(CNewParamCell::kText | CNewParamCell::kAttributes);
    ReadCell(&cell, holder, false);
    EXPECT_FALSE(holder.IsSet());

    cell.Text() = u"12";
    ReadCell(&cell, holder, false);
    EXPECT_EQ(holder.GetValue(), 12);
    EXPECT_EQ(cell.Text(), u"12");
    // With the last argument true the cell is emptied after reading, ready for the next element;
    // the holder keeps its value.
    ReadCell(&cell, holder, true);
    EXPECT_EQ(holder.GetValue(), 12);
    EXPECT_FALSE(cell.HasContent());
}

// strtod's answer in the C locale, which every number of a file is read with.
double CStrtod(const char* text) {
    // Created once and kept for the life of the process. Using it by name keeps the reference
    // independent of a locale that writes a decimal comma.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, nullptr, c);
}

// Compares doubles by their representation, because == would take -0.0 and 0.0 as equal.
uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What a holder keeps of strtod's answer: a value that is not finite reads as 0.
double FiniteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// The holder and the short path give strtod's double bit for bit; the short path takes the
// plain forms a file writes, so it is the one that runs on them. Texts strtod reads as nan, an
// infinity or out of range give 0 in the holder.
TEST(ValueHolders, DecimalsReadAsStrtodReadsThem) {
    struct DecimalCase {
        // The table marks where the short path ends: up to 15 digits and powers of ten up to 22 in
        // either direction. In that range both the digits and the power are exact as doubles, so
        // one multiplication or division rounds just once and gives the correctly rounded result.
        // Beyond it, as with 1e23 or 16 digits, strtod has to decide.
        const char* text;
        bool plain;  // read without strtod
    } cases[] = {
        {"0", true},
        {"12.5", true},
        {"-0", true},
        {"-0.0", true},
        {"+5", true},
        {"00012.500", true},
        {".5", true},
        {"5.", true},
        {"-.5e+2", true},
        {"1E-5", true},
        {"1e22", true},
        {"1e-22", true},
        {"0.1", true},
        {"0.3", true},
        {"123456789012345", true},
        {"0.000123456789012345", true},
        {"999999999999999e22", true},
        {"1e23", false},
        {"1e-23", false},
        {"1234567890123456", false},
        {"3.14159265358979323846264338327950288", false},
        {"9007199254740993", false},
        {"1.7976931348623157e308", false},
        {"4.9e-324", false},
        {"1e400", false},
        {"1e-400", false},
        {"0x10", false},
        {"inf", false},
        {"nan", false},
        {"-inf", false},
        {"NaN", false},
        {"infinity", false},
        {" 2", false},
        {"7.25  ", false},
        {"2,5", false},
        {"12x", false},
        {"1e", false},
        {"1e+", false},
        {"-", false},
        {".", false},
        {"", false},
        {"--1", false},
        {"1e99999999999999999999", false},
    };
    for (const DecimalCase& c : cases) {
        double fast = -1.0;
        // Refusing is checked as strictly as accepting: the short path must leave spaces, trailing
        // characters and incomplete exponents to strtod.
        EXPECT_EQ(hmp::msproject::ReadPlainDecimal(c.text, fast), c.plain) << c.text;
        if (c.plain) {
            EXPECT_EQ(Bits(fast), Bits(CStrtod(c.text))) << c.text;
        }
        CPropDouble holder;
        holder.SetFromText(std::u16string(c.text, c.text + std::strlen(c.text)).c_str());
        // Goes through the holder for each text, plain or not, so the fallback is covered too.
        EXPECT_EQ(Bits(holder.GetValue()), Bits(FiniteOrZero(CStrtod(c.text)))) << c.text;
    }

    // Random texts near the plain form: signs, leading zeros, points, exponents, junk.
    std::mt19937 random(11);
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    const char* const signs[] = {"", "", "-", "+", " ", "0", "00"};
    const char* const exponents[] = {"", "", "", "e", "E-", "e+", "e-0", "E2"};
    const char* const junk[] = {"", "", "", "", "x", " ", ".", "e", "-"};
    int plain = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = signs[pick(7)];
        // Up to 17 digits on either side of the point, so that many texts go past the 15 the short
        // path takes.
        for (int digits = pick(18); digits > 0; --digits)
            text += static_cast<char>('0' + pick(10));
        if (pick(2) == 0) {
            text += '.';
            for (int digits = pick(18); digits > 0; --digits)
                text += static_cast<char>('0' + pick(10));
        }
        text += exponents[pick(8)];
        // Adds a number of up to 29, which completes a bare exponent or goes past 22. A text that
        // ends in 2 is left alone, so "E2" also occurs as it stands.
        if (!text.empty() && text.back() != '2' && pick(2) == 0)
            text += std::to_string(pick(30));
        text += junk[pick(9)];
        double fast = 0.0;
        // The short path may refuse a text, but one it accepts must give exactly what strtod
        // gives.
        if (hmp::msproject::ReadPlainDecimal(text.c_str(), fast)) {
            ++plain;
            ASSERT_EQ(Bits(fast), Bits(CStrtod(text.c_str()))) << text;
        }
        CPropDouble holder;
        holder.SetFromText(std::u16string(text.begin(), text.end()).c_str());
        ASSERT_EQ(Bits(holder.GetValue()), Bits(FiniteOrZero(CStrtod(text.c_str())))) << text;
    }
    // Without this count the loop would also pass if the short path refused everything.
    EXPECT_GT(plain, 1000) << "the random texts hardly reach the short path";
}

// Text handed over in pieces as the parser delivers it, in UTF-8, and what the cell holds.
TEST(ParamCells, TextAppendedInPiecesReadsAsItsWideForm) {
    // The ascii flag tells whether the cell can still hand out its text as bytes; one piece beyond
    // ASCII ends that for the whole cell.
    struct TextCase {
        std::vector<std::string> pieces;
        std::u16string text;
        bool ascii;
    } cases[] = {
        {{"12", ".5"}, u"12.5", true},
        {{"\n\t\t", "Task 1 of the long name"}, u"\n\t\tTask 1 of the long name", true},
        {{"a\x0E"
          "b",
          "\x0E"},
         u"a\nb\n",
         true},
        {{std::string("ab\0cd", 5), "ef"}, u"abef", true},
        {{"0123456789abcdef\x0E"}, u"0123456789abcdef\n", true},
        {{"caf\xC3\xA9", " au lait"}, u"caf\u00E9 au lait", false},
        {{"1", "\xE4\xB8\xAD", "2"}, u"1\u4E2D2", false},
        {{"x\xEE\x80\x89y"}, u"x\ty", false},
        {{"x\xEE\x80\x8Ey"}, u"x\ny", false},
        {{"x\xEE\x80\x80y", "z"}, u"xz", false},
        {{}, u"", true},
    };
    for (const TextCase& c : cases) {
        CNewParamCell cell(CNewParamCell::kText);
        for (const std::string& piece : c.pieces)
            cell.AppendText(piece);
        // Byte 0x0E reads as a line break, and so does U+E00E, while U+E009 reads as a tab. A zero
        // byte or U+E000 ends its own piece and not the cell: "ab" is kept from the first piece
        // and "ef" is still appended.
        EXPECT_EQ(cell.AsciiText() != nullptr, c.ascii) << c.pieces.size();
        if (const char* ascii = cell.AsciiText()) {
            EXPECT_EQ(std::u16string(ascii, ascii + std::strlen(ascii)), c.text);
        }
        EXPECT_EQ(cell.HasContent(), !c.text.empty());
        // Copied before Text() is called on the original, so the copy starts from the text as it
        // was appended.
        const CNewParamCell copy(cell);
        EXPECT_EQ(copy.Text(), c.text);
        // Asking for the wide text is what widens it, and the append that follows has to reach
        // that form as well.
        EXPECT_EQ(cell.Text(), c.text);
        // Widened once, the text stays the same as more is appended.
        cell.AppendText("7");
        EXPECT_EQ(cell.Text(), c.text + u"7");
        cell.Clear();
        EXPECT_FALSE(cell.HasContent());
    }
}

// Pieces of every length up to beyond the word path's, with a byte that needs care at each place
// in turn, appended to a cell that holds text already: the cell reads as if each piece had been
// widened unit by unit.
TEST(ParamCells, EveryPieceLengthAndPlaceOfASpecialByte) {
    // The plain rule as a reference: 0x0E becomes a line break and other bytes keep their value.
    // It serves for ASCII only.
    const auto widened = [](const std::string& bytes) {
        std::u16string text;
        for (const char c : bytes)
            text += c == '\x0E' ? u'\n' : static_cast<char16_t>(c);
        return text;
    };
    // Forty bytes go past several machine words, so each possible remainder after whole words
    // occurs.
    for (size_t length = 0; length <= 40; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i)
            plain += static_cast<char>('a' + i % 26);
        // Text already in the cell moves the place where the piece is written: not at all, by
        // three bytes, or by sixty.
        for (const std::string& lead :
             {std::string(), std::string("\n\t\t"), std::string(60, 'x')}) {
            CNewParamCell cell(CNewParamCell::kText);
            cell.AppendText(lead);
            cell.AppendText(plain);
            ASSERT_NE(cell.AsciiText(), nullptr);
            EXPECT_EQ(std::string(cell.AsciiText()), lead + plain);
            for (size_t at = 0; at < length; ++at) {
                // One byte is converted, one is the highest in ASCII and stays as it is, and one
                // ends the piece. Each has to be noticed at any position in a word.
                for (const char special : {'\x0E', '\x7F', '\0'}) {
                    std::string piece = plain;
                    piece[at] = special;
                    CNewParamCell marked(CNewParamCell::kText);
                    marked.AppendText(lead);
                    marked.AppendText(piece);
                    // With a zero byte at position 3, say, just the first three bytes of the piece
                    // are kept.
                    const std::string kept = special == '\0' ? piece.substr(0, at) : piece;
                    EXPECT_EQ(marked.Text(), widened(lead + kept)) << length << " " << at;
                }
                // A byte beyond ASCII: the piece is converted as UTF-8.
                std::string piece = plain;
                // Two bytes replace one, but they widen to a single unit, so the expected text
                // keeps its length and changes only at this position.
                piece.replace(at, 1, "\xC3\xA9");
                CNewParamCell marked(CNewParamCell::kText);
                marked.AppendText(lead);
                marked.AppendText(piece);
                EXPECT_EQ(marked.AsciiText(), nullptr);
                std::u16string expected = widened(lead + plain);
                expected[lead.size() + at] = u'\u00E9';
                EXPECT_EQ(marked.Text(), expected) << length << " " << at;
            }
        }
    }
}

// A cell read and emptied again and again keeps no text from one element to the next, whatever
// was written to it in between.
TEST(ParamCells, ClearEmptiesWhatEveryWriterStored) {
    CNewParamCell cell(CNewParamCell::kText | CNewParamCell::kAttributes);
    // Each writer leaves the cell in a different state: bytes, wide text, attributes, raw data, a
    // mixture, text widened halfway, or a copy of another cell. One cell goes through them all.
    const std::vector<std::function<void(CNewParamCell&)>> writers = {
        [](CNewParamCell& c) { c.AppendText("12"); },
        [](CNewParamCell& c) { c.AppendText("caf\xC3\xA9"); },
        [](CNewParamCell& c) { c.Text() = u"wide"; },
        [](CNewParamCell& c) { c.AddAttribute(u"F", u"1,2"); },
        [](CNewParamCell& c) { c.CData().Set(u"cdata", 12); },
        // Plain text beside what else a cell holds.
        [](CNewParamCell& c) {
            c.AppendText("12");
            c.CData().Set(u"cdata", 12);
        },
        [](CNewParamCell& c) {
            c.AddAttribute(u"F", u"1");
            c.AppendText("12");
        },
        [](CNewParamCell& c) {
            c.AppendText("12");
            c.Text();
            c.AppendText("34");
        },
        [](CNewParamCell& c) {
            CNewParamCell other(CNewParamCell::kText);
            other.AppendText("copied");
            c.Assign(other);
        },
    };
    for (size_t i = 0; i < writers.size(); ++i) {
        cell.Reset(CNewParamCell::kText | CNewParamCell::kAttributes);
        writers[i](cell);
        // Raw data is asked for separately, so the check also holds for the writer that stores
        // nothing else.
        EXPECT_TRUE(cell.HasContent() || cell.CData().GetData() != nullptr) << i;
        cell.Clear();
        EXPECT_FALSE(cell.HasContent()) << i;
        EXPECT_EQ(cell.CData().GetData(), nullptr) << i;
        EXPECT_EQ(cell.Text(), u"") << i;
        // The call to Text() just above may have left the cell in its wide form. A second clear
        // must make it a byte cell again, empty but not null.
        cell.Clear();
        ASSERT_NE(cell.AsciiText(), nullptr);
        EXPECT_STREQ(cell.AsciiText(), "") << i;
    }
}

// A holder reads the same value from a cell whose text came from the parser as bytes as from
// one whose text was set as UTF-16.
TEST(ParamCells, HoldersReadBytesAsTheyReadWideText) {
    const char* const texts[] = {"42",
                                 "-7",
                                 " 12x",
                                 "99999999999",
                                 "12.5",
                                 "1.5e2",
                                 "2,5",
                                 "-0",
                                 "abc",
                                 "",
                                 "2007-03-15T08:00:00",
                                 "2007-3-15T8:00:00",
                                 "2007-03-15",
                                 "08:30:00",
                                 "8.30.0",
                                 "PT8H30M0S",
                                 "PT 8H 30M 0S",
                                 "P1DT0H0M0S",
                                 "PT8H"};
    // Takes the holder by value and copies it twice, so both reads start from the same default and
    // neither sees the other's result.
    const auto readBoth = [](const std::string& text, auto holder) {
        CNewParamCell bytes(CNewParamCell::kText);
        bytes.AppendText(text);
        CNewParamCell wide(CNewParamCell::kText);
        // Assigning to Text() bypasses the byte form, so this cell holds UTF-16 from the start.
        wide.Text() = std::u16string(text.begin(), text.end());
        auto fromBytes = holder;
        auto fromWide = holder;
        ReadCell(&bytes, fromBytes, false);
        ReadCell(&wide, fromWide, false);
        EXPECT_EQ(fromBytes.IsSet(), fromWide.IsSet()) << text;
        EXPECT_EQ(fromBytes.GetValue(), fromWide.GetValue()) << text;
    };
    for (const char* text : texts) {
        // Set apart from the default, so a holder left unset shows.
        readBoth(text, CPropInt(-5));
        readBoth(text, CPropDouble(-5.0));
        readBoth(text, CPropDate(-5.0));
        readBoth(text, CPropTime(-5.0));
        readBoth(text, CPropDuration(-5.0));
        readBoth(text, CPropString(u"unset"));
    }

    // Beyond ASCII a holder reads UTF-8 as it reads the same text in UTF-16.
    struct WideCase {
        // The texts contain an accented letter, digits outside ASCII, a no-break space, a
        // zero-width space and a letter after a complete duration. Each must stop a number or be
        // kept in a string the same way in both encodings.
        const char* utf8;
        const char16_t* wide;
    } wideCases[] = {{"caf\xC3\xA9", u"caf\u00E9"},
                     {"\xD9\xA1\xD9\xA2", u"\u0661\u0662"},
                     {"12\xC2\xA0", u"12\u00A0"},
                     {"2007-03-15T08:00:00\xE2\x80\x8B", u"2007-03-15T08:00:00\u200B"},
                     {"PT8H0M0S\xC3\xA4", u"PT8H0M0S\u00E4"}};
    // Calls the holder directly without a cell, which tests its two entry points on their own.
    const auto readSame = [](const WideCase& c, auto holder) {
        auto fromUtf8 = holder;
        auto fromWide = holder;
        fromUtf8.SetFromUtf8(c.utf8);
        fromWide.SetFromText(c.wide);
        EXPECT_EQ(fromUtf8.IsSet(), fromWide.IsSet()) << c.utf8;
        EXPECT_EQ(fromUtf8.GetValue(), fromWide.GetValue()) << c.utf8;
    };
    for (const WideCase& c : wideCases) {
        readSame(c, CPropInt(-5));
        readSame(c, CPropDouble(-5.0));
        readSame(c, CPropDate(-5.0));
        readSame(c, CPropDuration(-5.0));
        readSame(c, CPropString(u"unset"));
    }
    CPropString name;
    // Also checks the value itself, since the comparison above would pass if both forms were wrong
    // in the same way.
    name.SetFromUtf8("caf\xC3\xA9");
    EXPECT_EQ(name.GetValue(), u"caf\u00E9");
}

}  // namespace
