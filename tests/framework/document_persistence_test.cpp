// A document made of the information section and a kernel section, saved and loaded through
// the document's serialise step.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/kernel/document.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "framework/persistence/document_serialization.h"
#include "framework/persistence/safe_save.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "tests/framework/kernel_persistence_support.h"
#include "tests/framework/temp_folder.h"

using namespace kernel_test;
using Bytes = std::vector<uint8_t>;
using KernelSection = CZRSerializationKernelItem<ql_ClassID>;

namespace {

// Supplies the undo manager while InitDocument() runs. The concrete type matters: KernelDocument
// casts the document's manager to CZRStateUndoManager and hands it to NewKernel, so another type
// here would give the kernel a null owner.
class StateUndoController : public IZRDocumentController {
public:
    std::unique_ptr<IZRUndoManager> CreateUndoManager() override {
        return std::make_unique<CZRStateUndoManager>();
    }
};

// A project-like document: its undo manager is the kernel's undo owner, and the container
// holds the information section and the kernel section.
class KernelDocument {
public:
    // The steps depend on each other. InitDocument() makes the undo manager the kernel is given,
    // the object manager must be set before Objects() is dereferenced, and the section is built on
    // the finished kernel. The closing ClearModified() empties the history, so whatever this
    // set-up filed there cannot be undone by a test.
    KernelDocument() : document(std::make_unique<StateUndoController>()) {
        document.InitDocument();
        kernel = NewKernel(dynamic_cast<CZRStateUndoManager*>(document.GetUndoManager()));
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        kernel->BeginTransaction();
        Objects().RegisterClass(kNodeManagerClass, &CTestNodeManager::Create);
        Objects().RegisterClass(kPropertyClass, &CTestPropertyManager::Create);
        kernel->EndTransaction();
        section = std::make_unique<KernelSection>(kernel.get());
        // Only pointers are registered and KernelDocument keeps the ownership. The information
        // section comes first, so when reading fails in the kernel section the information before
        // it has already been read; the bad-document test relies on that.
        sections.RegisterItem(&info);
        sections.RegisterItem(section.get());
        sections.SetSignature(0x52504D48);
        sections.AddAcceptedSignature(0x37898563);
        // The version is the second int32 of a saved document and is repeated after the kernel
        // section's id. KernelSectionOffset() searches for that 11, so the two must change
        // together.
        sections.SetVersion(11);
        document.ClearModified();
    }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    // Callers dereference the result without a check, which relies on the constructor having
    // registered kNodeManagerClass.
    CTestNodeManager* Nodes() {
        return dynamic_cast<CTestNodeManager*>(Objects().GetManagerByClassID(kNodeManagerClass));
    }
    // Callers run this between BeginTransaction() and EndTransaction(), so the new node and the
    // number set on it belong to the same edit. Each live node in a document needs its own number,
    // because Graph() uses it as the key.
    CTestNode* AddNode(int32_t number) {
        auto* node = dynamic_cast<CTestNode*>(Objects().CreateObject(kNodeClass));
        node->Record()->number = number;
        return node;
    }
    // The live nodes by number, each with the numbers of the nodes it refers to.
    std::map<int32_t, std::vector<int32_t>> Graph() {
        // Keyed by the nodes' numbers and not by object ids, so graphs from different documents
        // can be compared. Two nodes with the same number would merge into one entry.
        std::map<int32_t, std::vector<int32_t>> graph;
        // An empty reference becomes -1, a number no test gives to a node, so it still shows up in
        // the target list.
        const auto number = [](const NodeRef& ref) {
            CTestNode* node = ref.Get();
            return node == nullptr ? -1 : node->Record()->number;
        };
        for (const auto& [id, object] : Objects().GetObjects()) {
            auto* node = dynamic_cast<CTestNode*>(object);
            if (node == nullptr || !node->IsValid()) {
                continue;
            }
            std::vector<int32_t>& targets = graph[node->Record()->number];
            // The target of next goes in first even when it is empty, so each entry has at least
            // one element and targets[0] can be read without a check. The links follow in their
            // stored order.
            targets.push_back(number(node->Record()->next));
            for (const NodeRef& link : node->Record()->links) {
                targets.push_back(number(link));
            }
        }
        return graph;
    }
    int32_t Limit() const { return document.GetUndoLimit(); }

