// Whole-kernel and partial (copy and paste) save and load: fresh ids, the id translation, the
// re-binding of references, and strict loads that leave the kernel as it was on bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "tests/framework/kernel_persistence_support.h"

namespace {

using namespace kernel_test;
using hmp::kernel::LoadError;
using Bytes = std::vector<uint8_t>;

// Little-endian bytes built by hand, for the damaged inputs.
class ByteWriter {
public:
    // The value goes to uint32_t first, so the right shifts work on plain bits even for negative
    // numbers. 11 becomes 0B 00 00 00 and -1 becomes four FF bytes. Returning the writer itself
    // lets a whole document be built in one chained expression.
    ByteWriter& I32(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(bits >> shift));
        }
        return *this;
    }
    // A node record: class, saved id, number, next reference, then the link list.
    ByteWriter& Node(int32_t saved_id, int32_t number, int32_t next,
                     std::vector<int32_t> links = {}) {
        // The link count is taken from the list, so a record built here agrees with itself:
        // Node(5, 1, 6) gives five values, 20 bytes, the last of them a count of 0. Cases that
        // need a wrong count write the record value by value with I32 instead.
        I32(kNodeClass).I32(saved_id).I32(number).I32(next).I32(static_cast<int32_t>(links.size()));
        for (int32_t link : links) {
            I32(link);
        }
        return *this;
    }
    // Takes single bytes, for input that must stop in the middle of a four-byte value.
    ByteWriter& Raw(std::initializer_list<uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }
    // Read at the end of a chain that usually starts from a temporary writer. The callers copy it
    // or use it within the same expression; a reference kept longer would outlive the writer.
    Bytes bytes;
};

// Everything a load may change, as text: every object with its data, the properties, the
// translation map and the load state.
std::string Describe(NodeKernel& k) {
    // Tests compare this text before and after a failed load, so a field left out here is a change
    // they cannot notice. Data added to the test classes should be added here too.
    std::string out;
    for (const auto& [id, object] : k.Objects().GetObjects()) {
        out += std::to_string(id) + ":" + std::to_string(object->GetClassID());
        // Objects of other classes give just their id and class id here. The managers' own data
        // follows after the loop.
        if (auto* node = dynamic_cast<CTestNode*>(object)) {
            CTestNodeProp* record = node->Record();
            out += " n" + std::to_string(record->number) + " ->" +
                   std::to_string(record->next.GetObjectID());
            // Each link adds its id in list order, so a reordered, shortened or unbound list
            // changes the text as well.
            for (const NodeRef& link : record->links) {
                out += "," + std::to_string(link.GetObjectID());
            }
        }
        out += "\n";
    }
    out += "gen " + std::to_string(k.Nodes()->Record()->generation) + "\n";
    // The property ids that the fixture and the damaged inputs use. A property that is not set
    // adds no line, so one that appears or vanishes also shows up.
    for (int32_t id : {0x101, 0x102, 0x110}) {
        if (const CZRVariant* value = k.Properties()->GetProperty(id)) {
            out += "prop " + std::to_string(id) + " type " + std::to_string(value->GetType()) +
                   " " + std::to_string(value->GetAsDouble()) + "\n";
        }
    }
    for (const auto& [saved, now] : k.Objects().GetIDTranslation()) {
        out += "t " + std::to_string(saved) + "=" + std::to_string(now) + "\n";
    }
    // Both flags add text only while set, so a load that fails without resetting its state differs
    // from the text taken before it.
    out += k.Objects().IsLoading() ? "loading\n" : "";
    out += k.Objects().IsRecordingTranslations() ? "recording\n" : "";
    out += "refs " + std::to_string(k.Objects().GetObjectRefs().size()) + "\n";
    out += "version " + std::to_string(k.Objects().GetLoadedFormatVersion()) + "\n";
    return out;
}

// Nodes 1 to 4: 1 -> 2, 2 -> 3 (links 1, 4), 3 -> 1, 4 -> itself; node 5 deleted, linked from
// node 4.
class KernelPersistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.kernel->BeginTransaction();
        // Node n ends up at nodes[n - 1]. All five are created before the first Link call, because
        // Link(1, 2) already needs the second one.
        for (int32_t number = 1; number <= 5; ++number) {
            nodes.push_back(source.AddNode(number));
        }
        Link(1, 2);
        Link(2, 3, {1, 4});
        Link(3, 1);
        Link(4, 4, {5});
        source.Nodes()->Record()->generation = 17;
        source.Properties()->SetInt(0x102, 8);
        source.Properties()->SetString(0x110, u"Task");
        source.kernel->EndTransaction();
        // A later step deletes node 5; it stays in the kernel for undo.
        source.kernel->BeginTransaction();
        nodes[4]->MarkDeleted();
        source.kernel->EndTransaction();
    }

    // Takes node numbers, counted from 1, not object ids. The next reference is replaced while
    // links are appended, so Link(2, 3, {1, 4}) leaves node 2 with next 3 and links 1 and 4.
    void Link(int32_t from, int32_t next, std::vector<int32_t> links = {}) {
        CTestNodeProp* record = nodes[from - 1]->Record();
        record->next.Assign(nodes[next - 1]);
        for (int32_t link : links) {
            record->links.emplace_back(nodes[link - 1]);
        }
    }

    // The numbers a loaded node's references lead to, -1 for an empty one.
    static std::vector<int32_t> LinkedNumbers(CTestNode* node) {
        // The next reference comes first and the links follow in stored order, so node 2 of the
        // fixture reads {3, 1, 4}. Comparing numbers instead of ids lets a test state its
        // expectation without knowing the fresh ids.
        std::vector<int32_t> numbers;
        CTestNodeProp* record = node->Record();
        numbers.push_back(record->next ? record->next->Record()->number : -1);
        for (const NodeRef& link : record->links) {
            numbers.push_back(link ? link->Record()->number : -1);
        }
        return numbers;
    }

    NodeKernel source;
    // Plain pointers in order of node number. They are kept so that tests can ask for the ids the
    // nodes had when saved.
    std::vector<CTestNode*> nodes;
};

