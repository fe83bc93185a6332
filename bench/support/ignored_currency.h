#pragma once
// Currency settings for benchmarks that import: whatever the file says is dropped.

#include <cstdint>
#include <string>

#include "msproject/ms_project_import.h"

class IgnoredCurrency : public IQPImportCurrencySettings {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetCurrencyPosition(int32_t) override {}
    void SetCurrencyDigits(int32_t) override {}
    void SetCurrencySymbol(std::u16string) override {}
};