    // A successful save also clears the document's modified flag, so a test that needs the flag
    // afterwards has to set it again. Only the bytes up to the write position are returned, as the
    // buffer may be larger than what was written.
    Bytes Save() {
        CZRMemoryFile file(size_t{0}, 1024);
        CZRArch archive(&file, false);
        EXPECT_TRUE(hmp::persistence::SerializeDocument(document, sections, archive));
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    // Takes the bytes by value because the archive wants a writable pointer. An empty vector is
    // passed as null with size 0, which is the "truncated at 0" case.
    bool Load(Bytes bytes) {
        CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        return hmp::persistence::SerializeDocument(document, sections, archive);
    }

    // Members are destroyed in reverse order: the section goes before the kernel it points to, and
    // the document goes last, so the undo manager handed to the kernel outlives the kernel.
    // Reordering these fields would break that.
    CZRDocument document;
    CZRSerializationManager sections;
    CZRDocInfoSerializationItem info;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    std::unique_ptr<KernelSection> section;
};

// Three nodes in a cycle with a list of links, a manager value, a document text, limit 17.
void Populate(KernelDocument& doc) {
    doc.kernel->BeginTransaction();
    CTestNode* a = doc.AddNode(1);
    CTestNode* b = doc.AddNode(2);
    CTestNode* c = doc.AddNode(3);
    a->Record()->next = NodeRef(b);
    b->Record()->next = NodeRef(c);
    c->Record()->next = NodeRef(a);
    // Mixes a back reference, an empty reference and a reference to the node itself, so a load has
    // to resolve all three kinds and keep their order.
    b->Record()->links = {NodeRef(a), NodeRef(), NodeRef(b)};
    doc.Nodes()->Record()->generation = 7;
    doc.kernel->EndTransaction();
    auto text = std::make_unique<CZRDocInfoStringItem>();
    text->SetName(u"Author");
    text->SetText(u"Ada");
    doc.info.AddEntry(std::move(text));
    // 17 differs from a new document's limit, which the round-trip test checks, so finding 17
    // after a load proves that it was read.
    doc.document.SetUndoLimit(17);
}

// Node 2 reads as next 3, then its links 1, empty as -1, and 2 itself.
const std::map<int32_t, std::vector<int32_t>> kPopulatedGraph = {
    {1, {2}}, {2, {3, 1, -1, 2}}, {3, {1}}};

// Offset of the kernel section's id: the int32 30 followed by the format version 11.
size_t KernelSectionOffset(const Bytes& bytes) {
    // Starts after the three int32 values of the header: signature at 0, version at 4, section
    // count at 8. The bound keeps both four-byte reads inside the buffer, and memcpy is used
    // because the offset need not be aligned. No match can lie below 12, so 0 is free to mean "not
    // found".
    for (size_t i = 12; i + 8 <= bytes.size(); ++i) {
        int32_t id = 0;
        int32_t version = 0;
        std::memcpy(&id, &bytes[i], 4);
        std::memcpy(&version, &bytes[i + 4], 4);
        if (id == 30 && version == 11) {
            return i;
        }
    }
    return 0;
}

// Overwrites four bytes in place, so the length stays the same. The caller must make sure that
// offset + 4 does not pass the end.
void PutInt(Bytes& bytes, size_t offset, int32_t value) {
    std::memcpy(&bytes[offset], &value, 4);
}

}  // namespace

TEST(KernelSection, CarriesTheDocumentVersionFromConstructionAndBeforeEachStore) {
    KernelDocument doc;
    EXPECT_EQ(doc.section->GetID(), 30);
    // A copy made before the first save already says 11.
    EXPECT_EQ(doc.Objects().GetFormatVersion(), 11);
    // Puts a wrong version into the object manager, so the 11 expected afterwards can only come
    // from Save().
    doc.Objects().SetFormatVersion(3);
    doc.Save();
    EXPECT_EQ(doc.Objects().GetFormatVersion(), 11);
}

TEST(KernelSection, RoundTripsObjectsReferencesAndTheUndoLimit) {
    KernelDocument doc;
    Populate(doc);
    // Set first, so the check after the save shows that saving cleared the flag.
    doc.document.SetModified(true);
    const Bytes saved = doc.Save();
    EXPECT_FALSE(doc.document.IsModified());
    ASSERT_GE(saved.size(), 8u);
    // The signature 0x52504D48 is stored low byte first as 48 4D 50 52, and version 11 follows as
    // 0B 00 00 00.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8),
              (Bytes{0x48, 0x4D, 0x50, 0x52, 0x0B, 0x00, 0x00, 0x00}));
    ASSERT_NE(KernelSectionOffset(saved), 0u);
    // The undo limit closes the document.
    int32_t last = 0;
    std::memcpy(&last, &saved[saved.size() - 4], 4);
    EXPECT_EQ(last, 17);

