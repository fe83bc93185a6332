#pragma once
// The object-manager template and the object, manager and context bases it works with. T is the
// class-id type: ql_ClassID (an integer) for the project and mind-map kernels, or a pointer to a
// class record for the grid and drawing kernels.

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/kernel/address_sort.h"
#include "framework/kernel/block_pool.h"
#include "framework/kernel/id_translation.h"
#include "framework/kernel/object_table.h"
#include "framework/kernel/state_undo_object.h"
#include "framework/persistence/arch.h"
#include "framework/services/class_id.h"
#include "platform/heap_pages.h"

// A class id of the project and mind-map kernels.
using ql_ClassID = int32_t;

template <class T>
class CZRObjectT;
template <class T>
class CZRObjectPtr;
template <class T>
class CZRObjectManagerT;
template <class T>
class IZRKernel;

// What every object and manager reaches its object manager and kernel through.
template <class T>
class CZRContextT {
public:
    CZRContextT() = default;
    CZRContextT(const CZRContextT&) = delete;
    CZRContextT& operator=(const CZRContextT&) = delete;
    virtual ~CZRContextT() = default;

    virtual void BeginTransaction() = 0;
    virtual void EndTransaction() = 0;
    virtual void CancelTransaction() = 0;

    // Set by the object manager's SetContext.
    CZRObjectManagerT<T>* GetObjectManager() const { return object_manager_; }
    // The kernel this context belongs to; null for a context without one.
    virtual IZRKernel<T>* GetKernel() const { return nullptr; }

private:
    friend class CZRObjectManagerT<T>;
    CZRObjectManagerT<T>* object_manager_ = nullptr;
};

// Makes a new object of one class in the given context, or null. The object registers itself
// with the context's object manager, which deletes it when it is destroyed.
template <class T>
using CZRCreatorT = CZRObjectT<T>* (*)(CZRContextT<T>* context);

// Base of every object kept by an object manager.
template <class T>
class CZRObjectT {
public:
    // Takes the object manager's next id and enters the object into its objects map.
    explicit CZRObjectT(CZRContextT<T>* context);
    CZRObjectT(const CZRObjectT&) = delete;
    CZRObjectT& operator=(const CZRObjectT&) = delete;
    // Leaves the objects map.
    virtual ~CZRObjectT();

    virtual bool IsValid() const { return true; }
    // Writes or reads the object's own fields, as the archive's storing flag says.
    virtual void Serialize(CZRArch& archive) = 0;
    // Runs right after CreateObject made the object (new and loaded objects alike).
    virtual void OnCreated() {}
    virtual int32_t GetObjectID() const { return object_id_; }
    virtual bool IsKindOfClass(T class_id) const { return false; }
    virtual T GetClassID() const = 0;

    // Objects are made from the object pool (the virtual destructor hands the dynamic type's
    // size back to it).
    static void* operator new(std::size_t size) {
        return hmp::framework::BlockPool::Objects().Allocate(size);
    }
    static void operator delete(void* block, std::size_t size) {
        hmp::framework::BlockPool::Objects().Free(block, size);
    }

    CZRContextT<T>* GetContext() const { return context_; }
    CZRObjectManagerT<T>* GetObjectManager() const {
        return context_ ? context_->GetObjectManager() : nullptr;
    }

    // Storing: the object's id, then its data. Loading: the saved id (recorded against the
    // object's own id while the load records translations), then its data.
    void SerializeWithId(CZRArch& archive);

protected:
    // Only before the object is registered, or through RegisterObject.
    void SetObjectID(int32_t id) { object_id_ = id; }

private:
    friend class CZRObjectManagerT<T>;

    CZRContextT<T>* context_;
    int32_t object_id_ = -1;
    // Set once the object has served as a manager, so that forgetting any other object need
    // not walk the manager entries.
    bool was_manager_ = false;
};

// The object base of kernels whose class ids are plain values.
template <class T>
class CZRObject_RTTITyped : public CZRObjectT<T> {
public:
    using CZRObjectT<T>::CZRObjectT;
};

// The manager side of a kernel object; one instance per manager class.
template <class T>
class CZRManagerT {
public:
    using CreatorMap = std::map<T, CZRCreatorT<T>>;

    CZRManagerT() = default;
    CZRManagerT(const CZRManagerT&) = delete;
    CZRManagerT& operator=(const CZRManagerT&) = delete;
    virtual ~CZRManagerT() = default;

    // Adds the creators of the classes this manager manages.
    virtual void GetClassCreators(CreatorMap& creators) {}
    virtual void OnRegistered() {}
    virtual void OnBeginLoad() {}
    virtual void OnEndLoad() {}
    // The ids of a partial store, before it is written; a manager may add related objects.
    virtual void OnSaveObjects(std::vector<int32_t>& object_ids) {}
    // Called once the loaded references are bound; false refuses the load as damaged (a
    // structure that would hang or mislead later walks).
    virtual bool OnCheckLoad() { return true; }
    // The objects a partial load (a paste) just read, with the paste's parameters.
    virtual void OnObjectsLoaded(std::vector<int32_t> object_ids,
                                 std::map<int32_t, int32_t> parameters) {}
};

