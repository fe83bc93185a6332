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
    CZRObjectManagerT<T>* GetObjectManager() const { return m_objectManager; }
    // The kernel this context belongs to; null for a context without one.
    virtual IZRKernel<T>* GetKernel() const { return nullptr; }

private:
    friend class CZRObjectManagerT<T>;
    CZRObjectManagerT<T>* m_objectManager = nullptr;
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
    virtual int32_t GetObjectID() const { return m_objectId; }
    virtual bool IsKindOfClass(T classId) const { return false; }
    virtual T GetClassID() const = 0;

    CZRContextT<T>* GetContext() const { return m_context; }
    CZRObjectManagerT<T>* GetObjectManager() const {
        return m_context ? m_context->GetObjectManager() : nullptr;
    }

protected:
    // Only before the object is registered, or through RegisterObject.
    void SetObjectID(int32_t id) { m_objectId = id; }

private:
    friend class CZRObjectManagerT<T>;

    CZRContextT<T>* m_context;
    int32_t m_objectId = -1;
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
    virtual void OnSaveObjects(std::vector<int32_t>& objectIds) {}
    // The objects a partial load (a paste) just read, with the paste's parameters.
    virtual void OnObjectsLoaded(std::vector<int32_t> objectIds,
                                 std::map<int32_t, int32_t> parameters) {}
};

template <class T>
class CZRManager_RTTITyped : public CZRManagerT<T> {};

// Translates class ids written by older documents into current ones.
template <class T>
class CZRClassIDDecoderT {
public:
    virtual ~CZRClassIDDecoderT() = default;
    virtual T DecodeClassID(T storedClassId, int32_t loadedFormatVersion) const = 0;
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
    virtual void SetClassIDDecoder(CZRClassIDDecoderT<T>* decoder) { m_classIdDecoder = decoder; }
    virtual bool IsSameClass(T a, T b) const = 0;

    // Enters an object; an object without an id, or with one already taken, gets the counter's
    // next value.
    void RegisterObject(Object* object);
    void UnregisterObject(int32_t objectId);

    // Registers a manager class: its one instance is created at once and the classes it manages
    // become creatable. False when the class id is registered already, or the creator does not
    // make a manager.
    bool RegisterClass(T classId, Creator creator);
    // A manager class id answers its existing instance.
    Object* CreateObject(T classId);
    // The manager registered for the class id, else the first one (ascending class id) that is
    // a kind of it; answers are cached.
    Manager* GetManagerByClassID(T classId);
    // With translate, a saved id is first mapped to the id its object has now.
    Object* FindObjectById(int32_t objectId, bool translate) const;

    // By the class-identity test, so another key naming a manager class counts too.
    bool IsManagerClass(T classId) const;
    CZRContextT<T>* GetContext() const { return m_context; }
    const std::map<int32_t, Object*>& GetObjects() const { return m_objects; }
    int32_t GetNextObjectID() const { return m_nextObjectId; }

    // The saved id -> new id map filled while loading.
    void AddIDTranslation(int32_t savedId, int32_t newId) { m_idTranslation[savedId] = newId; }
    void ClearIDTranslation() { m_idTranslation.clear(); }
    const std::map<int32_t, int32_t>& GetIDTranslation() const { return m_idTranslation; }

    int32_t GetFormatVersion() const { return m_formatVersion; }
    void SetFormatVersion(int32_t version) { m_formatVersion = version; }
    int32_t GetLoadedFormatVersion() const { return m_loadedFormatVersion; }
    CZRClassIDDecoderT<T>* GetClassIDDecoder() const { return m_classIdDecoder; }
    bool IsLoading() const { return m_loading; }
    bool IsRecordingTranslations() const { return m_recordingTranslations; }

private:
    friend class CZRObjectT<T>;

    struct ManagerEntry {
        Manager* manager;
        Object* object;  // the same instance seen as an object
    };

    int32_t TakeNextObjectID() { return m_nextObjectId++; }
    // The object's destructor runs: forget it, and the manager entries that name it.
    void ForgetObject(Object* object);
    void ForgetManager(const Object* object);

    std::map<int32_t, Object*> m_objects;
    std::map<T, Creator> m_creators;
    std::set<T> m_managerClasses;
    std::map<int32_t, int32_t> m_idTranslation;
    std::map<T, ManagerEntry> m_managers;
    std::map<T, Manager*> m_managerCache;
    CZRContextT<T>* m_context = nullptr;
    int32_t m_nextObjectId = 0;
    bool m_recordingTranslations = false;
    bool m_loading = false;
    int32_t m_loadedFormatVersion = -1;
    int32_t m_formatVersion = 1;
    CZRClassIDDecoderT<T>* m_classIdDecoder = nullptr;
};

// The object manager of kernels whose class ids are plain values: equal ids, same class.
template <class T>
class CZRObjectManager_RTTITyped : public CZRObjectManagerT<T> {
public:
    bool IsSameClass(T a, T b) const override { return a == b; }
};

// ---------------------------------------------------------------------------------------------