TEST_F(KernelPersistenceTest, WholeKernelComesBackWithFreshIdsAndReboundReferences) {
    const Bytes saved = source.Save();

    NodeKernel target;
    // Two nodes of its own give the target a different id sequence from the source, so keeping the
    // saved ids by mistake would show.
    target.AddNode(100);
    target.AddNode(101);
    // Taken before the load: each loaded node must have an id at or above this one, which proves
    // that no id already in use was handed out again.
    const int32_t first_fresh_id = target.Objects().GetNextObjectID();
    const int32_t steps = target.undo.GetUndoCount();
    // Drops the entries made while the target was set up, so the log below holds the load's
    // entries alone.
    target.log.clear();

    ASSERT_TRUE(target.Load(saved));
    EXPECT_EQ(target.undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(target.Objects().GetLoadError(), LoadError::kNone);
    EXPECT_EQ(target.Objects().GetLoadedFormatVersion(), 1);
    // One transaction, one undo group.
    EXPECT_EQ(target.log, (Log{"undo:begin-group", "undo:end-group"}));
    EXPECT_EQ(target.Nodes()->begin_loads, 1);
    EXPECT_EQ(target.Nodes()->end_loads, 1);
    EXPECT_FALSE(target.Objects().IsLoading());
    EXPECT_FALSE(target.Objects().IsRecordingTranslations());

    // The managers were reused, not duplicated; the deleted node was not stored.
    EXPECT_EQ(target.Objects().GetObjects().size(), 2u + 2u + 4u);
    // The target's own manager now carries the 17 from the source: its record was filled in place
    // from the stored one.
    EXPECT_EQ(target.Nodes()->Record()->generation, 17);
    ASSERT_NE(target.Properties()->GetProperty(0x102), nullptr);
    EXPECT_EQ(target.Properties()->GetProperty(0x102)->GetAsInt64(), 8);
    EXPECT_EQ(std::u16string(target.Properties()->GetProperty(0x110)->GetString()), u"Task");

    const std::map<int32_t, int32_t>& translation = target.Objects().GetIDTranslation();
    // Two managers and four nodes were stored. The managers have entries too, although no new
    // objects were made for them; deleted node 5 has none.
    EXPECT_EQ(translation.size(), 2u + 4u);
    for (int32_t number = 1; number <= 4; ++number) {
        const int32_t saved_id = nodes[number - 1]->GetObjectID();
        ASSERT_EQ(translation.count(saved_id), 1u) << number;
        CTestNode* loaded = target.Node(translation.at(saved_id));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Record()->number, number);
        EXPECT_GE(loaded->GetObjectID(), first_fresh_id);
        // With true as second argument the id is looked up as a saved id, through the translation,
        // so it finds the loaded node even if a target object carries the same number.
        EXPECT_EQ(target.Objects().FindObjectById(saved_id, true), loaded);
    }
    EXPECT_EQ(LinkedNumbers(target.NodeNumbered(1)), (std::vector<int32_t>{2}));
    EXPECT_EQ(LinkedNumbers(target.NodeNumbered(2)), (std::vector<int32_t>{3, 1, 4}));
    EXPECT_EQ(LinkedNumbers(target.NodeNumbered(3)), (std::vector<int32_t>{1}));
    // The reference to the deleted node was stored as -1.
    EXPECT_EQ(LinkedNumbers(target.NodeNumbered(4)), (std::vector<int32_t>{4, -1}));
    EXPECT_EQ(target.NodeNumbered(4)->Record()->links[0].GetObjectID(), -1);
    // A bound reference carries its object's new id.
    CTestNode* two = target.NodeNumbered(2);
    EXPECT_EQ(two->Record()->next.GetObjectID(), target.NodeNumbered(3)->GetObjectID());
    // References wait in this list until the load can bind them. Entries left over would point
    // into records that may have changed since.
    EXPECT_TRUE(target.Objects().GetObjectRefs().empty());
}

// A damaged file whose reference names an id it never stored must not reach whatever object
// of the open kernel carries that id now.
TEST_F(KernelPersistenceTest, AReferenceToAnIdTheFileDoesNotHoldComesBackEmpty) {
    NodeKernel target;
    CTestNode* bystander = target.AddNode(100);
    // Taken from the live object, so the file is sure to name an id that is in use in the target.
    const int32_t taken = bystander->GetObjectID();
    // Node 1 names the bystander's id as next and as a link; node 2 names node 1.
    const Bytes file = ByteWriter()
                           .I32(11)
                           .I32(2)
                           .Node(taken + 50, 1, taken, {taken, taken + 51})
                           .Node(taken + 51, 2, taken + 50)
                           .bytes;
    ASSERT_TRUE(target.Load(file));
    // The id of the bystander is not among the two saved ids, taken + 50 and taken + 51, so next
    // and the first link come back empty. The second link, taken + 51, is node 2, which gives {-1,
    // -1, 2}.
    EXPECT_EQ(LinkedNumbers(target.NodeNumbered(1)), (std::vector<int32_t>{-1, -1, 2}));
    EXPECT_EQ(LinkedNumbers(target.NodeNumbered(2)), (std::vector<int32_t>{1}));
    EXPECT_EQ(bystander->Record()->number, 100);
}