template <class T>
class CZRManager_RTTITyped : public CZRManagerT<T> {};

namespace hmp::kernel {

// Why the last load of an object manager failed.
enum class LoadError : int32_t {
    kNone = 0,
    // A read passed the end of the data, or a count was negative or larger than what remains.
    kDamagedData = 1,
    // A record names a class that nothing here can create; its data cannot be skipped.
    kUnknownClass = 2,
};

}  // namespace hmp::kernel

// Translates class ids written by older documents into current ones.
template <class T>
class CZRClassIDDecoderT {
public:
    virtual ~CZRClassIDDecoderT() = default;
    virtual T DecodeClassID(T stored_class_id, int32_t loaded_format_version) const = 0;
};

template <class T>
class CZRObjectManagerT {
public:
    using Object = CZRObjectT<T>;
    using Manager = CZRManagerT<T>;
    using Creator = CZRCreatorT<T>;

    CZRObjectManagerT() = default;
    CZRObjectManagerT(const CZRObjectManagerT&) = delete;
    CZRObjectManagerT& operator=(const CZRObjectManagerT&) = delete;
    // Deletes the registered objects, lowest id first.
    virtual ~CZRObjectManagerT();

    // Stores the context and makes it point back at this object manager.
    virtual void SetContext(CZRContextT<T>* context);
    virtual void SetClassIDDecoder(CZRClassIDDecoderT<T>* decoder) { class_id_decoder_ = decoder; }
    virtual bool IsSameClass(T a, T b) const = 0;
    virtual void WriteClassID(CZRArch& archive, T class_id) = 0;
    // Loading a class id nothing is registered under gives a value CreateObject refuses.
    virtual void ReadClassID(CZRArch& archive, T& class_id) = 0;

    // Enters an object; an object without an id, or with one already taken, gets the counter's
    // next value.
    void RegisterObject(Object* object);
    void UnregisterObject(int32_t object_id);

    // Registers a manager class: its one instance is created at once and the classes it manages
    // become creatable. False when the class id is registered already, or the creator does not
    // make a manager.
    bool RegisterClass(T class_id, Creator creator);
    // A manager class id answers its existing instance.
    Object* CreateObject(T class_id);
    // The manager registered for the class id, else the first one (ascending class id) that is
    // a kind of it; answers are cached.
    Manager* GetManagerByClassID(T class_id) {
        const ManagerAnswer& answer = manager_answers_[ManagerAnswerSlot(class_id)];
        return answer.known && answer.class_id == class_id ? answer.manager
                                                           : AnswerManagerByClassID(class_id);
    }
    // Renewed whenever a manager joins or leaves, and unique across object managers: a caller
    // that keeps an answer derived from the managers tells by it whether the answer still holds.
    uint64_t GetManagersStamp() const { return managers_stamp_; }
    // The same answer worked out afresh from the registered managers, without the cache.
    Manager* LookUpManagerByClassID(T class_id) const;
    // With translate, a saved id is first mapped to the id its object has now.
    Object* FindObjectById(int32_t object_id, bool translate) const;

    // By the class-identity test, so another key naming a manager class counts too.
    bool IsManagerClass(T class_id) const;
    // Makes a managed class single-instance: from now on CreateObject hands back its existing
    // object instead of making a second one.
    void AddSingleInstanceClass(T class_id) {
        manager_classes_.insert(class_id);
        ForgetCreateAnswers();
    }
    CZRContextT<T>* GetContext() const { return context_; }
    // In ascending id order.
    const CZRObjectTableT<Object>& GetObjects() const { return objects_; }
    int32_t GetNextObjectID() const { return next_object_id_; }

    // The saved id -> new id map filled while loading.
    void AddIDTranslation(int32_t saved_id, int32_t new_id) {
        id_translation_.Add(saved_id, new_id);
    }
    void ClearIDTranslation() { id_translation_.clear(); }
    // A copy of the map, in ascending saved id.
    std::map<int32_t, int32_t> GetIDTranslation() const { return id_translation_.ToMap(); }

    // Persistence. Loads are strict: a damaged or unreadable stream fails the load (false, with
    // GetLoadError saying why), the load's transaction is cancelled, the objects it created are
    // deleted and the objects it read into get their records back, so the kernel is left as it
    // was.

