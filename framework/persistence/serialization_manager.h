#pragma once
// The document container: a signature, a version and sections by id. Each section knows its
// own layout (sections carry no length), so a reader must register every section a file lists.

#include <cstdint>
#include <set>
#include <vector>

class CZRArch;
class CZRSerializationManager;

// One section of a document file.
class IZRSerializationItem {
public:
    IZRSerializationItem() = default;
    // Leaves the manager it is registered with.
    virtual ~IZRSerializationItem();
    IZRSerializationItem(const IZRSerializationItem&) = delete;
    IZRSerializationItem& operator=(const IZRSerializationItem&) = delete;

    // Writes or reads the section in the archive's direction. A section that finds its data
    // unacceptable fails the archive (CZRArch::SetFailed).
    virtual void Serialize(CZRArch& arch) = 0;
    virtual void BeforeSerialize(CZRArch& arch) {}
    // Runs only after a whole container was written or read successfully.
    virtual void AfterSerialize(CZRArch& arch) {}
    // The section id, a constant per section class.
    virtual int32_t GetID() const = 0;

    // The manager the section is registered with, or null.
    CZRSerializationManager* GetManager() const { return m_manager; }

private:
    friend class CZRSerializationManager;
    CZRSerializationManager* m_manager = nullptr;
};

class IZRSerializationManager {
public:
    virtual ~IZRSerializationManager() = default;
    virtual void SetVersion(int32_t version) = 0;
    virtual int32_t GetVersion() const = 0;
    virtual void SetSignature(uint32_t signature) = 0;
    virtual void AddAcceptedSignature(uint32_t signature) = 0;
    virtual uint32_t GetSignature() const = 0;
    virtual bool IsAcceptedSignature(uint32_t signature) const = 0;
};

class CZRSerializationManager : public IZRSerializationManager {
public:
    static constexpr uint32_t kDefaultSignature = 0x37898563;
    static constexpr int32_t kDefaultVersion = 4;

    CZRSerializationManager() = default;
    // Sections that outlive the manager forget it.
    ~CZRSerializationManager() override;
    CZRSerializationManager(const CZRSerializationManager&) = delete;
    CZRSerializationManager& operator=(const CZRSerializationManager&) = delete;

    void SetVersion(int32_t version) override { m_version = version; }
    int32_t GetVersion() const override { return m_version; }
    void SetSignature(uint32_t signature) override { m_signature = signature; }
    void AddAcceptedSignature(uint32_t signature) override { m_accepted.insert(signature); }
    uint32_t GetSignature() const override { return m_signature; }
    bool IsAcceptedSignature(uint32_t signature) const override;

    // A section is registered once (moving it from any other manager); the first registered
    // section of an id receives that id's data.
    void RegisterItem(IZRSerializationItem* item);
    void UnregisterItem(IZRSerializationItem* item);
    IZRSerializationItem* FindItem(int32_t id) const;
    // The version read from the last loaded file, -1 before any load.
    int32_t GetFileVersion() const { return m_fileVersion; }

    // Writes or reads the whole container; true on success. Loading fails on a foreign
    // signature, a newer version, a section nobody registered, or damaged data; then no
    // AfterSerialize runs.
    bool Serialize(CZRArch& arch);

private:
    std::vector<IZRSerializationItem*> m_items;  // in registration order
    int32_t m_fileVersion = -1;
    int32_t m_version = kDefaultVersion;
    uint32_t m_signature = kDefaultSignature;
    std::set<uint32_t> m_accepted;
};