    KernelDocument fresh;
    // Without this check, the comparison with 17 after the load could pass although nothing was
    // read.
    EXPECT_NE(fresh.Limit(), 17);
    fresh.document.SetModified(true);
    ASSERT_TRUE(fresh.Load(saved));
    EXPECT_EQ(fresh.Graph(), kPopulatedGraph);
    EXPECT_EQ(fresh.Nodes()->Record()->generation, 7);
    EXPECT_EQ(fresh.Limit(), 17);
    ASSERT_EQ(fresh.info.GetEntryCount(), 1u);
    EXPECT_FALSE(fresh.document.IsModified());
    // The table that maps stored ids to the ids of the loaded objects is only needed while
    // references are resolved, and must be empty once the load is over.
    EXPECT_TRUE(fresh.Objects().GetIDTranslation().empty());
    EXPECT_EQ(fresh.Objects().GetLoadedFormatVersion(), 11);
    // Saving the loaded document must give the same bytes, which also covers stored data that the
    // checks above do not look at.
    EXPECT_EQ(fresh.Save(), saved);
}

TEST(KernelSection, ALoadIsOneUndoGroup) {
    KernelDocument source;
    Populate(source);
    const Bytes saved = source.Save();

    KernelDocument fresh;
    // Holds because the constructor ends with ClearModified(). It makes the single DoUndo() below
    // meaningful: one step must take away everything the load brought in.
    ASSERT_FALSE(fresh.document.CanUndo());
    ASSERT_TRUE(fresh.Load(saved));
    ASSERT_TRUE(fresh.document.CanUndo());
    ASSERT_TRUE(fresh.document.DoUndo());
    EXPECT_TRUE(fresh.Graph().empty());
    EXPECT_FALSE(fresh.document.CanUndo());
    ASSERT_TRUE(fresh.document.DoRedo());
    EXPECT_EQ(fresh.Graph(), kPopulatedGraph);
}