    // Opens the load's transaction, tells the managers, starts recording translations.
    void BeginLoad(CZRArch& archive);
    // Tells the managers and closes the load's transaction.
    void EndLoad(CZRArch& archive);
    // Binds the references read during the load to the objects now carrying their ids; with
    // drop_untranslated, references to objects that were not in the payload become empty.
    void RebindObjectRefs(bool drop_untranslated);
    // Stores every live object, or loads a stored kernel into this one (fresh ids for all;
    // references to ids the stored kernel did not hold come back empty).
    bool Serialize(CZRArch& archive);
    // Stores the live objects of the list, plus those the managers add (a copy).
    bool SaveObjects(CZRArch& archive, std::vector<int32_t> object_ids);
    // Loads objects stored by SaveObjects into this kernel (a paste); translation receives the
    // saved id -> new id map. References to objects outside the payload come back empty.
    bool LoadObjects(CZRArch& archive, std::map<int32_t, int32_t> parameters,
                     std::map<int32_t, int32_t>& translation);
    // One reference: its object's id, or -1 when it is unbound, or its object is gone or
    // deleted (such an object is not stored, so its id would name nothing after a load).
    void WriteObjectRef(CZRArch& archive, const CZRObjectPtr<T>& reference) const;
    // The count, then each reference as WriteObjectRef writes it.
    template <class Ref>
    void WriteObjectRefList(CZRArch& archive, const std::vector<Ref>& references) const;
    // Reads the id into the reference and clears its pointer; while the load records
    // translations, the reference joins the set RebindObjectRefs binds, so it must stay where
    // it is until the load ends.
    void ReadObjectRef(CZRArch& archive, CZRObjectPtr<T>& reference);
    // Reads a count and that many references into a list sized first (so nothing moves).
    template <class Ref>
    void ReadObjectRefList(CZRArch& archive, std::vector<Ref>& references);
    // The references read during the current load, to be re-bound: ascending, each once.
    class ObjectRefs {
    public:
        explicit ObjectRefs(const std::vector<CZRObjectPtr<T>*>& references)
            : references_(references) {}
        size_t size() const { return references_.size(); }
        bool empty() const { return references_.empty(); }
        size_t count(CZRObjectPtr<T>* reference) const {
            return std::binary_search(references_.begin(), references_.end(), reference) ? 1 : 0;
        }
        auto begin() const { return references_.begin(); }
        auto end() const { return references_.end(); }

    private:
        const std::vector<CZRObjectPtr<T>*>& references_;
    };
    ObjectRefs GetObjectRefs() const {
        SortObjectRefs();
        return ObjectRefs(references_);
    }

    hmp::kernel::LoadError GetLoadError() const { return load_error_; }

    int32_t GetFormatVersion() const { return format_version_; }
    void SetFormatVersion(int32_t version) { format_version_ = version; }
    int32_t GetLoadedFormatVersion() const { return loaded_format_version_; }
    CZRClassIDDecoderT<T>* GetClassIDDecoder() const { return class_id_decoder_; }
    bool IsLoading() const { return loading_; }
    bool IsRecordingTranslations() const { return recording_translations_; }

private:
    friend class CZRObjectT<T>;

    struct ManagerEntry {
        Manager* manager;
        Object* object;  // the same instance seen as an object
    };

    int32_t TakeNextObjectID() { return next_object_id_++; }

    // What a load must undo if it fails.
    struct LoadUndo {
        // The objects before the load; any other object was created by it. (Ids alone would
        // not tell: an object may have been registered under an id above the counter.)
        CZRObjectTableT<Object> objects_before;
        int32_t loaded_format_version = -1;
        hmp::framework::IdTranslation id_translation;
        // Copies of the records of existing objects (managers) the load read into.
        std::map<int32_t, std::unique_ptr<CZRStateUndoObjectData>> records;
    };

    // Reads count object records; the current ids of the objects read go to loaded_ids.
    bool ReadObjectRecords(CZRArch& archive, LoadUndo& undo, std::vector<int32_t>* loaded_ids);
    void KeepRecordOf(Object* object, LoadUndo& undo);
    // Puts everything back after a failed load and cancels its transaction.
    bool FailLoad(CZRArch& archive, LoadUndo& undo);
    // Asks every manager; a refusal sets the damaged-data error.
    bool CheckLoad() {
        bool sound = true;
        ForEachManager([&sound](Manager& manager) { sound = manager.OnCheckLoad() && sound; });
        if (!sound) {
            load_error_ = hmp::kernel::LoadError::kDamagedData;
        }
        return sound;
    }
    // Runs f on every manager in ascending class id. A hook may register or forget managers:
    // the walk goes over a copy and skips the ones gone meanwhile.
    template <class F>
    void ForEachManager(F f);
    // The object's destructor runs: forget it, and the manager entries that name it.
    void ForgetObject(Object* object);
    void ForgetManager(const Object* object);

    // Sorts the pending references and drops repeats.
    void SortObjectRefs() const;
    void ClearObjectRefs();
    // Drops the listed references that lie in [begin, end).
    void ForgetObjectRefsWithin(const void* begin, const void* end);

