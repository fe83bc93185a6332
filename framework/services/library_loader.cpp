#include "framework/services/library_loader.h"

#include <dlfcn.h>

CZRDLLLoader::~CZRDLLLoader() {
    Free();
}

void CZRDLLLoader::Free() {
    if (m_module != nullptr) {
        dlclose(m_module);
        m_module = nullptr;
    }
}

bool CZRDLLLoader::Load(const char* name) {
    // The old module goes also when the new load fails.
    Free();
    if (name == nullptr || name[0] == '\0')
        return false;
    // RTLD_LOCAL keeps the library's symbols out of the global namespace: it is reached only
    // through GetProc.
    m_module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    return m_module != nullptr;
}

void* CZRDLLLoader::GetProc(const char* name) const {
    if (m_module == nullptr || name == nullptr)
        return nullptr;
    return dlsym(m_module, name);
}

bool CZRLibraryLoader::Load(const char* name) {
    m_loader.reset();
    if (name == nullptr)
        return false;
    auto loader = std::make_unique<CZRDLLLoader>();
    if (!loader->Load(name))
        return false;
    m_loader = std::move(loader);
    return true;
}

void* CZRLibraryLoader::GetProc(const char* name) const {
    return m_loader ? m_loader->GetProc(name) : nullptr;
}
