#pragma once
// MS Project XML import: one new project with its outline of tasks, the resources, the
// assignments, the links and the calendars, read in one kernel transaction (one undo step).
// Errors go to a log beside the file (its extension replaced by ".xlog").

#include <cstdint>
#include <string>

#include "framework/kernel/kernel.h"
#include "model/class_ids.h"

// The document's currency settings as the import changes them. The document's format manager
// stands behind it (see CurrencySettingsOf).
class IQPImportCurrencySettings {
public:
    virtual ~IQPImportCurrencySettings() = default;
    // Holds change notices back until EndUpdate, which sends one when anything changed.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void SetCurrencyPosition(int32_t position) = 0;
    virtual void SetCurrencyDigits(int32_t digits) = 0;
    virtual void SetCurrencySymbol(std::u16string symbol) = 0;
};

// Any format manager with the five operations above, seen through the import's interface.
template <class FormatManager>
class CurrencySettingsOf : public IQPImportCurrencySettings {
public:
    explicit CurrencySettingsOf(FormatManager& manager) : m_manager(manager) {}
    void BeginUpdate() override { m_manager.BeginUpdate(); }
    void EndUpdate() override { m_manager.EndUpdate(); }
    void SetCurrencyPosition(int32_t position) override { m_manager.SetCurrencyPosition(position); }
    void SetCurrencyDigits(int32_t digits) override { m_manager.SetCurrencyDigits(digits); }
    void SetCurrencySymbol(std::u16string symbol) override {
        m_manager.SetCurrencySymbol(std::move(symbol));
    }

private:
    FormatManager& m_manager;
};

// Reads the file into the kernel's model. True only when the file was parsed and no error was
// recorded; a failed import keeps what it created, in the same single undo step. The name and
// the option are passed along and have no effect.
bool ImportMSProjectXml(const char16_t* path, IZRKernel<ql_ClassID>* kernel,
                        IQPImportCurrencySettings* formatManager, const char16_t* name = nullptr,
                        int32_t option = 0);

namespace hmp::msproject {

// Limits on what a file may ask the import to walk or to schedule. An exception period or a
// duration, work or lag beyond them is logged and skipped.
inline constexpr double kMaxExceptionDays = 3660.0;  // one exception period, about ten years
inline constexpr double kMaxModelDays = 36525.0;     // durations, work and lags, in model days

// Model unit (0 minutes, 1 hours, 2 days, 3 weeks, 4 months) of an MS Project duration or lag
// format code.
int32_t UnitOfDurationFormat(int32_t format);
// Model link type of an MS Project link type.
int32_t LinkTypeOfMSProjectType(int32_t type);

}  // namespace hmp::msproject
