#include "reports/format_manager.h"

#include <algorithm>
#include <charconv>

namespace {

// Default texts of the format manager's keyed strings. Nothing replaces them yet, so they are
// the texts the user sees.
constexpr const char16_t* kUnitSymbolDefaults[CQLFormatManager::kUnitCount] = {u"m", u"h", u"d",
                                                                               u"w", u"mo"};
constexpr const char16_t* kRateUnitSymbolDefaults[CQLFormatManager::kUnitCount] = {u"m", u"h", u"d",
                                                                                   u"w", u"mo"};
constexpr const char16_t* kCurrencySymbolDefault = u"$";
constexpr const char16_t* kResourceTypeWorker = u"Worker";
constexpr const char16_t* kResourceTypeMaterial = u"Material";
constexpr const char16_t* kLinkTypeNames[] = {u"Start to Start", u"Start to Finish",
                                              u"Finish to Start", u"Finish to Finish"};

// Longest cost text, as the fixed buffer of the cost formatting allows.
constexpr size_t kMaxCostLength = 255;

// Longest precision worth producing: every caller cuts its text far shorter.
constexpr int32_t kMaxDigits = 1024;

void Truncate(std::u16string& text, size_t length) {
    if (text.size() <= length)
        return;
    text.resize(length);
    // Never leave half of a surrogate pair behind.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
        text.pop_back();
}

}  // namespace

namespace hmp::reports {

std::u16string FormatFixed(double value, int32_t digits) {
    if (digits < 0)
        digits = 6;
    digits = std::min(digits, kMaxDigits);
    // 309 integer digits at most for a finite double, a sign, a point and the decimals.
    std::string buffer(static_cast<size_t>(digits) + 320, '\0');
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, digits);
    if (ec != std::errc())
        return {};
    return std::u16string(buffer.data(), end);
}

}  // namespace hmp::reports

CQLFormatManagerListener::~CQLFormatManagerListener() {
    if (m_broadcaster != nullptr)
        m_broadcaster->RemoveObserver(this);
}

CQLFormatManager::CQLFormatManager() : m_currencySymbol(kCurrencySymbolDefault) {
    for (int32_t i = 0; i < kUnitCount; ++i) {
        m_unitSymbols[i] = kUnitSymbolDefaults[i];
        m_rateUnitSymbols[i] = kRateUnitSymbolDefaults[i];
    }
}

CQLFormatManager::~CQLFormatManager() {
    for (CQLFormatManagerListener* listener : m_observers)
        listener->m_broadcaster = nullptr;
}

std::u16string CQLFormatManager::FormatDuration(double value, int32_t unit) const {
    return hmp::reports::FormatFixed(value, 1) + u" " + GetUnitSymbol(unit, true);
}

std::u16string CQLFormatManager::FormatCost(double value) const {
    const std::u16string number = hmp::reports::FormatFixed(value, m_currencyDigits);
    std::u16string text;
    switch (m_currencyPosition) {
        case 0:
            text = m_currencySymbol + number;
            break;
        case 1:
            text = number + m_currencySymbol;
            break;
        case 2:
            text = m_currencySymbol + u" " + number;
            break;
        case 3:
            text = number + u" " + m_currencySymbol;
            break;
        default:
            return {};
    }
    Truncate(text, kMaxCostLength);
    return text;
}

std::u16string CQLFormatManager::FormatRate(double value, int32_t unit) const {
    return FormatCost(value) + u"/" + GetUnitSymbol(unit, false);
}

std::u16string CQLFormatManager::FormatPercent(double value) const {
    return hmp::reports::FormatFixed(value, 0) + u" %";
}

std::u16string CQLFormatManager::GetResourceTypeName(bool isWorkResource) const {
    return isWorkResource ? kResourceTypeWorker : kResourceTypeMaterial;
}

std::u16string CQLFormatManager::GetLinkTypeName(int32_t linkType) const {
    if (linkType < 0 || linkType > 3)
        return {};
    return kLinkTypeNames[linkType];
}

std::u16string CQLFormatManager::FormatDate(double /*oleDate*/) const {
    // The user's date format is not available to this library yet; dates reach the reports as
    // texts until it is.
    return {};
}

void CQLFormatManager::AddObserver(CQLFormatManagerListener* listener) {
    if (listener == nullptr)
        return;
    if (std::find(m_observers.begin(), m_observers.end(), listener) != m_observers.end())
        return;
    // A listener hears one manager at a time.
    if (listener->m_broadcaster != nullptr && listener->m_broadcaster != this)
        listener->m_broadcaster->RemoveObserver(listener);
    m_observers.push_back(listener);
    listener->m_broadcaster = this;
}

void CQLFormatManager::RemoveObserver(CQLFormatManagerListener* listener) {
    auto it = std::find(m_observers.begin(), m_observers.end(), listener);
    if (it == m_observers.end())
        return;
    m_observers.erase(it);
    listener->m_broadcaster = nullptr;
}

void CQLFormatManager::BeginUpdate() {
    m_updating = true;
    m_changed = false;
}

void CQLFormatManager::EndUpdate() {
    m_updating = false;
    NotifyObservers();
}

std::u16string CQLFormatManager::GetUnitSymbol(int32_t unit, bool plain) const {
    if (unit < 0 || unit >= kUnitCount)
        return {};
    return plain ? m_unitSymbols[unit] : m_rateUnitSymbols[unit];
}

void CQLFormatManager::SetCurrencyPosition(int32_t mode) {
    if (mode != m_currencyPosition)
        m_changed = true;
    m_currencyPosition = mode;
    NotifyObservers();
}

void CQLFormatManager::SetCurrencyDigits(int32_t digits) {
    if (digits != m_currencyDigits)
        m_changed = true;
    m_currencyDigits = digits;
    NotifyObservers();
}

void CQLFormatManager::SetCurrencySymbol(std::u16string symbol) {
    if (symbol != m_currencySymbol)
        m_changed = true;
    m_currencySymbol = std::move(symbol);
    NotifyObservers();
}

void CQLFormatManager::NotifyObservers() {
    if (m_updating || !m_changed)
        return;
    // A listener may leave (or add others) while it is told; tell the ones that were registered
    // when the notification started and are still registered.
    const std::vector<CQLFormatManagerListener*> observers = m_observers;
    for (CQLFormatManagerListener* listener : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), listener) != m_observers.end())
            listener->OnFormatsChanged();
    }
    m_changed = false;
}