    CZRObjectTableT<Object> objects_;
    // The references read during the current load: ascending and unique up to
    // sorted_references_, in reading order after it.
    mutable std::vector<CZRObjectPtr<T>*> references_;
    mutable size_t sorted_references_ = 0;
    std::map<T, Creator> creators_;
    std::set<T> manager_classes_;
    // IsManagerClass's answers by class id (the identity test compares names), for the
    // manager_classes_ count they were given at; a few, as a kernel makes objects of few classes.
    static constexpr size_t kManagerClassAnswers = 32;
    mutable std::vector<std::pair<T, bool>> manager_class_answers_;
    mutable size_t manager_class_answers_for_ = 0;
    hmp::framework::IdTranslation id_translation_;
    std::map<T, ManagerEntry> managers_;
    // GetManagerByClassID's answers, null ones included, in slots picked by the class id. An
    // answer depends only on the registered managers (and the fixed class relations), so the
    // slots are emptied whenever a manager joins or leaves, and a slot holds the answer for its
    // id until then.
    struct ManagerAnswer {
        T class_id{};
        Manager* manager = nullptr;
        bool known = false;
    };
    static constexpr size_t kManagerAnswerBits = 6;
    static size_t ManagerAnswerSlot(T class_id) {
        uint64_t bits = 0;
        if constexpr (std::is_pointer_v<T>) {
            bits = reinterpret_cast<uintptr_t>(class_id);
        } else {
            bits = static_cast<uint64_t>(class_id);
        }
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kManagerAnswerBits));
    }
    // CreateObject's answers: whether the class is single-instance, else its creator. They
    // depend on the creators and the single-instance classes, and are forgotten whenever either
    // changes.
    struct CreateAnswer {
        T class_id{};
        Creator creator = nullptr;
        bool single = false;
        bool known = false;
    };
    void ForgetCreateAnswers() { create_answers_.fill(CreateAnswer{}); }
    std::array<CreateAnswer, size_t{1} << kManagerAnswerBits> create_answers_{};
    void ForgetManagerAnswers() {
        manager_answers_.fill(ManagerAnswer{});
        managers_stamp_ = NewManagersStamp();
    }
    static uint64_t NewManagersStamp() {
        static std::atomic<uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    // GetManagerByClassID past its cache: looks the answer up and keeps it.
    Manager* AnswerManagerByClassID(T class_id);
    std::array<ManagerAnswer, size_t{1} << kManagerAnswerBits> manager_answers_{};
    uint64_t managers_stamp_ = NewManagersStamp();
    CZRContextT<T>* context_ = nullptr;
    int32_t next_object_id_ = 0;
    bool recording_translations_ = false;
    bool loading_ = false;
    int32_t loaded_format_version_ = -1;
    int32_t format_version_ = 1;
    CZRClassIDDecoderT<T>* class_id_decoder_ = nullptr;
    hmp::kernel::LoadError load_error_ = hmp::kernel::LoadError::kNone;
};

// The object manager of kernels whose class ids are plain values: equal ids, same class.
template <class T>
class CZRObjectManager_RTTITyped : public CZRObjectManagerT<T> {
public:
    bool IsSameClass(T a, T b) const override { return a == b; }
    // An int32.
    void WriteClassID(CZRArch& archive, T class_id) override {
        archive << static_cast<int32_t>(class_id);
    }
    void ReadClassID(CZRArch& archive, T& class_id) override {
        int32_t stored = 0;
        archive >> stored;
        class_id = static_cast<T>(stored);
    }
};

// The object base of the grid and drawing kernels: the class id is the object's class record.
class CZRObject_RTTIObject : public CZRObjectT<const ClassID*>, public virtual RTTIObject {
public:
    explicit CZRObject_RTTIObject(CZRContextT<const ClassID*>* context)
        : CZRObjectT<const ClassID*>(context) {}

    const ClassID* GetTypeDescriptor() const override;
    // Derived classes answer their own record through GetTypeDescriptor.
    const ClassID* GetClassID() const override { return GetTypeDescriptor(); }
    bool IsKindOfClass(const ClassID* class_id) const override { return IsKindOf(class_id); }
};

// The object manager of the grid and drawing kernels: classes are stored by name, and two
// records with the same name are the same class.
class CZRObjectManager_RTTIObject : public CZRObjectManagerT<const ClassID*> {
public:
    bool IsSameClass(const ClassID* a, const ClassID* b) const override;
    // The record's name in the WriteAString form: int32 byte count, then the bytes.
    void WriteClassID(CZRArch& archive, const ClassID* class_id) override;
    // The record registered under the stored name; null when there is none.
    void ReadClassID(CZRArch& archive, const ClassID*& class_id) override;
    // The name the grid and drawing kernels store their objects under; the same as Serialize.
    bool SerializeObjects(CZRArch& archive) { return Serialize(archive); }
};

// ---------------------------------------------------------------------------------------------

template <class T>
CZRObjectT<T>::CZRObjectT(CZRContextT<T>* context) : context_(context) {
    if (CZRObjectManagerT<T>* manager = GetObjectManager()) {
        object_id_ = manager->TakeNextObjectID();
        manager->RegisterObject(this);
    }
}

template <class T>
CZRObjectT<T>::~CZRObjectT() {
    if (CZRObjectManagerT<T>* manager = GetObjectManager()) {
        manager->ForgetObject(this);
    }
}