TEST_F(KernelPersistenceTest, SavingByAnIdFromTheLoadedDocumentTakesTheRenumberedObject) {
    NodeKernel target;
    target.AddNode(100);
    ASSERT_TRUE(target.Load(source.Save()));
    const int32_t saved_id = nodes[2]->GetObjectID();
    // Guards the test itself: the saved id must mean different objects with and without the
    // translation, or the save below would prove nothing.
    ASSERT_NE(target.Objects().FindObjectById(saved_id, false),
              target.Objects().FindObjectById(saved_id, true));

    // Passes the id from the source document, not the current one. SaveObjects has to go through
    // the translation to find node 3.
    const Bytes payload = target.SaveObjects({saved_id});
    NodeKernel third;
    std::map<int32_t, int32_t> translation;
    ASSERT_TRUE(third.Paste(payload, translation));
    // A single entry shows that one object was written: the object that now carries the number
    // saved_id did not travel along.
    ASSERT_EQ(translation.size(), 1u);
    // Written under its current id in the target, which is what the payload carries.
    EXPECT_EQ(translation.begin()->first, target.NodeNumbered(3)->GetObjectID());
    EXPECT_NE(third.NodeNumbered(3), nullptr);
}

// Older documents name classes by ids that the decoder maps to today's.
class CRenamingDecoder : public CZRClassIDDecoderT<ql_ClassID> {
public:
    // Maps the one old id, 0x21, to the node class and hands other ids back unchanged. The version
    // is noted so the test can check that the decoder is given the one from the file header.
    ql_ClassID DecodeClassID(ql_ClassID stored, int32_t loaded_format_version) const override {
        seen_version = loaded_format_version;
        return stored == 0x21 ? kNodeClass : stored;
    }
    // Mutable because DecodeClassID is const. It starts at -1, which differs from the 4 in the
    // test document, so a decoder that was never called is noticed.
    mutable int32_t seen_version = -1;
};

TEST_F(KernelPersistenceTest, TheClassIdDecoderTranslatesStoredClassIds) {
    NodeKernel target;
    CRenamingDecoder decoder;
    target.Objects().SetClassIDDecoder(&decoder);
    // Version 4, one record, class 0x21, saved id 0, number 7, next 0, no links.
    const Bytes old_document =
        ByteWriter().I32(4).I32(1).I32(0x21).I32(0).I32(7).I32(0).I32(0).bytes;
    ASSERT_TRUE(target.Load(old_document));
    EXPECT_EQ(decoder.seen_version, 4);
    EXPECT_EQ(target.Objects().GetLoadedFormatVersion(), 4);
    ASSERT_NE(target.NodeNumbered(7), nullptr);
    // Next holds 0, which is the node's own saved id, so the node must end up pointing at itself.
    // Zero is an ordinary id in a file; -1 marks an empty reference.
    EXPECT_EQ(target.NodeNumbered(7)->Record()->next.Get(), target.NodeNumbered(7));
}

TEST_F(KernelPersistenceTest, StoresLiveObjectsInAscendingIdWithTheirSavedIds) {
    // Destroy node 3 and keep node 5 deleted: the list holds the managers and nodes 1, 2, 4.
    source.kernel->BeginTransaction();
    // The id has to be read before the delete, after which nodes[2] no longer points to an object.
    const int32_t gone = nodes[2]->GetObjectID();
    delete nodes[2];
    source.kernel->EndTransaction();

    const Bytes saved = source.Save();
    // The archive takes a pointer to non-const bytes, hence the cast; with true as last argument
    // it reads from them.
    CZRArch reader(const_cast<uint8_t*>(saved.data()), saved.size(), true);
    int32_t version = 0;
    int32_t count = 0;
    reader >> version >> count;
    EXPECT_EQ(version, 1);
    // Two managers plus nodes 1, 2 and 4. The count must match the records that follow, because
    // the loop below relies on it.
    EXPECT_EQ(count, 5);

    std::vector<int32_t> saved_ids;
    for (int32_t i = 0; i < count; ++i) {
        int32_t class_id = 0;
        int32_t object_id = 0;
        reader >> class_id >> object_id;
        saved_ids.push_back(object_id);
        // Records carry no length, so each body has to be read in full according to its class. One
        // value too few or too many would make the next class id come from the wrong place.
        if (class_id == kNodeClass) {
            int32_t number = 0;
            int32_t next = 0;
            std::vector<NodeRef> links;
            reader >> number >> next;
            source.Objects().ReadObjectRefList(reader, links);
            // Node 2 had node 3 as next, and node 3 is destroyed by now.
            if (number == 2) {
                EXPECT_EQ(next, -1) << "a reference to a destroyed object is stored as -1";
            }
        } else if (class_id == kNodeManagerClass) {
            int32_t generation = 0;
            reader >> generation;
        } else {
            // A temporary property object takes in the record just to move the reader past it; its
            // contents are not checked.
            CZRKernelProperty<ql_ClassID, 2>(nullptr).Serialize(reader);
        }
    }
    EXPECT_FALSE(reader.IsFailed());
    // Nothing may follow the last record, so the count in the header covers the whole of the data.
    EXPECT_EQ(reader.GetRemaining(), 0);
    // The comparison is by position, so it checks the ascending order as well as which objects
    // were stored.
    const std::vector<int32_t> expected{source.Nodes()->GetObjectID(),
                                        source.Properties()->GetObjectID(), nodes[0]->GetObjectID(),
                                        nodes[1]->GetObjectID(), nodes[3]->GetObjectID()};
    EXPECT_EQ(saved_ids, expected);
    EXPECT_EQ(std::count(saved_ids.begin(), saved_ids.end(), gone), 0);
}

