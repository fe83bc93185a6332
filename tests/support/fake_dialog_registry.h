#pragma once
// A dialog registry for tests: it answers the controllers a test put in it, by dialog number,
// and null for every other number.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

#include "views/dialog_registry.h"

namespace hmp::test {

class FakeDialogRegistry : public IQLDialogRegistry {
public:
    FakeDialogRegistry() = default;
    FakeDialogRegistry(std::initializer_list<std::pair<const int32_t, IQLDialogControllerBase*>> d)
        : dialogs(d) {}

    IQLDialogControllerBase* GetDialogController(int32_t number) const override {
        const auto it = dialogs.find(number);
        return it == dialogs.end() ? nullptr : it->second;
    }
    void RefreshAll() override {}
    void InvalidateAll() override {}

    std::map<int32_t, IQLDialogControllerBase*> dialogs;
};

}  // namespace hmp::test
