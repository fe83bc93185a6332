/*
 * Turns numbers, dates and type codes into display texts and tells registered listeners when
 * currency settings change. Numbers go through FormatFixed, while symbols and names come from the
 * string table. The setters record a real difference in m_changed and then call NotifyObservers,
 * which stays quiet between BeginUpdate and EndUpdate so that a batch ends in a single round of
 * calls. Manager and listener point at each other, and the two links have to be changed together.
 */
#include "reports/format_manager.h"

#include <algorithm>
#include <charconv>

#include "framework/persistence/arch.h"
#include "framework/services/date_time.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"

namespace {

namespace texts = hmp::services::texts;

// Keyed texts of the unit symbols, minutes to months.
const int32_t* const kUnitSymbolKeys[CQLFormatManager::kUnitCount] = {
    &texts::FormatManagerMinSymbol, &texts::FormatManagerHourSymbol, &texts::FormatManagerDaySymbol,
    &texts::FormatManagerWeekSymbol, &texts::FormatManagerMonthSymbol};
// Same unit order as kUnitSymbolKeys, because one unit number indexes both symbol arrays.
const int32_t* const kRateUnitSymbolKeys[CQLFormatManager::kUnitCount] = {
    &texts::FormatManagerLMinSymbol, &texts::FormatManagerLHourSymbol,
    &texts::FormatManagerLDaySymbol, &texts::FormatManagerLWeekSymbol,
    &texts::FormatManagerLMonthSymbol};
// The position is the link type number, 0 to 3, so reordering the entries would rename the links
// of existing data.
const int32_t* const kLinkTypeKeys[] = {
    &texts::FormatManagerLinkTypeStartToStart, &texts::FormatManagerLinkTypeStartToFinish,
    &texts::FormatManagerLinkTypeFinishToStart, &texts::FormatManagerLinkTypeFinishToFinish};

// Returns a copy of its own, and an empty string when the table answers null.
std::u16string KeyedText(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// Longest cost text, as the fixed buffer of the cost formatting allows.
constexpr size_t kMaxCostLength = 255;

// Longest precision worth producing: every caller cuts its text far shorter.
constexpr int32_t kMaxDigits = 1024;

// Keeps at most `length` UTF-16 units, or one fewer when the cut falls inside a surrogate pair.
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
    // 309 integer digits at most for a finite double, a sign, a point and the decimals; the
    // usual few decimals fit on the stack.
    constexpr int32_t kStackDigits = 32;
    char stack[kStackDigits + 320];
    std::string heap;
    char* buffer = stack;
    size_t size = sizeof stack;
    // The 320 spare bytes cover 309 integer digits, a sign and a point, so the number of decimals
    // alone decides between stack and heap.
    if (digits > kStackDigits) {
        heap.resize(static_cast<size_t>(digits) + 320);
        buffer = heap.data();
        size = heap.size();
    }
    auto [end, ec] = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, digits);
    if (ec != std::errc())
        return {};
    // A value that rounds to zero prints as zero, never as "-0.00".
    const char* first = buffer;
    const char* last = end;
    // Example: -0.004 with two digits is written as "-0.00" and loses its sign, while "-0.01"
    // keeps it because of the 1.
    if (*first == '-' && std::all_of(first + 1, last, [](char c) { return c == '0' || c == '.'; }))
        ++first;
    // The characters are plain ASCII, so widening them one by one gives correct UTF-16.
    return std::u16string(first, last);
}

}  // namespace hmp::reports

CQLFormatManagerListener::~CQLFormatManagerListener() {
    // Without this the manager would keep a dangling pointer and call it at the next change.
    if (m_broadcaster != nullptr)
        m_broadcaster->RemoveObserver(this);
}

// The symbols are copied from the string table here, so the table must be ready before a manager
// is built, and later changes to it do not reach this object.
CQLFormatManager::CQLFormatManager()
    : m_currencySymbol(KeyedText(texts::FormatManagerDefaultCurrencySymbol)) {
    for (int32_t i = 0; i < kUnitCount; ++i) {
        m_unitSymbols[i] = KeyedText(*kUnitSymbolKeys[i]);
        m_rateUnitSymbols[i] = KeyedText(*kRateUnitSymbolKeys[i]);
    }
}

void CQLFormatManager::CopySettingsFrom(const CQLFormatManager& other) {
    for (int32_t i = 0; i < kUnitCount; ++i) {
        m_unitSymbols[i] = other.m_unitSymbols[i];
        m_rateUnitSymbols[i] = other.m_rateUnitSymbols[i];
    }
    m_currencyPosition = other.m_currencyPosition;
    m_currencyDigits = other.m_currencyDigits;
    m_currencySymbol = other.m_currencySymbol;
}