TEST_F(KernelPersistenceTest, PasteKeepsOnlyReferencesInsideThePayload) {
    // Nodes 1 and 2 travel; node 2's references to 3 and 4 point outside the payload. An id
    // nobody has is skipped.
    const Bytes payload =
        source.SaveObjects({nodes[0]->GetObjectID(), nodes[1]->GetObjectID(), 999});

    NodeKernel target;
    // Objects whose ids the payload's outside references happen to name.
    while (target.Objects().GetNextObjectID() <= nodes[3]->GetObjectID()) {
        // Adds nodes until the next id lies beyond node 4's id. The outside references to nodes 3
        // and 4 then name ids the target has handed out, and a lookup by plain id could bind them
        // wrongly.
        target.AddNode(50);
    }
    const size_t before = target.Objects().GetObjects().size();
    // Starts with an entry of its own. The size of 2 expected below shows that a successful paste
    // replaces the caller's map instead of adding to it.
    std::map<int32_t, int32_t> translation{{7, 7}};
    ASSERT_TRUE(target.Paste(payload, translation, {{1, 42}}));

    EXPECT_EQ(target.Objects().GetObjects().size(), before + 2);
    EXPECT_EQ(translation.size(), 2u);
    // A paste reports its translation through the caller's map; the one the manager keeps for a
    // loaded document stays untouched.
    EXPECT_TRUE(target.Objects().GetIDTranslation().empty());
    CTestNode* one = target.Node(translation.at(nodes[0]->GetObjectID()));
    CTestNode* two = target.Node(translation.at(nodes[1]->GetObjectID()));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->Record()->number, 1);
    EXPECT_EQ(one->Record()->next.Get(), two);
    // Node 2 was saved with next 3 and links 1 and 4. Only node 1 is in the payload, so the outer
    // two are empty. The list keeps its length: lost links become empty entries and are not
    // removed.
    EXPECT_EQ(LinkedNumbers(two), (std::vector<int32_t>{-1, 1, -1}));
    EXPECT_EQ(two->Record()->next.GetObjectID(), -1);
    EXPECT_EQ(two->Record()->links[1].GetObjectID(), -1);

    // The managers learn which objects arrived, with the paste's parameters.
    EXPECT_EQ(target.Nodes()->pasted,
              (std::vector<int32_t>{one->GetObjectID(), two->GetObjectID()}));
    EXPECT_EQ(target.Nodes()->paste_parameters, (std::map<int32_t, int32_t>{{1, 42}}));

    // Pasting again makes a second, separate copy.
    ASSERT_TRUE(target.Paste(payload, translation));
    // The map now holds the ids of the second copy, so the same saved id leads to a different node
    // than before.
    CTestNode* one_again = target.Node(translation.at(nodes[0]->GetObjectID()));
    ASSERT_NE(one_again, nullptr);
    EXPECT_NE(one_again, one);
    // The copies must not be tied together: the second node 1 points to the second node 2, not to
    // the first.
    EXPECT_NE(one_again->Record()->next.Get(), two);
    EXPECT_EQ(one_again->Record()->next->Record()->number, 2);
}

TEST_F(KernelPersistenceTest, SaveObjectsTakesWhatManagersAddAndSkipsDeletedObjects) {
    // The node manager asks for nodes 3 and 5 on top of the node requested by the caller. Node 5
    // is deleted, so it must be dropped even though a manager named it.
    source.Nodes()->also_save = {nodes[2]->GetObjectID(), nodes[4]->GetObjectID()};
    const Bytes payload = source.SaveObjects({nodes[0]->GetObjectID()});

    NodeKernel target;
    std::map<int32_t, int32_t> translation;
    ASSERT_TRUE(target.Paste(payload, translation));
    // Node 1 and node 3 (added by the manager); deleted node 5 stays behind.
    EXPECT_EQ(translation.size(), 2u);
    CTestNode* one = target.NodeNumbered(1);
    CTestNode* three = target.NodeNumbered(3);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    // Node 3's reference to node 1 binds because both are in the payload. Being added by a manager
    // makes no difference.
    EXPECT_EQ(three->Record()->next.Get(), one);
    EXPECT_EQ(target.NodeNumbered(5), nullptr);
}

// --- damaged input ----------------------------------------------------------------------------

struct DamagedCase {
    // Also becomes part of the test's name, so two cases must still differ once spaces are turned
    // into underscores.
    const char* name;
    Bytes bytes;
    LoadError error;
};