// A load whose history the caller clears right after may settle what it read instead of
// filing a step. Whatever the document held before, that must end as the plain load followed by
// the same clearing: the same objects, bytes and history, and later edits undo and redo alike.
TEST(KernelSection, ASettledLoadEndsAsAPlainLoadWhoseHistoryIsCleared) {
    KernelDocument source;
    Populate(source);
    const Bytes saved = source.Save();

    // The three starting points are an empty document, one with nodes 50 and 51 plus an undone
    // edit so that a redo step is waiting, and one whose load happens inside a group that the
    // caller opened.
    enum class Before { kFresh, kWithAnUndoneEdit, kInsideACallersGroup };
    for (const Before before :
         {Before::kFresh, Before::kWithAnUndoneEdit, Before::kInsideACallersGroup}) {
        SCOPED_TRACE(static_cast<int>(before));
        // What each document shows after each step of the scenario.
        const auto run = [&](bool settle) {
            std::vector<std::string> seen;
            KernelDocument doc;
            // Records the graph, the manager value, both history flags and the object count in one
            // line, so a difference between the two ways of loading shows up as a differing
            // string. The object count also reveals objects that Graph() skips.
            const auto note = [&](const std::string& what) {
                std::string line = what + ":";
                for (const auto& [number, targets] : doc.Graph()) {
                    line += " " + std::to_string(number) + "->" + std::to_string(targets[0]);
                }
                line += " gen " + std::to_string(doc.Nodes()->Record()->generation) + " undo " +
                        std::to_string(doc.document.CanUndo()) + " redo " +
                        std::to_string(doc.document.CanRedo()) + " objects " +
                        std::to_string(doc.Objects().GetObjects().size());
                seen.push_back(line);
            };
            if (before != Before::kFresh) {
                doc.kernel->BeginTransaction();
                doc.AddNode(50)->Record()->next = NodeRef(doc.AddNode(51));
                doc.Nodes()->Record()->generation = 3;
                doc.kernel->EndTransaction();
            }
            if (before == Before::kWithAnUndoneEdit) {
                doc.kernel->BeginTransaction();
                doc.AddNode(52);
                doc.Nodes()->Record()->generation = 4;
                doc.kernel->EndTransaction();
                EXPECT_TRUE(doc.document.DoUndo());
            }
            if (before == Before::kInsideACallersGroup) {
                doc.document.BeginUndoGroup();
            }
            // The bytes in saved serve all six runs, two for each starting point, so a load must
            // leave them unchanged despite the cast.
            CZRArch archive(const_cast<uint8_t*>(saved.data()), saved.size(), true);
            const bool loaded =
                settle ? hmp::persistence::LoadDocumentSettled(
                             doc.document, doc.sections, archive,
                             dynamic_cast<CZRStateUndoManager*>(doc.document.GetUndoManager()))
                       : hmp::persistence::SerializeDocument(doc.document, doc.sections, archive);
            EXPECT_TRUE(loaded);
            // The group has to be closed before it can be undone as one step. It is redone
            // afterwards, so the steps that follow start from the loaded state in every run.
            if (before == Before::kInsideACallersGroup) {
                doc.document.EndUndoGroup();
                note("in group");
                EXPECT_TRUE(doc.document.DoUndo());
                note("group undone");
                EXPECT_TRUE(doc.document.DoRedo());
            }
            doc.document.ClearModified();
            note("loaded");
            const Bytes resaved = doc.Save();
            // The saved bytes are added as one more string, so the final comparison covers the
            // file contents too.
            seen.emplace_back(resaved.begin(), resaved.end());
            doc.kernel->BeginTransaction();
            doc.Nodes()->Record()->generation = 9;
            doc.AddNode(60)->Record()->next = NodeRef(doc.AddNode(61));
            doc.kernel->EndTransaction();
            note("edited");
            EXPECT_TRUE(doc.document.DoUndo());
            note("undone");
            EXPECT_TRUE(doc.document.DoRedo());
            note("redone");
            return seen;
        };
        EXPECT_EQ(run(true), run(false));
    }
}

