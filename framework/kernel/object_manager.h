#pragma once
// The object-manager template and the object, manager and context bases it works with. T is the
// class-id type: ql_ClassID (an integer) for the project and mind-map kernels, or a pointer to a
// class record for the grid and drawing kernels.

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <vector>

// A class id of the project and mind-map kernels.
using ql_ClassID = int32_t;

class CZRArch;
template <class T>
class CZRObjectT;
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

    CZRContextT<T>* GetContext() const { return context_; }
    CZRObjectManagerT<T>* GetObjectManager() const {
        return context_ ? context_->GetObjectManager() : nullptr;
    }

protected:
    // Only before the object is registered, or through RegisterObject.
    void SetObjectID(int32_t id) { object_id_ = id; }

private:
    friend class CZRObjectManagerT<T>;

    CZRContextT<T>* context_;
    int32_t object_id_ = -1;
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
    // The objects a partial load (a paste) just read, with the paste's parameters.
    virtual void OnObjectsLoaded(std::vector<int32_t> object_ids,
                                 std::map<int32_t, int32_t> parameters) {}
};

template <class T>
class CZRManager_RTTITyped : public CZRManagerT<T> {};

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
    Manager* GetManagerByClassID(T class_id);
    // With translate, a saved id is first mapped to the id its object has now.
    Object* FindObjectById(int32_t object_id, bool translate) const;

    // By the class-identity test, so another key naming a manager class counts too.
    bool IsManagerClass(T class_id) const;
    CZRContextT<T>* GetContext() const { return context_; }
    const std::map<int32_t, Object*>& GetObjects() const { return objects_; }
    int32_t GetNextObjectID() const { return next_object_id_; }

    // The saved id -> new id map filled while loading.
    void AddIDTranslation(int32_t saved_id, int32_t new_id) { id_translation_[saved_id] = new_id; }
    void ClearIDTranslation() { id_translation_.clear(); }
    const std::map<int32_t, int32_t>& GetIDTranslation() const { return id_translation_; }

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
    // The object's destructor runs: forget it, and the manager entries that name it.
    void ForgetObject(Object* object);
    void ForgetManager(const Object* object);

    std::map<int32_t, Object*> objects_;
    std::map<T, Creator> creators_;
    std::set<T> manager_classes_;
    std::map<int32_t, int32_t> id_translation_;
    std::map<T, ManagerEntry> managers_;
    std::map<T, Manager*> manager_cache_;
    CZRContextT<T>* context_ = nullptr;
    int32_t next_object_id_ = 0;
    bool recording_translations_ = false;
    bool loading_ = false;
    int32_t loaded_format_version_ = -1;
    int32_t format_version_ = 1;
    CZRClassIDDecoderT<T>* class_id_decoder_ = nullptr;
};

// The object manager of kernels whose class ids are plain values: equal ids, same class.
template <class T>
class CZRObjectManager_RTTITyped : public CZRObjectManagerT<T> {
public:
    bool IsSameClass(T a, T b) const override { return a == b; }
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
    const auto found = objects_.find(object->object_id_);
    if (found != objects_.end() && found->second == object) {
        return;  // already in, under its own id
    }
    if (object->object_id_ == -1 || found != objects_.end()) {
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
    ForgetManager(found->second);
    objects_.erase(found);
}

template <class T>
void CZRObjectManagerT<T>::ForgetObject(Object* object) {
    const auto found = objects_.find(object->object_id_);
    if (found != objects_.end() && found->second == object) {
        objects_.erase(found);
    }
    ForgetManager(object);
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
    for (auto it = manager_cache_.begin(); it != manager_cache_.end();) {
        it = it->second == forgotten ? manager_cache_.erase(it) : std::next(it);
    }
}

template <class T>
bool CZRObjectManagerT<T>::RegisterClass(T class_id, Creator creator) {
    if (creators_.count(class_id) != 0 || managers_.count(class_id) != 0) {
        return false;
    }
    creators_[class_id] = creator;
    Object* object = CreateObject(class_id);
    Manager* manager = dynamic_cast<Manager*>(object);
    if (!manager) {
        // Not a manager class after all: leave the registry as it was.
        creators_.erase(class_id);
        delete object;
        return false;
    }
    managers_[class_id] = ManagerEntry{manager, object};
    manager_classes_.insert(class_id);
    // An earlier lookup by this id may have been answered by a manager of a derived class.
    manager_cache_.clear();

    typename Manager::CreatorMap managed;
    manager->GetClassCreators(managed);
    for (const auto& [managed_id, managed_creator] : managed) {
        creators_.emplace(managed_id, managed_creator);  // keeps an existing entry
    }
    manager->OnRegistered();
    return true;
}

template <class T>
bool CZRObjectManagerT<T>::IsManagerClass(T class_id) const {
    if (manager_classes_.count(class_id) != 0) {
        return true;
    }
    for (const T& manager_class : manager_classes_) {
        if (IsSameClass(manager_class, class_id)) {
            return true;
        }
    }
    return false;
}

template <class T>
CZRObjectT<T>* CZRObjectManagerT<T>::CreateObject(T class_id) {
    if (IsManagerClass(class_id)) {
        for (const auto& [id, object] : objects_) {
            if (IsSameClass(object->GetClassID(), class_id)) {
                return object;
            }
        }
        return nullptr;  // never a second instance
    }
    const auto found = creators_.find(class_id);
    if (found == creators_.end() || !found->second) {
        return nullptr;
    }
    Object* object = found->second(context_);
    if (object) {
        object->OnCreated();
    }
    return object;
}

template <class T>
CZRManagerT<T>* CZRObjectManagerT<T>::GetManagerByClassID(T class_id) {
    if (const auto cached = manager_cache_.find(class_id);
        cached != manager_cache_.end() && cached->second) {
        return cached->second;
    }
    if (const auto exact = managers_.find(class_id); exact != managers_.end()) {
        manager_cache_[class_id] = exact->second.manager;
        if (exact->second.manager) {
            return exact->second.manager;
        }
    }
    for (const auto& [id, entry] : managers_) {
        if (entry.object && entry.object->IsKindOfClass(class_id)) {
            manager_cache_[class_id] = entry.manager;
            return entry.manager;
        }
    }
    return nullptr;
}

template <class T>
CZRObjectT<T>* CZRObjectManagerT<T>::FindObjectById(int32_t object_id, bool translate) const {
    if (translate) {
        if (const auto mapped = id_translation_.find(object_id); mapped != id_translation_.end()) {
            object_id = mapped->second;
        }
    }
    const auto found = objects_.find(object_id);
    return found == objects_.end() ? nullptr : found->second;
}
