/*
 * Two maps share one handle: registration fills the first with key and default, and a lookup fills
 * the second once LoadText supplies a text, which then takes precedence over the default.
 */
#include "framework/services/string_manager.h"

int32_t CZRStringManager::RegisterText(const char* key, const char16_t* defaultText) {
    // A null default is refused too; before any registration the returned count is 0, for which
    // GetText gives null.
    if (key == nullptr || key[0] == '\0' || defaultText == nullptr)
        return m_count;
    ++m_count;
    m_registeredTexts.emplace(m_count,
                              std::make_pair(std::string(key), std::u16string(defaultText)));
    return m_count;
}

const char16_t* CZRStringManager::GetText(int32_t handle) {
    if (auto loaded = m_loadedTexts.find(handle); loaded != m_loadedTexts.end())
        return loaded->second.c_str();
    auto registered = m_registeredTexts.find(handle);
    if (registered == m_registeredTexts.end())
        return nullptr;
    std::u16string text;
    // Inserting into a map moves no other entry, so pointers handed out earlier stay valid.
    if (LoadText(registered->second.first.c_str(), text))
        return m_loadedTexts.emplace(handle, std::move(text)).first->second.c_str();
    // A refusal is not remembered: the hook is asked again next time.
    return registered->second.second.c_str();
}

bool CZRStringManager::LoadText(const char* key, std::u16string& text) {
    return false;
}

CZRStringManager* GetStringManager() {
    static CZRStringManager manager;
    return &manager;
}