TEST(KernelSection, BadDocumentsFailAndLeaveTheOpenDocumentAsItWas) {
    KernelDocument source;
    Populate(source);
    const Bytes good = source.Save();
    const size_t kernelAt = KernelSectionOffset(good);
    ASSERT_NE(kernelAt, 0u);

    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Tries each proper prefix, from no bytes up to one byte short. The last ones cut into the
    // closing undo limit, so a document is refused even when its sections were read completely.
    for (size_t size = 0; size < good.size(); ++size) {
        cases.push_back({"truncated at " + std::to_string(size),
                         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))});
    }
    Bytes foreign = good;
    foreign[0] = 'X';
    cases.push_back({"foreign signature", foreign});
    Bytes newer = good;
    PutInt(newer, 4, 12);
    cases.push_back({"version 12", newer});
    Bytes unknown = good;
    PutInt(unknown, kernelAt, 31);
    cases.push_back({"unknown section id", unknown});
    Bytes hugeSections = good;
    PutInt(hugeSections, 8, 0x7FFFFFFF);
    cases.push_back({"huge section count", hugeSections});
    Bytes hugeObjects = good;
    // The object count follows the section's id and version, hence the offset of 8.
    PutInt(hugeObjects, kernelAt + 8, 0x7FFFFFFF);
    cases.push_back({"huge object count", hugeObjects});
    Bytes negativeLimit = good;
    PutInt(negativeLimit, negativeLimit.size() - 4, -1);
    cases.push_back({"negative undo limit", negativeLimit});
    Bytes trailingSection = good;
    PutInt(trailingSection, 8, 3);  // a third section that is not there
    cases.push_back({"missing last section", trailingSection});
    Bytes twice = trailingSection;
    twice.insert(twice.end(), good.begin() + static_cast<std::ptrdiff_t>(kernelAt), good.end());
    cases.push_back({"kernel section twice", twice});

    // One open document takes every bad file in turn: damage would add up.
    KernelDocument open;
    open.kernel->BeginTransaction();
    CTestNode* own = open.AddNode(99);
    own->Record()->next = NodeRef(own);
    open.Nodes()->Record()->generation = 4;
    open.kernel->EndTransaction();
    open.document.SetUndoLimit(5);
    open.document.SetModified(true);
    // This save is the reference for the end of the test. It clears the modified flag, which is
    // why the next line sets it again.
    const Bytes before = open.Save();
    open.document.SetModified(true);
    const auto graph = open.Graph();
    // Counts the whole object table, so objects left behind by a failed load are noticed even if
    // they are no longer valid and Graph() leaves them out.
    const size_t objects = open.Objects().GetObjects().size();

    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        EXPECT_FALSE(open.Load(bad.bytes));
        EXPECT_EQ(open.Graph(), graph);
        EXPECT_EQ(open.Objects().GetObjects().size(), objects);
        EXPECT_EQ(open.Nodes()->Record()->generation, 4);
        EXPECT_EQ(open.Limit(), 5);
        // The source has one information entry, stored ahead of the kernel section, so a failure
        // further on must take back what was already read.
        EXPECT_EQ(open.info.GetEntryCount(), 0u);
        EXPECT_TRUE(open.document.IsModified());
        // The edit made at the start must still be undoable, and the load that was rolled back
        // must not be offered as a redo step.
        EXPECT_TRUE(open.document.CanUndo());
        EXPECT_FALSE(open.document.CanRedo());
        EXPECT_FALSE(open.Objects().IsLoading());
        EXPECT_FALSE(open.document.IsUndoGroupOpen());
        open.document.SetModified(true);
    }
    EXPECT_EQ(open.Save(), before);
    // A failed load inside a caller's group closes its own group only.
    open.document.BeginUndoGroup();
    EXPECT_FALSE(open.Load(cases.back().bytes));
    EXPECT_TRUE(open.document.IsUndoGroupOpen());
    open.document.EndUndoGroup();
    EXPECT_FALSE(open.document.IsUndoGroupOpen());
    EXPECT_EQ(open.Graph(), graph);
    // The document still loads a good file afterwards.
    ASSERT_TRUE(open.Load(good));
    EXPECT_EQ(open.Limit(), 17);
}

TEST(KernelSection, AFailedSafeSaveLeavesTheOldFileAndTheModifiedFlag) {
    hmp::test::TempFolder folder;
    KernelDocument doc;
    Populate(doc);
    const std::u16string target = folder.Wide("plan.hmp");
    // Captures the document by reference, so each call writes its current state: the second save
    // would include node 4.
    auto write = [&doc](CZRArch& arch) {
        return hmp::persistence::SerializeDocument(doc.document, doc.sections, arch);
    };
    ASSERT_TRUE(hmp::persistence::SaveFileSafely(target.c_str(), write));
    const Bytes old = hmp::test::ReadAll(folder.Path("plan.hmp"));
    ASSERT_EQ(old, doc.Save());

    doc.kernel->BeginTransaction();
    doc.AddNode(4);
    doc.kernel->EndTransaction();
    doc.document.SetModified(true);
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // although the existing file's own permissions are unchanged.
    std::filesystem::permissions(folder.Root(), std::filesystem::perms(0555));
    // Root writes anywhere; act as an ordinary user for the save.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const bool saved = hmp::persistence::SaveFileSafely(target.c_str(), write);
    // The user is restored before the folder's permissions, since changing them takes the folder's
    // owner or root. The permissions in turn must be back before TempFolder cleans up.
    if (asRoot) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    std::filesystem::permissions(folder.Root(), std::filesystem::perms(0700));
    EXPECT_FALSE(saved);
    EXPECT_EQ(hmp::test::ReadAll(folder.Path("plan.hmp")), old);
    // A successful SerializeDocument() clears this flag, but here the file was not replaced, so
    // the edit that added node 4 must still count as unsaved.
    EXPECT_TRUE(doc.document.IsModified());

    KernelDocument reopened;
    ASSERT_TRUE(reopened.Load(old));
    EXPECT_EQ(reopened.Graph(), kPopulatedGraph);
}
