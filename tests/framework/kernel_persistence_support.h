/*
 * Gives persistence tests a small object graph that can be saved to bytes and loaded back.
 * NodeKernel registers the two managers, and the node manager supplies the creator through which
 * nodes are made. Each object keeps its data in a state record, and Serialize moves that record to
 * or from an archive, with references going through the object manager. The Save and Load helpers
 * wrap this in memory buffers, so a test can write one kernel's objects and read them into
 * another.
 */
#pragma once
// Kernel classes that store themselves: nodes holding references to other nodes in their record,
// and a manager of nodes with a value of its own. Shared by the persistence tests and the
// kernel-loading fuzz target.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/object_ptr.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "tests/framework/kernel_test_support.h"

namespace kernel_test {

constexpr ql_ClassID kNodeClass = 0x20;
constexpr ql_ClassID kNodeManagerClass = 0x120;
// Has to equal the second template argument of CTestPropertyManager, since the manager is
// registered and looked up under this id.
constexpr ql_ClassID kPropertyClass = 2;

class CTestNode;
using NodeRef = CZRObjectPtrT<CTestNode, ql_ClassID>;

class CTestNodeProp : public CZRStateUndoObjectData {
public:
    // The cast is unchecked, so both records must come from the same class. List order matters:
    // the same links in another sequence compare as different.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& that = static_cast<const CTestNodeProp&>(other);
        if (number != that.number || !Same(next, that.next) || links.size() != that.links.size()) {
            return false;
        }
        for (size_t i = 0; i < links.size(); ++i) {
            if (!Same(links[i], that.links[i])) {
                return false;
            }
        }
        return true;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        if (&other != this) {
            const auto& that = static_cast<const CTestNodeProp&>(other);
            number = that.number;
            next = that.next;
            links = that.links;
        }
    }

    int32_t number = 0;
    NodeRef next;
    std::vector<NodeRef> links;

private:
    // Compares both the object pointer and the id, so two references that have no object but hold
    // different ids are still unequal.
    static bool Same(const NodeRef& a, const NodeRef& b) {
        return a.GetObject() == b.GetObject() && a.GetObjectID() == b.GetObjectID();
    }
};

// Stores its number, one reference and a list of references.
class CTestNode : public CZRKernelObject<ql_ClassID> {
public:
    explicit CTestNode(CZRContextT<ql_ClassID>* context) : CZRKernelObject(context) {}

    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CTestNode(context);
    }

    ql_ClassID GetClassID() const override { return kNodeClass; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kNodeClass; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CTestNodeProp>();
    }
    // The requested type must be the one CreateStateData makes.
    CTestNodeProp* Record() { return GetCurrentStateAs<CTestNodeProp>(); }

    // Reading must follow the order of writing: number, single reference, list. The archive's
    // direction picks the branch, so a field added to one needs the same place in the other.
    void Serialize(CZRArch& archive) override {
        CTestNodeProp* record = Record();
        CZRObjectManagerT<ql_ClassID>& objects = *GetObjectManager();
        if (archive.IsStoring()) {
            archive << record->number;
            objects.WriteObjectRef(archive, record->next);
            objects.WriteObjectRefList(archive, record->links);
        } else {
            archive >> record->number;
            objects.ReadObjectRef(archive, record->next);
            objects.ReadObjectRefList(archive, record->links);
        }
    }
};

class CTestNodeManagerProp : public CZRStateUndoObjectData {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return generation == static_cast<const CTestNodeManagerProp&>(other).generation;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        generation = static_cast<const CTestNodeManagerProp&>(other).generation;
    }
    int32_t generation = 0;
};

