#pragma once
// The process-wide table of keyed texts: every text the user sees beside the resources is
// registered once, during static initialisation, under a key with its English default.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class IZRStringManager {
public:
    virtual ~IZRStringManager() = default;
    // Registers a default text under a key; returns its handle (1, 2, 3 ... in order of
    // registration). A null or empty key registers nothing and returns the current count.
    virtual int32_t RegisterText(const char* key, const char16_t* defaultText) = 0;
    // The text of a handle, or null for a handle never returned by RegisterText. The pointer
    // stays valid as long as the table lives.
    virtual const char16_t* GetText(int32_t handle) = 0;
};

class CZRStringManager : public IZRStringManager {
public:
    CZRStringManager() = default;
    CZRStringManager(const CZRStringManager&) = delete;
    CZRStringManager& operator=(const CZRStringManager&) = delete;
    ~CZRStringManager() override = default;

    int32_t RegisterText(const char* key, const char16_t* defaultText) override;
    const char16_t* GetText(int32_t handle) override;

    // Hook through which a derived table may supply a text for a key (a translation). The
    // base supplies none: it returns false and leaves the text untouched.
    virtual bool LoadText(const char* key, std::u16string& text);

private:
    std::map<int32_t, std::u16string> m_loadedTexts;
    std::map<int32_t, std::pair<std::string, std::u16string>> m_registeredTexts;
    int32_t m_count = 0;
};

// The process-wide table, created on first use (from whichever static initialiser runs
// first) and destroyed at exit. Never null.
CZRStringManager* GetStringManager();