template <class T>
CZRObjectManagerT<T>::~CZRObjectManagerT() {
    // Managers leave the manager maps one by one as they go, so a manager's destructor can
    // still reach the managers that outlive it.
    while (!objects_.empty()) {
        const auto lowest = objects_.begin();
        Object* object = lowest->second;
        objects_.erase(lowest);
        // The objects map owns what is left in it when the kernel goes.
        delete object;
    }
    if (context_ && context_->object_manager_ == this) {
        context_->object_manager_ = nullptr;
    }
}

template <class T>
void CZRObjectManagerT<T>::SetContext(CZRContextT<T>* context) {
    context_ = context;
    if (context) {
        context->object_manager_ = this;
    }
}

template <class T>
void CZRObjectManagerT<T>::RegisterObject(Object* object) {
    if (!object) {
        return;
    }
    Object* const holder = objects_.Lookup(object->object_id_);
    if (holder == object) {
        return;  // already in, under its own id
    }
    if (object->object_id_ == -1 || holder != nullptr) {
        do {
            object->object_id_ = TakeNextObjectID();
        } while (objects_.count(object->object_id_) != 0);
    }
    objects_.emplace(object->object_id_, object);
}

template <class T>
void CZRObjectManagerT<T>::UnregisterObject(int32_t object_id) {
    const auto found = objects_.find(object_id);
    if (found == objects_.end()) {
        return;
    }
    Object* const object = found->second;
    objects_.erase(found);
    if (object->was_manager_) {
        ForgetManager(object);
    }
}

template <class T>
void CZRObjectManagerT<T>::ForgetObject(Object* object) {
    const auto found = objects_.find(object->object_id_);
    if (found != objects_.end() && found->second == object) {
        objects_.erase(found);
    }
    if (object->was_manager_) {
        ForgetManager(object);
    }
}

template <class T>
void CZRObjectManagerT<T>::ForgetManager(const Object* object) {
    // A manager deleted before the kernel (a rolled-back registration) must not be answered by
    // later lookups.
    Manager* forgotten = nullptr;
    for (auto it = managers_.begin(); it != managers_.end();) {
        if (it->second.object == object) {
            forgotten = it->second.manager;
            it = managers_.erase(it);
        } else {
            ++it;
        }
    }
    if (!forgotten) {
        return;
    }
    ForgetManagerAnswers();
}

template <class T>
bool CZRObjectManagerT<T>::RegisterClass(T class_id, Creator creator) {
    if (creators_.count(class_id) != 0 || managers_.count(class_id) != 0) {
        return false;
    }
    creators_[class_id] = creator;
    ForgetCreateAnswers();
    Object* object = CreateObject(class_id);
    Manager* manager = dynamic_cast<Manager*>(object);
    if (!manager) {
        // Not a manager class after all: leave the registry as it was.
        creators_.erase(class_id);
        ForgetCreateAnswers();
        delete object;
        return false;
    }
    managers_[class_id] = ManagerEntry{manager, object};
    object->was_manager_ = true;
    manager_classes_.insert(class_id);
    ForgetCreateAnswers();
    // An earlier lookup by this id may have been answered by a manager of a derived class, or
    // by none.
    ForgetManagerAnswers();

    typename Manager::CreatorMap managed;
    manager->GetClassCreators(managed);
    for (const auto& [managed_id, managed_creator] : managed) {
        creators_.emplace(managed_id, managed_creator);  // keeps an existing entry
    }
    ForgetCreateAnswers();
    manager->OnRegistered();
    return true;
}

template <class T>
bool CZRObjectManagerT<T>::IsManagerClass(T class_id) const {
    // Manager classes are only ever added, so an answer holds while their count is unchanged.
    if (manager_class_answers_for_ != manager_classes_.size()) {
        manager_class_answers_.clear();
        manager_class_answers_for_ = manager_classes_.size();
    }
    for (const auto& [known, answer] : manager_class_answers_) {
        if (known == class_id) {
            return answer;
        }
    }
    bool answer = manager_classes_.count(class_id) != 0;
    for (auto it = manager_classes_.begin(); !answer && it != manager_classes_.end(); ++it) {
        answer = IsSameClass(*it, class_id);
    }
    if (manager_class_answers_.size() < kManagerClassAnswers) {
        manager_class_answers_.emplace_back(class_id, answer);
    }
    return answer;
}

template <class T>
CZRObjectT<T>* CZRObjectManagerT<T>::CreateObject(T class_id) {
    CreateAnswer& answer = create_answers_[ManagerAnswerSlot(class_id)];
    if (!answer.known || answer.class_id != class_id) {
        const bool single = IsManagerClass(class_id);
        const auto found = single ? creators_.end() : creators_.find(class_id);
        answer = CreateAnswer{class_id, found == creators_.end() ? nullptr : found->second, single,
                              true};
    }
    if (answer.single) {
        for (const auto& [id, object] : objects_) {
            if (IsSameClass(object->GetClassID(), class_id)) {
                return object;
            }
        }
        return nullptr;  // never a second instance
    }
    // Copied out: the creator may register classes, which empties the answers.
    const Creator creator = answer.creator;
    if (!creator) {
        return nullptr;
    }
    hmp::platform::AdviseHeapGrowth();  // models grow object by object
    Object* object = creator(context_);
    if (object) {
        object->OnCreated();
    }
    return object;
}