// GoogleTest finds this overload by argument type and uses it for messages; without it a failing
// case would be printed as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<DamagedCase> DamagedCases() {
    constexpr int32_t kV = 11;
    // The manager and two good nodes, so a failure later in the list must take them away again.
    auto good_start = [](int32_t count) {
        // Writes three records whatever the count says. With a count of 4 the loader expects one
        // more, which each case then damages in its own way. Generation 99 differs from the 3 in
        // the kernel under test, so a manager record that is not restored shows up.
        return ByteWriter()
            .I32(kV)
            .I32(count)
            .I32(kNodeManagerClass)
            .I32(0)
            .I32(99)
            .Node(5, 1, 6)
            .Node(6, 2, 5, {5});
    };
    std::vector<DamagedCase> cases;
    // Not even the version can be read.
    cases.push_back({"empty", {}, LoadError::kDamagedData});
    cases.push_back({"version only", ByteWriter().I32(kV).bytes, LoadError::kDamagedData});
    cases.push_back(
        {"negative count", ByteWriter().I32(kV).I32(-1).bytes, LoadError::kDamagedData});
    // Announces 2147483647 records and holds one. The count cannot be believed before the data
    // behind it is there.
    cases.push_back({"count beyond the data",
                     ByteWriter().I32(kV).I32(0x7fffffff).Node(1, 1, -1).bytes,
                     LoadError::kDamagedData});
    cases.push_back(
        {"count one more than the records", good_start(4).bytes, LoadError::kDamagedData});
    cases.push_back({"unknown class first",
                     ByteWriter().I32(kV).I32(1).I32(0x999).I32(0).I32(0).bytes,
                     LoadError::kUnknownClass});
    // The bytes up to here are sound, so the manager record and two new nodes may already be in
    // the kernel when the class turns out to be unknown.
    cases.push_back({"unknown class after good records",
                     good_start(4).I32(0x999).I32(7).I32(0).I32(0).bytes,
                     LoadError::kUnknownClass});
    // Two bytes of a four-byte class id. This counts as damaged data, not as an unknown class,
    // because no class id was read.
    cases.push_back(
        {"class id cut off", good_start(4).Raw({0x20, 0x00}).bytes, LoadError::kDamagedData});
    // The list announces three links and the data ends after one.
    cases.push_back({"node cut inside its links",
                     good_start(4).I32(kNodeClass).I32(7).I32(3).I32(5).I32(3).I32(5).bytes,
                     LoadError::kDamagedData});
    cases.push_back({"negative link count",
                     good_start(4).I32(kNodeClass).I32(7).I32(3).I32(5).I32(-2).I32(0).bytes,
                     LoadError::kDamagedData});
    // 1 << 28 links of four bytes each would need 1 GiB, while four bytes follow. Storage reserved
    // from the count alone would be far out of proportion to the file.
    cases.push_back({"link count beyond the data",
                     good_start(4).I32(kNodeClass).I32(7).I32(3).I32(5).I32(1 << 28).I32(5).bytes,
                     LoadError::kDamagedData});
    cases.push_back({"property count beyond the data",
                     good_start(4).I32(kPropertyClass).I32(8).I32(1 << 29).I32(0x102).I32(5).bytes,
                     LoadError::kDamagedData});
    // The first property is valid and sets 0x102 to 5, where the kernel under test has 8. The
    // second has a kind the reader does not know, so the 8 has to come back although its
    // replacement was sound.
    cases.push_back({"second property damaged after a good one",
                     good_start(4)
                         .I32(kPropertyClass)
                         .I32(8)
                         .I32(2)
                         .I32(0x102)
                         .I32(CZRVariant::kLong)
                         .I32(5)
                         .I32(0x110)
                         .I32(77)
                         .I32(0)
                         .bytes,
                     LoadError::kDamagedData});
    cases.push_back(
        {"property of an unknown variant kind",
         good_start(4).I32(kPropertyClass).I32(8).I32(1).I32(0x102).I32(77).I32(0).bytes,
         LoadError::kDamagedData});
    // Claims a text length of 1000 with two bytes behind it.
    cases.push_back({"property text longer than the data",
                     good_start(4)
                         .I32(kPropertyClass)
                         .I32(8)
                         .I32(1)
                         .I32(0x110)
                         .I32(CZRVariant::kString)
                         .I32(1000)
                         .Raw({0x61, 0x00})
                         .bytes,
                     LoadError::kDamagedData});
    return cases;
}

class DamagedKernelTest : public ::testing::TestWithParam<DamagedCase> {};