// Makes nodes; stores one value of its own and logs the load hooks.
class CTestNodeManager : public CZRKernelManager<ql_ClassID> {
public:
    explicit CTestNodeManager(CZRContextT<ql_ClassID>* context) : CZRKernelManager(context) {}

    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new CTestNodeManager(context);
    }

    ql_ClassID GetClassID() const override { return kNodeManagerClass; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kNodeManagerClass; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CTestNodeManagerProp>();
    }
    CTestNodeManagerProp* Record() { return GetCurrentStateAs<CTestNodeManagerProp>(); }

    void Serialize(CZRArch& archive) override {
        if (archive.IsStoring()) {
            archive << Record()->generation;
        } else {
            archive >> Record()->generation;
        }
    }
    // Nodes are never registered by NodeKernel itself; this entry is what ties kNodeClass to its
    // factory function.
    void GetClassCreators(CreatorMap& creators) override {
        creators[kNodeClass] = &CTestNode::Create;
    }
    void OnBeginLoad() override { ++begin_loads; }
    void OnEndLoad() override { ++end_loads; }
    // Appends to the caller's list, keeping the ids already there, so a test can fill also_save to
    // have extra objects join a save.
    void OnSaveObjects(std::vector<int32_t>& object_ids) override {
        for (int32_t id : also_save) {
            object_ids.push_back(id);
        }
    }
    // Keeps only the latest call's arguments, as each call replaces the previous ones.
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override {
        pasted = std::move(object_ids);
        paste_parameters = std::move(parameters);
    }

    // These counters are not reset by the hooks, so a test that loads twice sees the sum.
    int begin_loads = 0;
    int end_loads = 0;
    std::vector<int32_t> also_save;
    std::vector<int32_t> pasted;
    std::map<int32_t, int32_t> paste_parameters;
};

using CTestPropertyManager = CZRKernelProperty<ql_ClassID, 2>;

// A kernel with the node manager and the property manager, registered inside one transaction
// as the factories do.
class NodeKernel : public KernelFixture {
public:
    NodeKernel() {
        kernel->BeginTransaction();
        Objects().RegisterClass(kNodeManagerClass, &CTestNodeManager::Create);
        Objects().RegisterClass(kPropertyClass, &CTestPropertyManager::Create);
        kernel->EndTransaction();
        // Drops whatever registration logged, so a test sees only entries from its own actions.
        log.clear();
    }

    CTestNodeManager* Nodes() {
        // The cast gives null when the manager found is of another type, or when none is found.
        return dynamic_cast<CTestNodeManager*>(Objects().GetManagerByClassID(kNodeManagerClass));
    }
    CTestPropertyManager* Properties() {
        return dynamic_cast<CTestPropertyManager*>(Objects().GetManagerByClassID(kPropertyClass));
    }

    // Inside a transaction of its own (or the caller's).
    CTestNode* AddNode(int32_t number) {
        kernel->BeginTransaction();
        auto* node = dynamic_cast<CTestNode*>(Objects().CreateObject(kNodeClass));
        // The number is set before the transaction ends, so creation and value belong to the same
        // one.
        node->Record()->number = number;
        kernel->EndTransaction();
        return node;
    }
    CTestNode* Node(int32_t object_id) {
        return dynamic_cast<CTestNode*>(Objects().FindObjectById(object_id, false));
    }
    // The live node with the number, or null.
    CTestNode* NodeNumbered(int32_t number) {
        // If several live nodes share the number, the first in the order of GetObjects is
        // returned. Validity is checked before the record is read.
        for (const auto& [id, object] : Objects().GetObjects()) {
            auto* node = dynamic_cast<CTestNode*>(object);
            if (node && node->IsValid() && node->Record()->number == number) {
                return node;
            }
        }
        return nullptr;
    }

    std::vector<uint8_t> Save() {
        CZRMemoryFile file(size_t{0}, 256);
        CZRArch archive(&file, false);
        Objects().Serialize(archive);
        // Tell() after writing marks the end of the data, so only the bytes written are copied.
        // The copy outlives the local file.
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    std::vector<uint8_t> SaveObjects(std::vector<int32_t> ids) {
        CZRMemoryFile file(size_t{0}, 256);
        CZRArch archive(&file, false);
        Objects().SaveObjects(archive, std::move(ids));
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }
    bool Load(std::vector<uint8_t> bytes) {
        // An empty input is passed as an explicit null with size 0, because data() on an empty
        // vector may or may not be null. The by-value parameter keeps the bytes alive while the
        // archive reads them.
        CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        return Objects().Serialize(archive);
    }
    bool Paste(std::vector<uint8_t> bytes, std::map<int32_t, int32_t>& translation,
               std::map<int32_t, int32_t> parameters = {}) {
        CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
        // The translation map is the caller's and is passed on by reference, so what the load does
        // to it is visible after the return.
        return Objects().LoadObjects(archive, std::move(parameters), translation);
    }
};

}  // namespace kernel_test