template <class T>
CZRManagerT<T>* CZRObjectManagerT<T>::AnswerManagerByClassID(T class_id) {
    ManagerAnswer& answer = manager_answers_[ManagerAnswerSlot(class_id)];
    answer = ManagerAnswer{class_id, LookUpManagerByClassID(class_id), true};
    return answer.manager;
}

template <class T>
CZRManagerT<T>* CZRObjectManagerT<T>::LookUpManagerByClassID(T class_id) const {
    if (const auto exact = managers_.find(class_id);
        exact != managers_.end() && exact->second.manager) {
        return exact->second.manager;
    }
    for (const auto& [id, entry] : managers_) {
        if (entry.object && entry.object->IsKindOfClass(class_id)) {
            return entry.manager;
        }
    }
    return nullptr;
}

template <class T>
CZRObjectT<T>* CZRObjectManagerT<T>::FindObjectById(int32_t object_id, bool translate) const {
    if (translate) {
        if (const std::optional<int32_t> mapped = id_translation_.Find(object_id)) {
            object_id = *mapped;
        }
    }
    return objects_.Lookup(object_id);
}

// ---------------------------------------------------------------------------------------------
// Persistence

template <class T>
void CZRObjectT<T>::SerializeWithId(CZRArch& archive) {
    if (archive.IsStoring()) {
        archive << GetObjectID();
        Serialize(archive);
        return;
    }
    int32_t saved_id = -1;
    archive >> saved_id;
    CZRObjectManagerT<T>* manager = GetObjectManager();
    if (manager && manager->IsRecordingTranslations() && !archive.IsFailed()) {
        manager->AddIDTranslation(saved_id, GetObjectID());
    }
    Serialize(archive);
}

template <class T>
template <class F>
void CZRObjectManagerT<T>::ForEachManager(F f) {
    std::vector<std::pair<T, Manager*>> managers;
    for (const auto& [class_id, entry] : managers_) {
        managers.emplace_back(class_id, entry.manager);
    }
    for (const auto& [class_id, manager] : managers) {
        const auto still = managers_.find(class_id);
        if (manager && still != managers_.end() && still->second.manager == manager) {
            f(*manager);
        }
    }
}

template <class T>
void CZRObjectManagerT<T>::BeginLoad(CZRArch& /*archive*/) {
    if (context_) {
        context_->BeginTransaction();
    }
    loading_ = true;
    ForEachManager([](Manager& manager) { manager.OnBeginLoad(); });
    ClearObjectRefs();
    recording_translations_ = true;
}

template <class T>
void CZRObjectManagerT<T>::EndLoad(CZRArch& /*archive*/) {
    ForEachManager([](Manager& manager) { manager.OnEndLoad(); });
    loading_ = false;
    if (context_) {
        context_->EndTransaction();
    }
}

template <class T>
void CZRObjectManagerT<T>::RebindObjectRefs(bool drop_untranslated) {
    recording_translations_ = false;
    // In reading order, which follows the loaded objects through memory; the pending flag
    // binds a reference listed twice only once, as sorting out the repeats would.
    for (CZRObjectPtr<T>* reference : references_) {
        if (!reference->rebind_pending_) {
            continue;
        }
        reference->rebind_pending_ = false;
        int32_t object_id = reference->GetObjectID();
        if (object_id == -1) {
            continue;
        }
        if (const std::optional<int32_t> translated = id_translation_.Find(object_id)) {
            object_id = *translated;
        } else if (drop_untranslated) {
            reference->Reset();
            continue;
        }
        reference->Assign(objects_.Lookup(object_id));
    }
    // The list points into the loaded objects; nothing may use it once they live on their own.
    ClearObjectRefs();
}

template <class T>
void CZRObjectManagerT<T>::KeepRecordOf(Object* object, LoadUndo& undo) {
    const int32_t id = object->GetObjectID();
    const auto before = undo.objects_before.find(id);
    if (before == undo.objects_before.end() || before->second != object ||
        undo.records.count(id) != 0) {
        return;
    }
    auto* state_object = dynamic_cast<CZRStateUndoObject*>(object);
    CZRStateUndoObjectData* current = state_object ? state_object->GetCurrentState() : nullptr;
    if (!current) {
        return;
    }
    std::unique_ptr<CZRStateUndoObjectData> copy = state_object->CreateStateData();
    if (copy) {
        copy->CopyFrom(*current);
        undo.records.emplace(id, std::move(copy));
    }
}

