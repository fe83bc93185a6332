#pragma once
// The document-information section (id 1): named texts and pictures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/persistence/serialization_manager.h"
#include "platform/bm_context.h"

// One named entry.
class CZRDocInfoCustomItem {
public:
    enum Type : int32_t { kString = 0, kPicture = 1 };

    virtual ~CZRDocInfoCustomItem() = default;
    // The name, then the value, in the archive's direction.
    virtual void Serialize(CZRArch& arch) = 0;
    virtual int32_t GetType() const = 0;

    const std::u16string& GetName() const { return m_name; }
    void SetName(std::u16string name) { m_name = std::move(name); }

protected:
    std::u16string m_name;
};

class CZRDocInfoStringItem : public CZRDocInfoCustomItem {
public:
    void Serialize(CZRArch& arch) override;
    int32_t GetType() const override { return kString; }

    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }

private:
    std::u16string m_text;
};

class CZRDocInfoPictureItem : public CZRDocInfoCustomItem {
public:
    // Storing a picture that cannot be encoded fails the archive; loading replaces the
    // picture held.
    void Serialize(CZRArch& arch) override;
    int32_t GetType() const override { return kPicture; }

    const KVBMContext* GetPicture() const { return m_picture.get(); }
    void SetPicture(std::unique_ptr<KVBMContext> picture) { m_picture = std::move(picture); }

private:
    std::unique_ptr<KVBMContext> m_picture;
};

class CZRDocInfoSerializationItem : public IZRSerializationItem {
public:
    static constexpr int32_t kID = 1;
    static constexpr uint32_t kTag = 0x445049;

    // Loading appends the entries read, and only once the whole document has read well: a
    // damaged section, or any later one, fails the load and leaves the list as it was.
    void Serialize(CZRArch& arch) override;
    void BeforeSerialize(CZRArch& arch) override;
    void AfterSerialize(CZRArch& arch) override;
    int32_t GetID() const override { return kID; }

    size_t GetEntryCount() const { return m_entries.size(); }
    CZRDocInfoCustomItem* GetEntry(size_t index) const {
        return index < m_entries.size() ? m_entries[index].get() : nullptr;
    }
    void AddEntry(std::unique_ptr<CZRDocInfoCustomItem> entry);
    void DeleteAllAndClear() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<CZRDocInfoCustomItem>> m_entries;
    // Read by the load in progress, kept back until the whole document has loaded.
    std::vector<std::unique_ptr<CZRDocInfoCustomItem>> m_read;
};
