#include "framework/persistence/application_info.h"

#include <map>

namespace {

std::map<int32_t, std::u16string>& Map() {
    // Made on first use, so static initialisers of any module may use it.
    static std::map<int32_t, std::u16string> map;
    return map;
}

}  // namespace

void SetApplicationName(int32_t key, std::u16string_view text) {
    Map()[key] = std::u16string(text);
}

std::u16string GetApplicationInfo(int32_t key) {
    return Map()[key];
}