CQLFormatManager::~CQLFormatManager() {
    // Clearing the back pointers stops the listeners' destructors from calling into a manager that
    // is gone.
    for (CQLFormatManagerListener* listener : m_observers)
        listener->m_broadcaster = nullptr;
}

void CQLFormatManager::Serialize(CZRArch& arch) {
    if (arch.IsStoring()) {
        arch << m_currencyPosition << m_currencyDigits;
        arch.WriteWString(m_currencySymbol);
        return;
    }
    // Everything is read into locals and committed after the failure check, so a section that
    // breaks off halfway cannot leave a new position beside an old symbol. The read order must
    // match the write order above.
    int32_t position = 0;
    int32_t digits = 0;
    std::u16string symbol;
    arch >> position >> digits;
    arch.ReadWString(symbol);
    if (arch.IsFailed())
        return;
    m_currencyPosition = position;
    m_currencyDigits = digits;
    m_currencySymbol = std::move(symbol);
}

// Shows one decimal and the plain unit symbol: 2.25 days is not shown in full, and 1.5 with the
// symbol "d" gives "1.5 d".
std::u16string CQLFormatManager::FormatDuration(double value, int32_t unit) const {
    std::u16string text = hmp::reports::FormatFixed(value, 1);
    text += u' ';
    text += GetUnitSymbol(unit, true);
    return text;
}

std::u16string CQLFormatManager::FormatCost(double value) const {
    const std::u16string number = hmp::reports::FormatFixed(value, m_currencyDigits);
    std::u16string text;
    // With the symbol "$", two digits and the value 5, modes 0 to 3 give "$5.00", "5.00$", "$
    // 5.00" and "5.00 $". Any other mode gives an empty text.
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

// Builds on FormatCost, so currency settings apply to rates too; the unit comes from the separate
// set of rate symbols.
std::u16string CQLFormatManager::FormatRate(double value, int32_t unit) const {
    return FormatCost(value) + u"/" + GetUnitSymbol(unit, false);
}

// The value is already in percent and is not scaled: 50 gives "50 %".
std::u16string CQLFormatManager::FormatPercent(double value) const {
    return hmp::reports::FormatFixed(value, 0) + u" %";
}

std::u16string CQLFormatManager::GetResourceTypeName(bool isWorkResource) const {
    return KeyedText(isWorkResource ? texts::FormatManagerResourceTypeWorker
                                    : texts::FormatManagerResourceTypeMaterial);
}

std::u16string CQLFormatManager::GetLinkTypeName(int32_t linkType) const {
    if (linkType < 0 || linkType > 3)
        return {};
    return KeyedText(*kLinkTypeKeys[linkType]);
}

std::u16string CQLFormatManager::FormatDate(double oleDate) const {
    std::u16string text;
    FormatOleDate(text, kDateFormShort, oleDate);
    return text;
}

std::u16string CQLStringResDecoder::Decode(int32_t handle) const {
    return KeyedText(handle);
}

void CQLFormatManager::AddObserver(CQLFormatManagerListener* listener) {
    if (listener == nullptr)
        return;
    // Registering twice is harmless, so a listener is not told twice about one change.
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

// Starts a batch and forgets any earlier change mark. Batches are not counted: the first EndUpdate
// ends the batch however many times this was called.
void CQLFormatManager::BeginUpdate() {
    m_updating = true;
    m_changed = false;
}

void CQLFormatManager::EndUpdate() {
    m_updating = false;
    NotifyObservers();
}

// `plain` selects the symbols for durations, otherwise those for rates; an unknown unit gives an
// empty text.
std::u16string CQLFormatManager::GetUnitSymbol(int32_t unit, bool plain) const {
    if (unit < 0 || unit >= kUnitCount)
        return {};
    return plain ? m_unitSymbols[unit] : m_rateUnitSymbols[unit];
}

void CQLFormatManager::SetCurrencyPosition(int32_t mode) {
    // Setting the same value again leaves the mark alone, so it causes no notification by itself.
    // The new value is stored before the listeners are called, so they read the current setting.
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
    // The comparison has to come before the move, which empties the parameter.
    if (symbol != m_currencySymbol)
        m_changed = true;
    m_currencySymbol = std::move(symbol);
    NotifyObservers();
}

void CQLFormatManager::NotifyObservers() {
    // During a batch m_changed stays set, which is how EndUpdate learns that there is something to
    // tell.
    if (m_updating || !m_changed)
        return;
    // A listener may leave (or add others) while it is told; tell the ones that were registered
    // when the notification started and are still registered.
    const std::vector<CQLFormatManagerListener*> observers = m_observers;
    for (CQLFormatManagerListener* listener : observers) {
        // Only pointers are compared here, so a listener destroyed during this round, which its
        // destructor took off the list, is skipped without being touched.
        if (std::find(m_observers.begin(), m_observers.end(), listener) != m_observers.end())
            listener->OnFormatsChanged();
    }
    m_changed = false;
}