// A kernel with data of its own, loaded into from damaged bytes, stays as it was; also when
// the load runs inside an outer transaction.
TEST_P(DamagedKernelTest, FailsCleanlyAndLeavesTheKernelAsItWas) {
    // Both rounds build a new kernel, so nothing from the outermost case can carry over into the
    // nested one.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "inside an outer transaction" : "outermost");
        NodeKernel k;
        k.kernel->BeginTransaction();
        CTestNode* a = k.AddNode(1);
        CTestNode* b = k.AddNode(2);
        // A bound reference of the kernel's own, checked again at the end: the clean-up after a
        // failed load must not unbind it.
        a->Record()->next.Assign(b);
        k.Nodes()->Record()->generation = 3;
        k.Properties()->SetInt(0x102, 8);
        k.Properties()->SetString(0x110, u"Task");
        k.kernel->EndTransaction();
        const std::string before = Describe(k);
        const int32_t steps = k.undo.GetUndoCount();
        // Cleared after the set-up transaction, so the log comparison below sees the load's undo
        // group alone.
        k.log.clear();

        if (nested) {
            k.kernel->BeginTransaction();
        }
        EXPECT_FALSE(k.Load(GetParam().bytes));
        EXPECT_EQ(k.Objects().GetLoadError(), GetParam().error);
        EXPECT_EQ(Describe(k), before);
        // Managers told that a load begins must also be told that it ends, even when it fails.
        // Both counts may be zero if the data is refused before the managers hear of it.
        EXPECT_EQ(k.Nodes()->begin_loads, k.Nodes()->end_loads);
        if (nested) {
            // The load may close its own level but not the caller's, so the outer transaction is
            // still open here.
            EXPECT_EQ(k.kernel->GetTransactionDepth(), 1);
            k.kernel->EndTransaction();
        } else {
            // The load's own transaction was cancelled, so its undo group rolls back.
            EXPECT_EQ(k.log, (Log{"undo:begin-group", "undo:cancel-group"}));
        }
        EXPECT_EQ(k.kernel->GetTransactionDepth(), 0);
        // Compared a second time because ending the outer transaction could still change something
        // in the nested round.
        EXPECT_EQ(Describe(k), before);
        EXPECT_EQ(a->Record()->next.Get(), b);
        // A failed load leaves no undo step (a nested one leaves the outer step empty).
        EXPECT_EQ(k.undo.GetUndoCount(), steps);

        // The same for a paste.
        std::map<int32_t, int32_t> translation{{1, 2}};
        // The caller's map holds {1, 2} beforehand and must be the same afterwards; a paste that
        // fails may not hand back a half-filled translation.
        EXPECT_FALSE(k.Paste(GetParam().bytes, translation));
        EXPECT_EQ(translation, (std::map<int32_t, int32_t>{{1, 2}}));
        EXPECT_EQ(Describe(k), before);
        EXPECT_TRUE(k.Nodes()->pasted.empty());

        // The kernel still loads good data afterwards.
        EXPECT_TRUE(k.Load(ByteWriter().I32(11).I32(1).Node(0, 9, 0).bytes));
        // The good file holds one node with saved id 0 and next 0, so it must point to itself.
        // This shows that no pending references or load state remained from the two failures.
        ASSERT_NE(k.NodeNumbered(9), nullptr);
        EXPECT_EQ(k.NodeNumbered(9)->Record()->next.Get(), k.NodeNumbered(9));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedKernelTest, ::testing::ValuesIn(DamagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // GoogleTest accepts letters, digits and underscores in these
                                 // names, so "class id cut off" becomes "class_id_cut_off". The
                                 // cast matters because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(KernelPersistenceTest, EveryTruncationOfAStoredKernelFailsCleanly) {
    const Bytes saved = source.Save();
    // The complete bytes load, so the failures below come from the cut and not from the data.
    ASSERT_TRUE(NodeKernel().Load(saved));
    // Runs from no bytes to one byte short of the whole, so each proper prefix gets a kernel of
    // its own. A cut exactly between two records must fail as well, since the count then promises
    // more than is there.
    for (size_t size = 0; size < saved.size(); ++size) {
        NodeKernel k;
        k.AddNode(1);
        const std::string before = Describe(k);
        EXPECT_FALSE(k.Load(Bytes(saved.begin(), saved.begin() + size))) << size;
        EXPECT_EQ(k.Objects().GetLoadError(), LoadError::kDamagedData) << size;
        EXPECT_EQ(Describe(k), before) << size;
    }
}

TEST_F(KernelPersistenceTest, AFailedLoadKeepsAnObjectRegisteredAboveTheCounter) {
    NodeKernel k;
    CTestNode* high = k.AddNode(1);
    // The objects are filed by id, so the node is taken out under its old id before the id changes
    // and registered again under 500.
    k.Objects().UnregisterObject(high->GetObjectID());
    high->ForceObjectID(500);
    k.Objects().RegisterObject(high);
    ASSERT_EQ(k.Objects().FindObjectById(500, false), high);
    const std::string before = Describe(k);

    // The first record is good and creates a node, and the second has an unknown class, so the
    // load fails with something to take away. The clean-up must tell that node from the one at
    // 500, which was there before the load.
    const Bytes damaged = ByteWriter().I32(11).I32(2).Node(0, 2, 0).I32(0x999).I32(1).bytes;
    EXPECT_FALSE(k.Load(damaged));
    EXPECT_EQ(k.Objects().GetLoadError(), LoadError::kUnknownClass);
    EXPECT_EQ(Describe(k), before);
    EXPECT_EQ(k.Objects().FindObjectById(500, false), high);
}

// A damaged file may list the record of a single-instance class twice: the second read refills
// the same reference list, and the load must bind only what that list holds now, never what it
// held before (the old storage is gone once the list grows).
TEST_F(KernelPersistenceTest, ARecordReadTwiceBindsOnlyItsLastReferences) {
    // Sixty-four references to saved id 6, enough to make a list that held one link move to new
    // storage when it is refilled.
    const std::vector<int32_t> many(64, 6);
    struct Case {
        const char* name;
        Bytes bytes;
        bool loads;
        size_t links;  // in the record after a load
    };
    // The records have saved ids 5 and 6, but both land in the one existing node, so 5 and 6 lead
    // to the same object. The first case grows the list from 1 to 64, the second shrinks it from
    // 64 to 1, and the third announces 64 links and holds one.
    const std::vector<Case> cases{
        {"longer list", ByteWriter().I32(11).I32(2).Node(5, 7, 5, {5}).Node(6, 8, 6, many).bytes,
         true, 64},
        {"shorter list", ByteWriter().I32(11).I32(2).Node(5, 7, 5, many).Node(6, 8, 5, {6}).bytes,
         true, 1},
        {"second list cut short",
         ByteWriter()
             .I32(11)
             .I32(2)
             .Node(5, 7, 5, {5})
             .I32(kNodeClass)
             .I32(6)
             .I32(8)
             .I32(6)
             .I32(64)
             .I32(6)
             .bytes,
         false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeKernel k;
        CTestNode* only = k.AddNode(1);
        // Done after the node exists, so that both records fill this node instead of creating new
        // ones.
        k.Objects().AddSingleInstanceClass(kNodeClass);
        const std::string before = Describe(k);

        ASSERT_EQ(k.Load(c.bytes), c.loads);
        if (!c.loads) {
            EXPECT_EQ(Describe(k), before);
            continue;
        }
        // The two managers and the single node; neither record added an object.
        ASSERT_EQ(k.Objects().GetObjects().size(), 2u + 1u);
        CTestNodeProp* record = only->Record();
        // The number of the second record, which overwrote the 7 from the first.
        EXPECT_EQ(record->number, 8);
        EXPECT_EQ(record->next.Get(), only);
        ASSERT_EQ(record->links.size(), c.links);
        // Each link must be bound to the node. An entry bound through the old storage would leave
        // a link in the current list empty.
        for (const NodeRef& link : record->links) {
            EXPECT_EQ(link.Get(), only);
        }
        EXPECT_TRUE(k.Objects().GetObjectRefs().empty());
    }
}

TEST_F(KernelPersistenceTest, AnArchiveThatAlreadyFailedLoadsNothing) {
    NodeKernel k;
    Bytes saved = source.Save();
    CZRArch archive(saved.data(), saved.size(), true);
    // The bytes themselves are good, so the refusal can come only from the state of the archive.
    archive.SetFailed();
    EXPECT_FALSE(k.Objects().Serialize(archive));
    EXPECT_EQ(k.Objects().GetLoadError(), LoadError::kDamagedData);
    // The load gives up before it tells the managers anything, and the empty log shows that no
    // undo group was opened either.
    EXPECT_EQ(k.Nodes()->begin_loads, 0);
    EXPECT_TRUE(k.log.empty());
}

// --- class records as class ids ---------------------------------------------------------------

ClassID kShapeRecord;
ClassID kShapeManagerRecord;
// A second record under the shape's name, never registered.
ClassID kShapeAlias{"CTestPersistShape", {}};

// Runs while the file's variables are initialised, ahead of the tests. It stands below the records
// because variables in one file are initialised in order. The bool exists just to have something
// to initialise and is never read.
[[maybe_unused]] const bool kRecordsRegistered = [] {
    RegisterTypeDescriptor(&kShapeRecord, "CTestPersistShape", {ZR_CLASS_ID(CZRObject_RTTIObject)});
    RegisterTypeDescriptor(&kShapeManagerRecord, "CTestPersistShapeManager",
                           {ZR_CLASS_ID(CZRObject_RTTIObject)});
    return true;
}();

using RecordKey = const ClassID*;

class CTestShape : public CZRObject_RTTIObject {
public:
    using CZRObject_RTTIObject::CZRObject_RTTIObject;
    static CZRObjectT<RecordKey>* Create(CZRContextT<RecordKey>* context) {
        return new CTestShape(context);
    }
    const ClassID* GetTypeDescriptor() const override { return &kShapeRecord; }
    // Both branches must handle the same values in the same order. The reference goes through the
    // object manager, which stores it as an id and binds it later, so a shape can refer to one
    // that comes after it in the file.
    void Serialize(CZRArch& archive) override {
        if (archive.IsStoring()) {
            archive << width;
            GetObjectManager()->WriteObjectRef(archive, attached);
        } else {
            archive >> width;
            GetObjectManager()->ReadObjectRef(archive, attached);
        }
    }

    int32_t width = 0;
    CZRObjectPtrT<CTestShape, RecordKey> attached;
};

// Object and manager in one: it is stored in the kernel like a shape, and it also supplies the
// function that creates shapes.
class CTestShapeManager : public CZRObject_RTTIObject, public CZRManagerT<RecordKey> {
public:
    using CZRObject_RTTIObject::CZRObject_RTTIObject;
    static CZRObjectT<RecordKey>* Create(CZRContextT<RecordKey>* context) {
        return new CTestShapeManager(context);
    }
    const ClassID* GetTypeDescriptor() const override { return &kShapeManagerRecord; }
    // Has no data, so its stored record consists of the class name and the id.
    void Serialize(CZRArch&) override {}
    // AddShape and the loading of shapes depend on this entry, as the shape class is not
    // registered with the object manager directly.
    void GetClassCreators(CreatorMap& creators) override {
        creators[&kShapeRecord] = &CTestShape::Create;
    }
};

class CPlainContext : public CZRContextT<RecordKey> {
public:
    // Transactions do nothing in this context, so cancelling one brings nothing back. A failed
    // load must still take away what it added, as the last test checks.
    void BeginTransaction() override {}
    void EndTransaction() override {}
    void CancelTransaction() override {}
};

struct ShapeKernel {
    ShapeKernel() {
        // The context is set first because CTestShapeManager::Create is given one. A fresh
        // ShapeKernel already holds one object, the manager, which the object counts below
        // include.
        objects.SetContext(&context);
        objects.RegisterClass(&kShapeManagerRecord, &CTestShapeManager::Create);
    }
    CTestShape* AddShape(int32_t width) {
        auto* shape = dynamic_cast<CTestShape*>(objects.CreateObject(&kShapeRecord));
        shape->width = width;
        return shape;
    }
    // Declared before the object manager, which is given its address: members are destroyed in
    // reverse order, so the context outlives it.
    CPlainContext context;
    CZRObjectManager_RTTIObject objects;
};

TEST(ClassRecordKernel, StoresClassesByNameAndReadsThemBack) {
    CZRObjectManager_RTTIObject objects;
    CZRMemoryFile file(size_t{0}, 64);
    CZRArch writer(&file, false);
    objects.WriteClassID(writer, &kShapeRecord);
    // Tell gives the number of bytes written, so unused space at the end of the buffer is left out
    // of the comparison.
    const Bytes stored(file.GetBuffer(), file.GetBuffer() + file.Tell());
    ByteWriter expected;
    // The length of "CTestPersistShape". The name follows as single bytes with no zero at the end,
    // 21 bytes in total.
    expected.I32(17);
    for (const char c : std::string("CTestPersistShape")) {
        expected.bytes.push_back(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(stored, expected.bytes);

    Bytes copy = stored;
    CZRArch reader(copy.data(), copy.size(), true);
    RecordKey read = nullptr;
    objects.ReadClassID(reader, read);
    // Compares addresses, so the name must lead back to the registered record itself. kShapeAlias
    // has the same name but would not pass.
    EXPECT_EQ(read, &kShapeRecord);

    // A name nobody registered, and a registered name with a zero byte inside, give null.
    for (const std::string& name :
         {std::string("CTestNoSuchShape"), std::string("CTestPersistShape\0x", 19)}) {
        // The second name is 19 bytes: the 17 letters of the registered name, a zero byte and an
        // x. A lookup that stopped at the zero would accept it as the shape.
        ByteWriter unknown;
        unknown.I32(static_cast<int32_t>(name.size()));
        unknown.bytes.insert(unknown.bytes.end(), name.begin(), name.end());
        CZRArch unknown_reader(unknown.bytes.data(), unknown.bytes.size(), true);
        // Starts as a valid record, so null afterwards shows that ReadClassID cleared it and did
        // not just leave it alone.
        RecordKey none = &kShapeRecord;
        objects.ReadClassID(unknown_reader, none);
        EXPECT_EQ(none, nullptr) << name.size();
    }
}

TEST(ClassRecordKernel, RecordsWithOneNameAreTheSameClassButNotOfOneKind) {
    CZRObjectManager_RTTIObject objects;
    // Two different records count as the same class when their names agree, and null matches no
    // record.
    EXPECT_TRUE(objects.IsSameClass(&kShapeRecord, &kShapeAlias));
    EXPECT_FALSE(objects.IsSameClass(&kShapeRecord, &kShapeManagerRecord));
    EXPECT_FALSE(objects.IsSameClass(&kShapeRecord, nullptr));

    ShapeKernel kernel;
    CTestShape* shape = kernel.AddShape(1);
    EXPECT_EQ(shape->GetClassID(), &kShapeRecord);
    EXPECT_TRUE(shape->IsKindOfClass(&kShapeRecord));
    EXPECT_TRUE(shape->IsKindOfClass(ZR_CLASS_ID(CZRObject_RTTIObject)));
    // The kind check goes by the record and not by the name, so the alias fails here although
    // IsSameClass accepts it.
    EXPECT_FALSE(shape->IsKindOfClass(&kShapeAlias));
}

TEST(ClassRecordKernel, RoundTripsAKernelAndRejectsUnknownNames) {
    ShapeKernel source;
    CTestShape* a = source.AddShape(10);
    CTestShape* b = source.AddShape(20);
    // A cycle, so whichever shape is read first refers to one that has not been created yet.
    a->attached.Assign(b);
    b->attached.Assign(a);
    CZRMemoryFile file(size_t{0}, 64);
    CZRArch writer(&file, false);
    ASSERT_TRUE(source.objects.SerializeObjects(writer));
    Bytes stored(file.GetBuffer(), file.GetBuffer() + file.Tell());

    ShapeKernel target;
    target.AddShape(99);
    CZRArch reader(stored.data(), stored.size(), true);
    ASSERT_TRUE(target.objects.Serialize(reader));
    // The target's own manager, the shape of width 99 and the two loaded ones. The stored manager
    // record did not add a second manager.
    EXPECT_EQ(target.objects.GetObjects().size(), 4u);
    auto* a2 = dynamic_cast<CTestShape*>(target.objects.FindObjectById(a->GetObjectID(), true));
    ASSERT_NE(a2, nullptr);
    EXPECT_NE(a2, a);
    EXPECT_EQ(a2->width, 10);
    ASSERT_NE(a2->attached.Get(), nullptr);
    EXPECT_EQ(a2->attached->width, 20);
    // Following the cycle from the loaded shape comes back to the loaded shape, so neither
    // reference leads to the 99 shape.
    EXPECT_EQ(a2->attached->attached.Get(), a2);

    // Renaming the stored shape class to a name nobody knows fails the load and adds nothing.
    ByteWriter name;
    // The length is part of the search pattern. "CTestPersistShapeManager" begins with the same 17
    // letters but is stored with length 24, so the manager's record cannot match.
    name.I32(17);
    for (const char c : std::string("CTestPersistShape")) {
        name.bytes.push_back(static_cast<uint8_t>(c));
    }
    auto at = std::search(stored.begin(), stored.end(), name.bytes.begin(), name.bytes.end());
    ASSERT_NE(at, stored.end());
    // Skips the four length bytes and changes the first letter. The name keeps its length, so the
    // rest of the data still lines up and the unknown name is the sole reason to fail.
    at[4] = 'X';
    ShapeKernel third;
    CZRArch damaged(stored.data(), stored.size(), true);
    EXPECT_FALSE(third.objects.Serialize(damaged));
    EXPECT_EQ(third.objects.GetLoadError(), LoadError::kUnknownClass);
    // Just the manager that a new ShapeKernel starts with.
    EXPECT_EQ(third.objects.GetObjects().size(), 1u);
}

}  // namespace