template <class T>
bool CZRObjectManagerT<T>::ReadObjectRecords(CZRArch& archive, LoadUndo& undo,
                                             std::vector<int32_t>* loaded_ids) {
    int32_t loaded_version = -1;
    int32_t count = 0;
    archive >> loaded_version >> count;
    // A record holds at least its class id and its saved id, four bytes each.
    if (!archive.CheckCount(count, 8)) {
        load_error_ = hmp::kernel::LoadError::kDamagedData;
        return false;
    }
    loaded_format_version_ = loaded_version;
    if (recording_translations_) {
        id_translation_.Reserve(id_translation_.size() + static_cast<size_t>(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        T class_id{};
        ReadClassID(archive, class_id);
        if (archive.IsFailed()) {
            load_error_ = hmp::kernel::LoadError::kDamagedData;
            return false;
        }
        if (class_id_decoder_) {
            class_id = class_id_decoder_->DecodeClassID(class_id, loaded_format_version_);
        }
        Object* object = CreateObject(class_id);
        if (!object) {
            // Records carry no length: the rest of the list cannot be found.
            load_error_ = hmp::kernel::LoadError::kUnknownClass;
            return false;
        }
        KeepRecordOf(object, undo);
        object->SerializeWithId(archive);
        if (archive.IsFailed()) {
            load_error_ = hmp::kernel::LoadError::kDamagedData;
            return false;
        }
        if (loaded_ids) {
            loaded_ids->push_back(object->GetObjectID());
        }
    }
    return true;
}

template <class T>
bool CZRObjectManagerT<T>::FailLoad(CZRArch& archive, LoadUndo& undo) {
    archive.SetFailed();
    recording_translations_ = false;
    ClearObjectRefs();
    // Without this a kernel without undo, or a load nested in an outer transaction (whose
    // cancel leaves the changes to the outer one), would keep half-read objects.
    const auto created_by_load = [&undo](int32_t id, const Object* object) {
        const auto before = undo.objects_before.find(id);
        return before == undo.objects_before.end() || before->second != object;
    };
    std::vector<int32_t> created;
    for (const auto& [id, object] : objects_) {
        if (created_by_load(id, object)) {
            created.push_back(id);
        }
    }
    // Newest first; a destructor may take others with it, so each is looked up again.
    for (auto id = created.rbegin(); id != created.rend(); ++id) {
        const auto found = objects_.find(*id);
        if (found == objects_.end() || !created_by_load(found->first, found->second)) {
            continue;
        }
        Object* object = found->second;
        objects_.erase(found);
        delete object;  // its undo part leaves the undo manager
    }
    for (auto& [id, record] : undo.records) {
        const auto found = objects_.find(id);
        auto* state_object =
            found == objects_.end() ? nullptr : dynamic_cast<CZRStateUndoObject*>(found->second);
        if (CZRStateUndoObjectData* current =
                state_object ? state_object->GetCurrentState() : nullptr) {
            current->CopyFrom(*record);
        }
    }
    id_translation_ = std::move(undo.id_translation);
    loaded_format_version_ = undo.loaded_format_version;
    ForEachManager([](Manager& manager) { manager.OnEndLoad(); });
    loading_ = false;
    if (context_) {
        context_->CancelTransaction();
    }
    return false;
}

template <class T>
bool CZRObjectManagerT<T>::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        std::vector<Object*> stored;
        for (const auto& [id, object] : objects_) {
            if (object->IsValid()) {
                stored.push_back(object);
            }
        }
        archive << format_version_ << static_cast<int32_t>(stored.size());
        for (Object* object : stored) {
            WriteClassID(archive, object->GetClassID());
            object->SerializeWithId(archive);
        }
        return !archive.IsFailed();
    }

    load_error_ = hmp::kernel::LoadError::kNone;
    LoadUndo undo;
    undo.objects_before = objects_;
    undo.loaded_format_version = loaded_format_version_;
    undo.id_translation = id_translation_;
    // Managers change their own records as loaded objects join them (a list of members).
    for (const auto& [class_id, entry] : managers_) {
        if (entry.object) {
            KeepRecordOf(entry.object, undo);
        }
    }
    if (archive.IsFailed()) {
        load_error_ = hmp::kernel::LoadError::kDamagedData;
        return false;
    }
    BeginLoad(archive);
    if (!ReadObjectRecords(archive, undo, nullptr)) {
        return FailLoad(archive, undo);
    }
    // A stored id that names no object of the file names nothing: binding it to whatever
    // object has that id now would tie a damaged file's records to unrelated objects.
    RebindObjectRefs(true);
    if (!CheckLoad()) {
        return FailLoad(archive, undo);
    }
    EndLoad(archive);
    return true;
}

template <class T>
bool CZRObjectManagerT<T>::SaveObjects(CZRArch& archive, std::vector<int32_t> object_ids) {
    archive << format_version_;
    ForEachManager([&object_ids](Manager& manager) { manager.OnSaveObjects(object_ids); });
    std::vector<Object*> stored;
    for (int32_t id : object_ids) {
        if (const std::optional<int32_t> translated = id_translation_.Find(id)) {
            id = *translated;
        }
        const auto found = objects_.find(id);
        if (found != objects_.end() && found->second->IsValid()) {
            stored.push_back(found->second);
        }
    }
    archive << static_cast<int32_t>(stored.size());
    for (Object* object : stored) {
        WriteClassID(archive, object->GetClassID());
        object->SerializeWithId(archive);
    }
    return !archive.IsFailed();
}