template <class T>
CZRObjectT<T>::CZRObjectT(CZRContextT<T>* context) : m_context(context) {
    if (CZRObjectManagerT<T>* manager = GetObjectManager()) {
        m_objectId = manager->TakeNextObjectID();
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
    while (!m_objects.empty()) {
        const auto lowest = m_objects.begin();
        Object* object = lowest->second;
        m_objects.erase(lowest);
        // The objects map owns what is left in it when the kernel goes.
        delete object;
    }
    if (m_context && m_context->m_objectManager == this) {
        m_context->m_objectManager = nullptr;
    }
}

template <class T>
void CZRObjectManagerT<T>::SetContext(CZRContextT<T>* context) {
    m_context = context;
    if (context) {
        context->m_objectManager = this;
    }
}

template <class T>
void CZRObjectManagerT<T>::RegisterObject(Object* object) {
    if (!object) {
        return;
    }
    const auto found = m_objects.find(object->m_objectId);
    if (found != m_objects.end() && found->second == object) {
        return;  // already in, under its own id
    }
    if (object->m_objectId == -1 || found != m_objects.end()) {
        do {
            object->m_objectId = TakeNextObjectID();
        } while (m_objects.count(object->m_objectId) != 0);
    }
    m_objects.emplace(object->m_objectId, object);
}

template <class T>
void CZRObjectManagerT<T>::UnregisterObject(int32_t objectId) {
    const auto found = m_objects.find(objectId);
    if (found == m_objects.end()) {
        return;
    }
    ForgetManager(found->second);
    m_objects.erase(found);
}

template <class T>
void CZRObjectManagerT<T>::ForgetObject(Object* object) {
    const auto found = m_objects.find(object->m_objectId);
    if (found != m_objects.end() && found->second == object) {
        m_objects.erase(found);
    }
    ForgetManager(object);
}

template <class T>
void CZRObjectManagerT<T>::ForgetManager(const Object* object) {
    // A manager deleted before the kernel (a rolled-back registration) must not be answered by
    // later lookups.
    Manager* forgotten = nullptr;
    for (auto it = m_managers.begin(); it != m_managers.end();) {
        if (it->second.object == object) {
            forgotten = it->second.manager;
            it = m_managers.erase(it);
        } else {
            ++it;
        }
    }
    if (!forgotten) {
        return;
    }
    for (auto it = m_managerCache.begin(); it != m_managerCache.end();) {
        it = it->second == forgotten ? m_managerCache.erase(it) : std::next(it);
    }
}

template <class T>
bool CZRObjectManagerT<T>::RegisterClass(T classId, Creator creator) {
    if (m_creators.count(classId) != 0 || m_managers.count(classId) != 0) {
        return false;
    }
    m_creators[classId] = creator;
    Object* object = CreateObject(classId);
    Manager* manager = dynamic_cast<Manager*>(object);
    if (!manager) {
        // Not a manager class after all: leave the registry as it was.
        m_creators.erase(classId);
        delete object;
        return false;
    }
    m_managers[classId] = ManagerEntry{manager, object};
    m_managerClasses.insert(classId);
    // An earlier lookup by this id may have been answered by a manager of a derived class.
    m_managerCache.clear();

    typename Manager::CreatorMap managed;
    manager->GetClassCreators(managed);
    for (const auto& [managedId, managedCreator] : managed) {
        m_creators.emplace(managedId, managedCreator);  // keeps an existing entry
    }
    manager->OnRegistered();
    return true;
}

template <class T>
bool CZRObjectManagerT<T>::IsManagerClass(T classId) const {
    if (m_managerClasses.count(classId) != 0) {
        return true;
    }
    for (const T& managerClass : m_managerClasses) {
        if (IsSameClass(managerClass, classId)) {
            return true;
        }
    }
    return false;
}

template <class T>
CZRObjectT<T>* CZRObjectManagerT<T>::CreateObject(T classId) {
    if (IsManagerClass(classId)) {
        for (const auto& [id, object] : m_objects) {
            if (IsSameClass(object->GetClassID(), classId)) {
                return object;
            }
        }
        return nullptr;  // never a second instance
    }
    const auto found = m_creators.find(classId);
    if (found == m_creators.end() || !found->second) {
        return nullptr;
    }
    Object* object = found->second(m_context);
    if (object) {
        object->OnCreated();
    }
    return object;
}

template <class T>
CZRManagerT<T>* CZRObjectManagerT<T>::GetManagerByClassID(T classId) {
    if (const auto cached = m_managerCache.find(classId);
        cached != m_managerCache.end() && cached->second) {
        return cached->second;
    }
    if (const auto exact = m_managers.find(classId); exact != m_managers.end()) {
        m_managerCache[classId] = exact->second.manager;
        if (exact->second.manager) {
            return exact->second.manager;
        }
    }
    for (const auto& [id, entry] : m_managers) {
        if (entry.object && entry.object->IsKindOfClass(classId)) {
            m_managerCache[classId] = entry.manager;
            return entry.manager;
        }
    }
    return nullptr;
}

template <class T>
CZRObjectT<T>* CZRObjectManagerT<T>::FindObjectById(int32_t objectId, bool translate) const {
    if (translate) {
        if (const auto mapped = m_idTranslation.find(objectId); mapped != m_idTranslation.end()) {
            objectId = mapped->second;
        }
    }
    const auto found = m_objects.find(objectId);
    return found == m_objects.end() ? nullptr : found->second;
}
