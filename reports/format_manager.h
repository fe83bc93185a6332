#pragma once
// Display texts of one document: costs with the currency symbol, rates, durations with their
// unit symbol, percentages, dates, resource types and link types. Views, grids, dialogs and the
// report values all ask this one object so that every place shows a value the same way.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/persistence/serialization_manager.h"

class CQLFormatManager;

// Told when the currency settings of a format manager changed. A listener may be destroyed
// before or after the manager it listens to; either side detaches the other.
class CQLFormatManagerListener {
public:
    CQLFormatManagerListener() = default;
    CQLFormatManagerListener(const CQLFormatManagerListener&) = delete;
    CQLFormatManagerListener& operator=(const CQLFormatManagerListener&) = delete;
    virtual ~CQLFormatManagerListener();

    virtual void OnFormatsChanged() = 0;

    // The manager this listener is registered with, null when detached.
    CQLFormatManager* GetBroadcaster() const { return m_broadcaster; }

private:
    friend class CQLFormatManager;
    CQLFormatManager* m_broadcaster = nullptr;
};

// Also the document section that stores the currency settings with the document.
class IQLFormatManager : public IZRSerializationItem {
public:
    virtual std::u16string FormatDuration(double value, int32_t unit) const = 0;
    virtual std::u16string FormatCost(double value) const = 0;
    virtual std::u16string FormatRate(double value, int32_t unit) const = 0;
    virtual std::u16string FormatPercent(double value) const = 0;
    virtual std::u16string GetResourceTypeName(bool isWorkResource) const = 0;
    virtual std::u16string GetLinkTypeName(int32_t linkType) const = 0;
    virtual std::u16string FormatDate(double oleDate) const = 0;
    virtual void AddObserver(CQLFormatManagerListener* listener) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual std::u16string GetUnitSymbol(int32_t unit, bool plain) const = 0;
    virtual void SetCurrencyPosition(int32_t mode) = 0;
    virtual int32_t GetCurrencyPosition() const = 0;
    virtual void SetCurrencyDigits(int32_t digits) = 0;
    virtual int32_t GetCurrencyDigits() const = 0;
    virtual void SetCurrencySymbol(std::u16string symbol) = 0;
    virtual std::u16string GetCurrencySymbol() const = 0;
};

class CQLFormatManager : public IQLFormatManager {
public:
    static constexpr int32_t kSectionId = 60;
    static constexpr int32_t kUnitCount = 5;  // minutes, hours, days, weeks, months

    CQLFormatManager();
    CQLFormatManager(const CQLFormatManager&) = delete;
    CQLFormatManager& operator=(const CQLFormatManager&) = delete;
    ~CQLFormatManager() override;

    // Section 60: currency position and digits (int32 each), then the symbol. Loading changes
    // the settings without telling the listeners; a damaged section changes nothing.
    void Serialize(CZRArch& arch) override;
    int32_t GetID() const override { return kSectionId; }
    std::u16string FormatDuration(double value, int32_t unit) const override;
    std::u16string FormatCost(double value) const override;
    std::u16string FormatRate(double value, int32_t unit) const override;
    std::u16string FormatPercent(double value) const override;
    std::u16string GetResourceTypeName(bool isWorkResource) const override;
    std::u16string GetLinkTypeName(int32_t linkType) const override;
    std::u16string FormatDate(double oleDate) const override;
    void AddObserver(CQLFormatManagerListener* listener) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    std::u16string GetUnitSymbol(int32_t unit, bool plain) const override;
    void SetCurrencyPosition(int32_t mode) override;
    int32_t GetCurrencyPosition() const override { return m_currencyPosition; }
    void SetCurrencyDigits(int32_t digits) override;
    int32_t GetCurrencyDigits() const override { return m_currencyDigits; }
    void SetCurrencySymbol(std::u16string symbol) override;
    std::u16string GetCurrencySymbol() const override { return m_currencySymbol; }

    // Takes a listener off the list (and clears its back pointer); unknown listeners are ignored.
    void RemoveObserver(CQLFormatManagerListener* listener);

    // Takes the other manager's unit symbols and currency settings, telling nobody. Listeners
    // stay with their own manager: a listener knows one manager only.
    void CopySettingsFrom(const CQLFormatManager& other);

private:
    void NotifyObservers();

    bool m_updating = false;
    bool m_changed = false;
    std::u16string m_unitSymbols[kUnitCount];
    std::u16string m_rateUnitSymbols[kUnitCount];
    int32_t m_currencyPosition = 3;
    int32_t m_currencyDigits = 2;
    std::u16string m_currencySymbol;
    std::vector<CQLFormatManagerListener*> m_observers;
};

// Turns a keyed-text handle into the text the string table holds for it.
class IQLStringResDecoder {
public:
    virtual ~IQLStringResDecoder() = default;
    // Empty when the table has no text for the handle.
    virtual std::u16string Decode(int32_t handle) const = 0;
};

class CQLStringResDecoder : public IQLStringResDecoder {
public:
    std::u16string Decode(int32_t handle) const override;
};

namespace hmp::reports {

// "%.*f" in the C locale whatever the process locale is; a negative precision means 6, as
// printf has it.
std::u16string FormatFixed(double value, int32_t digits);

}  // namespace hmp::reports