template <class T>
bool CZRObjectManagerT<T>::LoadObjects(CZRArch& archive, std::map<int32_t, int32_t> parameters,
                                       std::map<int32_t, int32_t>& translation) {
    load_error_ = hmp::kernel::LoadError::kNone;
    LoadUndo undo;
    undo.objects_before = objects_;
    undo.loaded_format_version = loaded_format_version_;
    undo.id_translation = id_translation_;
    // Managers change their own records as loaded objects join them (a list of members).
    for (const auto& [class_id, entry] : managers_) {
        if (entry.object) {
            KeepRecordOf(entry.object, undo);
        }
    }
    if (archive.IsFailed()) {
        load_error_ = hmp::kernel::LoadError::kDamagedData;
        return false;
    }
    BeginLoad(archive);
    std::vector<int32_t> loaded_ids;
    if (!ReadObjectRecords(archive, undo, &loaded_ids)) {
        return FailLoad(archive, undo);
    }
    RebindObjectRefs(true);
    if (!CheckLoad()) {
        return FailLoad(archive, undo);
    }
    translation = id_translation_.ToMap();
    id_translation_.clear();
    ForEachManager([&](Manager& manager) { manager.OnObjectsLoaded(loaded_ids, parameters); });
    EndLoad(archive);
    return true;
}

template <class T>
void CZRObjectManagerT<T>::WriteObjectRef(CZRArch& archive,
                                          const CZRObjectPtr<T>& reference) const {
    int32_t id = reference.GetObjectID();
    const auto found = objects_.find(id);
    if (found == objects_.end() || found->second != reference.GetObject() ||
        !found->second->IsValid()) {
        id = -1;
    }
    archive << id;
}

template <class T>
template <class Ref>
void CZRObjectManagerT<T>::WriteObjectRefList(CZRArch& archive,
                                              const std::vector<Ref>& references) const {
    archive << static_cast<int32_t>(references.size());
    for (const Ref& reference : references) {
        WriteObjectRef(archive, reference);
    }
}

template <class T>
void CZRObjectManagerT<T>::ReadObjectRef(CZRArch& archive, CZRObjectPtr<T>& reference) {
    int32_t id = -1;
    archive >> id;
    reference.SetUnbound(archive.IsFailed() ? -1 : id);
    if (recording_translations_) {
        reference.rebind_pending_ = true;
        references_.push_back(&reference);
    }
}

template <class T>
void CZRObjectManagerT<T>::SortObjectRefs() const {
    if (sorted_references_ == references_.size()) {
        return;
    }
    if (sorted_references_ == 0) {
        hmp::framework::SortByAddress(references_);
    } else {
        // The tail read since the last sort, sorted on its own and merged in.
        const auto middle = references_.begin() + static_cast<std::ptrdiff_t>(sorted_references_);
        std::vector<CZRObjectPtr<T>*> tail(middle, references_.end());
        hmp::framework::SortByAddress(tail);
        std::copy(tail.begin(), tail.end(), middle);
        std::inplace_merge(references_.begin(), middle, references_.end());
    }
    references_.erase(std::unique(references_.begin(), references_.end()), references_.end());
    sorted_references_ = references_.size();
}

template <class T>
void CZRObjectManagerT<T>::ForgetObjectRefsWithin(const void* begin, const void* end) {
    const auto first = reinterpret_cast<uintptr_t>(begin);
    const auto last = reinterpret_cast<uintptr_t>(end);
    std::erase_if(references_, [first, last](const CZRObjectPtr<T>* reference) {
        const auto at = reinterpret_cast<uintptr_t>(reference);
        return at >= first && at < last;
    });
    sorted_references_ = 0;
}

template <class T>
void CZRObjectManagerT<T>::ClearObjectRefs() {
    std::vector<CZRObjectPtr<T>*>().swap(references_);
    sorted_references_ = 0;
}

template <class T>
template <class Ref>
void CZRObjectManagerT<T>::ReadObjectRefList(CZRArch& archive, std::vector<Ref>& references) {
    // A damaged file may list a single-instance object twice, so a list can be read again:
    // what it held must leave the rebind list before its storage is reused or freed.
    if (recording_translations_ && !references.empty()) {
        ForgetObjectRefsWithin(references.data(), references.data() + references.size());
    }
    int32_t count = 0;
    archive >> count;
    if (!archive.CheckCount(count, 4)) {
        references.clear();
        return;
    }
    references.clear();
    references.resize(static_cast<size_t>(count));
    for (Ref& reference : references) {
        ReadObjectRef(archive, reference);
    }
}

// The reference type the persistence operations above take.
#include "framework/kernel/object_ptr.h"
