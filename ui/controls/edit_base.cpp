/*
 * Turns edit text into numbers and back, and forwards window calls to the windows that
 * QLEditWindowFactory creates. In the number and duration edits the text on screen is the working
 * copy: Parse reads it into m_value, Display writes m_value back, and Spin, GetValue and
 * OnKillFocus parse before they do anything else. Text without a number leaves m_value as it was.
 * The plain, combo and date edits keep no value of their own here and ask their window instead.
 * The QLPlace functions are separate arithmetic that turns four edges into a position and size.
 */
#include "ui/controls/edit_base.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "framework/services/numeric.h"
#include "reports/format_manager.h"
#include "ui/controls/inplace_edit_base.h"

namespace hmp::ui {
namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
// Everything above 0x7F counts as a letter, so an accented letter before a point also marks that
// point as the end of a word in ReadNumber.
bool IsAlnum(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 0x7F;
}

// Writes one char per UTF-16 unit. The '?' stands in for non-ASCII units and stops the number
// parser there, so "12€" still reads as 12.
std::string Narrow(const std::u16string& text, size_t from) {
    std::string out;
    for (size_t i = from; i < text.size(); ++i) {
        const char16_t c = text[i];
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

// Reads a decimal number at the start of s ("12", "1.5", "-.5", "3e2"); false for none.
bool ParseLeading(const std::string& s, double* value) {
    // from_chars ignores the locale, so the decimal separator is a point whatever the user's
    // settings. It does not accept a leading '+', which is why that is skipped by hand.
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') {
        ++first;
    }
    auto result = std::from_chars(first, last, *value, std::chars_format::general);
    // from_chars leaves the value untouched when it is out of range, so one has to be set here.
    // "1e999" becomes the largest finite double, which the edits can then clamp to their maximum.
    if (result.ec == std::errc::result_out_of_range) {
        *value = (first != last && *first == '-') ? -std::numeric_limits<double>::max()
                                                  : std::numeric_limits<double>::max();
        return true;
    }
    // The end position is not checked, so text after the number is ignored: "12 kg" gives 12.
    return result.ec == std::errc();
}

// Created on first use and kept for the life of the process, so callers must not free it.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::u16string Widen(const char* text) {
    std::u16string out;
    // The cast to unsigned char keeps bytes above 0x7F from being sign-extended into values such
    // as 0xFFE9.
    for (const char* p = text; *p != '\0'; ++p) {
        out.push_back(static_cast<unsigned char>(*p));
    }
    return out;
}

}  // namespace

// Finds the first digit and then steps back over a point and a sign that belong to it. "Fr.12"
// gives 12, because the point follows a letter, while "-.5" gives -0.5. With no digit it returns
// false and leaves the output alone.
bool ReadNumber(const std::u16string& text, double* value) {
    const auto digit = std::find_if(text.begin(), text.end(), IsDigit);
    if (digit == text.end()) {
        return false;
    }
    size_t start = static_cast<size_t>(digit - text.begin());
    // A point right before the digit belongs to the number unless it ends a word ("Fr.12").
    if (start > 0 && text[start - 1] == u'.' && (start == 1 || !IsAlnum(text[start - 2]))) {
        --start;
    }
    // Runs after the point check, so that the sign in "-.5" is found in front of the point. The
    // sign must touch the number: "- 5" reads as 5.
    if (start > 0 && (text[start - 1] == u'-' || text[start - 1] == u'+')) {
        --start;
    }
    double read = 0.0;
    if (!ParseLeading(Narrow(text, start), &read) || !std::isfinite(read)) {
        return false;
    }
    *value = read;
    return true;
}

// Splits the format into prefix, one conversion and suffix, and passes just the rebuilt conversion
// to snprintf, so the single double argument always matches. "%.0f%%" with 12 gives "12%". A
// format with no conversion, a second one or an unaccepted one is replaced as a whole by "%.1f",
// which itself passes the checks, so the recursion ends after one step.
std::u16string FormatNumber(const std::u16string& format, double value) {
    // Find the one conversion and check it: flags, width, precision, then f, e or g.
    std::u16string prefix;
    std::u16string suffix;
    std::string spec;
    bool found = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c != u'%') {
            (found ? suffix : prefix).push_back(c);
            continue;
        }
        // Prefix and suffix bypass snprintf, so a doubled percent sign is stored here as the
        // single one to be shown.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            (found ? suffix : prefix).push_back(u'%');
            ++i;
            continue;
        }
        // A second conversion would make snprintf read an argument that is not passed.
        if (found) {
            return FormatNumber(u"%.1f", value);
        }
        size_t j = i + 1;
        std::string candidate = "%";
        while (j < format.size() &&
               std::u16string_view(u"-+ #0").find(format[j]) != std::u16string_view::npos) {
            candidate.push_back(static_cast<char>(format[j++]));
        }
        // The loop stops once the width reaches 100, which keeps the int from overflowing; such
        // widths are rejected below. Leading zeros were already taken as flags.
        int width = 0;
        while (j < format.size() && IsDigit(format[j]) && width < 100) {
            width = width * 10 + (format[j] - u'0');
            candidate.push_back(static_cast<char>(format[j++]));
        }
        if (j < format.size() && format[j] == u'.') {
            candidate.push_back('.');
            ++j;
            int precision = 0;
            // Takes digits until the precision reaches 100. In "%.1234f" it stops after 123, and
            // the 4 then fails the conversion letter check, so the fallback is used.
            while (j < format.size() && IsDigit(format[j]) && precision < 100) {
                precision = precision * 10 + (format[j] - u'0');
                candidate.push_back(static_cast<char>(format[j++]));
            }
        }
        // The l is dropped because "%lf" and "%f" print a double the same way.
        if (j < format.size() && format[j] == u'l') {
            ++j;
        }
        if (j >= format.size() ||
            std::u16string_view(u"fFeEgG").find(format[j]) == std::u16string_view::npos ||
            width >= 100) {
            return FormatNumber(u"%.1f", value);
        }
        candidate.push_back(static_cast<char>(format[j]));
        spec = candidate;
        found = true;
        // Leaves i on the conversion letter; the loop's increment then moves on to the suffix.
        i = j;
    }
    if (!found) {
        return FormatNumber(u"%.1f", value);
    }
    // The largest double has 309 digits before the point, so ordinary precisions fit. snprintf
    // cuts anything beyond 511 characters and still terminates the string.
    char buffer[512];
    // uselocale affects the calling thread alone. The C locale makes the decimal separator a
    // point, which ReadNumber needs to read the text back, and the previous locale must be
    // restored before returning.
    const locale_t previous = uselocale(CLocale());
    std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    uselocale(previous);
    return prefix + Widen(buffer) + suffix;
}

// Inserts the amount after the first prefixLength characters, a length limited to the range from 0
// to the text's size. "Fee USD" with length 4 and 12.5 gives "Fee 12.50 USD"; the space is added
// unless the rest already begins with one.
std::u16string CostComboText(const std::u16string& itemText, int32_t prefixLength, double amount) {
    const size_t n = std::min(static_cast<size_t>(std::max(prefixLength, 0)), itemText.size());
    const std::u16string rest = itemText.substr(n);
    const bool spaced = !rest.empty() && rest.front() == u' ';
    return itemText.substr(0, n) + FormatNumber(u"%.2f", amount) + (spaced ? u"" : u" ") + rest;
}

// Starts at the first digit or point, so a sign in front is not taken in and the result is never
// below 0. Text with no readable number gives 0.
double CostComboAmount(const std::u16string& text) {
    const auto first =
        std::find_if(text.begin(), text.end(), [](char16_t c) { return IsDigit(c) || c == u'.'; });
    double value = 0.0;
    if (first == text.end() ||
        !ParseLeading(Narrow(text, static_cast<size_t>(first - text.begin())), &value) ||
        !std::isfinite(value)) {
        return 0.0;
    }
    return value;
}

}  // namespace hmp::ui

// ---- placement ----

QLPlacement QLPlaceEdit(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top, right - left, bottom - top};
}

// With a button, the edit gives up the button's width on the right, down to 0 at the least. The
// button starts one unit higher and is one taller, so its lower edge still meets bottom. Without a
// button, the output placement is not written.
QLPlacement QLPlaceSpinEdit(int32_t left, int32_t top, int32_t right, int32_t bottom,
                            bool withButton, QLPlacement* button) {
    const int32_t width = right - left;
    const int32_t height = bottom - top;
    if (!withButton) {
        return {left, top, width, height};
    }
    if (button != nullptr) {
        *button = {right - kQLSpinButtonWidth, top - 1, kQLSpinButtonWidth, height + 1};
    }
    return {left, top, std::max(width - kQLSpinButtonWidth, 0), height};
}

// Moves up by one and keeps the height: edges 10 and 30 give top 9 and height 20, so it ends at
// 29.
QLPlacement QLPlaceCombo(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top - 1, right - left, bottom - top};
}

// Extends one unit past the cell above and below: edges 10 and 30 give top 9 and height 22, ending
// at 31.
QLPlacement QLPlaceDateTime(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top - 1, right - left, bottom - top + 2};
}

namespace {

// The ShowAt and Move methods all pass their edges through here, so a change to this step reaches
// every kind of edit.
ZRIntRect Norm(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return CZRCustomInplaceEdit::Normalized({left, top, right, bottom});
}

}  // namespace

// ---- the window calls ----

namespace hmp::ui {

template <class Derived, class Owner>
void EditWindowCalls<Derived, Owner>::SetText(const std::u16string& text) {
    Window()->SetText(text);
}
template <class Derived, class Owner>
std::u16string EditWindowCalls<Derived, Owner>::GetText() const {
    return Window()->GetText();
}
template <class Derived, class Owner>
void EditWindowCalls<Derived, Owner>::ShowAt(int32_t left, int32_t top, int32_t right,
                                             int32_t bottom, IZRViewController* view) {
    const ZRIntRect r = Norm(left, top, right, bottom);
    Window()->ShowAt(r.left, r.top, r.right, r.bottom, view);
}
template <class Derived, class Owner>
void EditWindowCalls<Derived, Owner>::Hide() {
    Window()->Hide();
}
template <class Derived, class Owner>
void EditWindowCalls<Derived, Owner>::Move(int32_t left, int32_t top, int32_t right,
                                           int32_t bottom) {
    const ZRIntRect r = Norm(left, top, right, bottom);
    Window()->Move(r.left, r.top, r.right, r.bottom);
}
template <class Derived, class Owner>
void EditWindowCalls<Derived, Owner>::ClickAt(int32_t x, int32_t y) {
    Window()->ClickAt(x, y);
}
template <class Derived, class Owner>
void EditWindowCalls<Derived, Owner>::SetSel(int32_t start, int32_t end) {
    Window()->SetSel(start, end);
}
template <class Derived, class Owner>
void EditWindowCalls<Derived, Owner>::SetFont(const CKVFont& font) {
    Window()->SetFont(font);
}

}  // namespace hmp::ui

// The member templates are defined in this source file, so other sources link against these
// instantiations. A further class built on EditWindowCalls needs its own line here.
template class hmp::ui::EditWindowCalls<CQLEditBase, IQLEditOwner>;
template class hmp::ui::EditWindowCalls<CQLSpinEditBase, IQLSpinEditOwner>;

// ---- CQLEditBase ----

CQLEditBase::CQLEditBase(IZRViewController* view, bool border, bool readOnly)
    : m_window(QLEditWindowFactory()->CreateEdit(this, view, border, readOnly)) {}

CQLEditBase::~CQLEditBase() = default;

// ---- CQLSpinEditBase ----

CQLSpinEditBase::CQLSpinEditBase(IZRViewController* view, bool border, bool spinButton,
                                 bool readOnly)
    : m_owned(QLEditWindowFactory()->CreateSpinEdit(this, view, border, spinButton, readOnly)),
      m_window(m_owned.get()) {}

// Uses a window made elsewhere. m_owned stays empty, so the window is not destroyed with this
// object and must outlive its use here. The other constructor fills m_window from m_owned, so
// m_owned has to be declared first.
CQLSpinEditBase::CQLSpinEditBase(CQLSpinEditImplement* window) : m_window(window) {}

CQLSpinEditBase::~CQLSpinEditBase() = default;

// Parse's result is ignored on purpose of the redraw: unreadable text is replaced by the last good
// value, and readable text is shown again in its standard form.
void CQLSpinEditBase::OnKillFocus() {
    Parse();
    Display();
}

// ---- CQLNumberEdit ----

namespace {

// The decimal exponent of |value|; the lowest int for 0.
int DecimalExponent(double value) {
    // Zero and magnitudes under 1e-300 are handled first, because log10(0) is minus infinity and
    // cannot be converted to int. 0.05 has a logarithm of about -1.3, which gives -2.
    const double a = std::fabs(value);
    if (a < 1e-300) {
        return std::numeric_limits<int>::min();
    }
    int e = static_cast<int>(std::floor(std::log10(a)));
    // log10 can land one off near powers of ten.
    if (std::pow(10.0, e) > a) {
        --e;
    } else if (std::pow(10.0, e + 1) <= a) {
        ++e;
    }
    return e;
}

// Scales the value to one digit before the point, rounds half up and scales back. 0.1234 with 2
// digits: 1.234 becomes 12.34, then 12, then 0.12. Zero and negative values give 0.
double RoundToSignificant(double value, int digits) {
    if (value <= 0.0) {
        return 0.0;
    }
    const int e = DecimalExponent(value);
    const double m = value / std::pow(10.0, e);
    const double scale = std::pow(10.0, digits - 1);
    return std::floor(m * scale + 0.5) / scale * std::pow(10.0, e);
}

}  // namespace

// The base constructor creates the window before this class's members are initialised, and no
// value is written to it here. The first Display, for example from SetValue, fills the text.
CQLNumberEdit::CQLNumberEdit(IZRViewController* view, bool border, bool spinButton, bool readOnly)
    : CQLSpinEditBase(view, border, spinButton, readOnly) {}

CQLNumberEdit::CQLNumberEdit(CQLSpinEditImplement* window) : CQLSpinEditBase(window) {}

CQLNumberEdit::~CQLNumberEdit() = default;

double CQLNumberEdit::Clamp(double value) const {
    if (value < m_minimum) {
        return m_minimum;
    }
    if (value > m_maximum) {
        return m_maximum;
    }
    return value;
}

bool CQLNumberEdit::Parse() {
    double read = 0.0;
    if (!hmp::ui::ReadNumber(GetText(), &read)) {
        return false;
    }
    m_value = Clamp(read);
    return true;
}

// Cost and percent need both a formatter and the matching kind; every other combination uses the
// printf format, limited to 31 characters. Parse later reads this text back, so it must keep its
// number readable.
void CQLNumberEdit::Display() {
    std::u16string text;
    if (m_formatter != nullptr && m_formatKind == kQLNumberCost) {
        text = m_formatter->FormatCost(m_value);
    } else if (m_formatter != nullptr && m_formatKind == kQLNumberPercent) {
        text = m_formatter->FormatPercent(m_value);
    } else {
        text = hmp::ui::FormatNumber(m_printfFormat, m_value);
        if (text.size() > 31) {
            text.resize(31);
        }
    }
    SetText(text);
}

// Steps the leading digit: 25 goes up to 35 and 0.5 to 0.6 when significant digits are set.
// Parsing first makes the step start from what the user has typed, even before focus is lost.
void CQLNumberEdit::Spin(bool up) {
    Parse();
    const int digits = static_cast<int>(m_significantDigits);
    double step = 1.0;
    if (m_value >= 1.0) {
        step = std::pow(10.0, DecimalExponent(m_value));
    } else if (m_significantDigits > 0.0) {
        // Counts the decimal places down to the first non-zero digit, at most digits. With 2
        // digits, 0.05 gives k = 2 and a step of 0.01; zero uses the smallest step directly.
        int k = digits;
        if (!hmp::framework::NearlyZero(m_value)) {
            k = 0;
            for (double v = m_value; v < 1.0 && k < digits; v *= 10.0) {
                ++k;
            }
        }
        step = 1.0 / std::pow(10.0, k);
    }
    if (!up) {
        // Going down past a power of ten uses a step ten times finer, so that 10 goes to 9 instead
        // of 0, and 1 to 0.9. The limit on e stops this at the last significant place: with 2
        // digits, 0.1 goes to 0.09, but 0.01 goes to 0.
        const int e = DecimalExponent(m_value);
        const bool crosses =
            e != DecimalExponent(m_value - step) || (m_value - step < 1.0 && e == 0);
        if (crosses && e > -digits) {
            step /= 10.0;
        }
    }
    m_value += up ? step : -step;
    if (m_significantDigits > 0.0) {
        m_value = RoundToSignificant(m_value, digits);
    }
    // Clamping comes after rounding, so rounding cannot push the value out of range. With a
    // maximum of 125 and 2 digits, the value stops at 125, not 130.
    m_value = Clamp(m_value);
    Display();
}

// The pointer is used at each later Display, so the formatter must stay valid until it is
// replaced. The text is not redrawn here.
void CQLNumberEdit::SetFormatter(IQLFormatManager* formatter, int32_t formatKind) {
    m_formatter = formatter;
    m_formatKind = formatKind;
}

void CQLNumberEdit::SetValue(double value) {
    m_value = Clamp(value);
    Display();
}

// The result comes from the text, so it has the precision on display: 1.26 shown with "%.1f" comes
// back as 1.3. If the text has no number, the last value is shown again and returned.
double CQLNumberEdit::GetValue() {
    if (!Parse()) {
        Display();
    }
    return m_value;
}

// Accepts the bounds in either order. The value is clamped at once, but the text changes at the
// next Display.
void CQLNumberEdit::SetRange(double minimum, double maximum) {
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    m_value = Clamp(m_value);
}

// ---- CQLDurationEdit ----

CQLDurationEdit::CQLDurationEdit(IZRViewController* view, bool border, bool spinButton,
                                 bool readOnly)
    : CQLSpinEditBase(view, border, spinButton, readOnly) {}

CQLDurationEdit::CQLDurationEdit(CQLSpinEditImplement* window) : CQLSpinEditBase(window) {}

CQLDurationEdit::~CQLDurationEdit() = default;

// Reads the number and, if the text names one, the unit; without a unit the current one stays.
// Both members keep their values when no number is found.
bool CQLDurationEdit::Parse() {
    const std::u16string text = GetText();
    double read = 0.0;
    if (!hmp::ui::ReadNumber(text, &read)) {
        return false;
    }
    std::u16string lower = text;
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    struct UnitText {
        const char16_t* text;
        int32_t unit;
    };
    // The order matters, because the first text found anywhere wins. "3 months" contains "mo", "h"
    // and "m", so months must be tested first, and minutes last.
    static constexpr UnitText kUnits[] = {{u"mo", kQLMonths},
                                          {u"w", kQLWeeks},
                                          {u"d", kQLDays},
                                          {u"h", kQLHours},
                                          {u"m", kQLMinutes}};
    for (const UnitText& u : kUnits) {
        if (lower.find(u.text) != std::u16string::npos) {
            m_unit = u.unit;
            break;
        }
    }
    m_value = std::clamp(read, m_minimum, m_maximum);
    return true;
}

void CQLDurationEdit::Display() {
    if (m_formatter != nullptr) {
        SetText(m_formatter->FormatDuration(m_value, m_unit));
        return;
    }
    // Indexed by m_unit, so the order must match the values of the unit constants. A unit outside
    // 0 to 4 shows the number alone.
    static constexpr const char16_t* kUnitTexts[] = {u"m", u"h", u"d", u"w", u"mo"};
    std::u16string text = hmp::reports::FormatFixed(m_value, 1);
    if (m_unit >= 0 && m_unit <= 4) {
        text += u" ";
        text += kUnitTexts[m_unit];
    }
    SetText(text);
}

// The step is counted in the current unit, with no conversion: with a step of 1, 2 h becomes 3 h.
void CQLDurationEdit::Spin(bool up) {
    Parse();
    m_value = std::clamp(m_value + (up ? m_step : -m_step), m_minimum, m_maximum);
    Display();
}

// Stores the value as given; the range is applied when Parse or Spin next runs.
void CQLDurationEdit::SetValue(double value, int32_t unit) {
    m_value = value;
    m_unit = unit;
    Display();
}

double CQLDurationEdit::GetValue() {
    if (!Parse()) {
        Display();
    }
    return m_value;
}

// Sorting the bounds matters because std::clamp is undefined when the lower one exceeds the upper.
void CQLDurationEdit::SetRange(double minimum, double maximum) {
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
}

// ---- CQLComboEditBase ----

CQLComboEditBase::CQLComboEditBase(IZRViewController* view, bool border, bool disabled,
                                   int32_t kind) {
    // The window receives this object as its owner during construction, when overrides in derived
    // classes are not yet in effect.
    CreateEditWindow(view, border, disabled, kind);
}

CQLComboEditBase::~CQLComboEditBase() = default;

void CQLComboEditBase::CreateEditWindow(IZRViewController* view, bool border, bool disabled,
                                        int32_t kind) {
    // Any kind other than cost is treated as a list. The other combo methods use m_window without
    // a check, so this has to run before them.
    m_kind = kind == kQLComboCost ? kQLComboCost : kQLComboList;
    m_window = QLEditWindowFactory()->CreateComboEdit(this, view, border, disabled, m_kind);
}

int32_t CQLComboEditBase::AddItem(int32_t data, const std::u16string& text) {
    return m_window->AddItem(data, text);
}
void CQLComboEditBase::InsertItem(int32_t index, int32_t data, const std::u16string& text) {
    m_window->InsertItem(index, data, text);
}
void CQLComboEditBase::ResetContent() {
    m_window->ResetContent();
}
void CQLComboEditBase::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              IZRViewController* view) {
    const ZRIntRect r = Norm(left, top, right, bottom);
    m_window->ShowAt(r.left, r.top, r.right, r.bottom, view);
}
void CQLComboEditBase::Hide() {
    m_window->Hide();
}
void CQLComboEditBase::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const ZRIntRect r = Norm(left, top, right, bottom);
    m_window->Move(r.left, r.top, r.right, r.bottom);
}
void CQLComboEditBase::SetFont(const CKVFont& font) {
    m_window->SetFont(font);
}
void CQLComboEditBase::SelectByData(int32_t data) {
    m_window->SelectByData(data);
}
int32_t CQLComboEditBase::GetSelectedData() const {
    return m_window->GetSelectedData();
}
void CQLComboEditBase::SetTextSelected(const std::u16string& text) {
    m_window->SetTextSelected(text);
}
void CQLComboEditBase::SetTextCaretAtEnd(const std::u16string& text) {
    m_window->SetTextCaretAtEnd(text);
}
std::u16string CQLComboEditBase::GetText() const {
    return m_window->GetText();
}
void CQLComboEditBase::SetPrefixLength(int32_t length) {
    m_window->SetPrefixLength(length);
}

// ---- CQLDateTimeBase ----

CQLDateTimeBase::CQLDateTimeBase(IZRViewController* view, bool border)
    : m_window(QLEditWindowFactory()->CreateDateTime(this, view, border)) {}

CQLDateTimeBase::~CQLDateTimeBase() = default;

// The date is handed on unchanged and not stored here; GetDate asks the window again, so it also
// reflects what the user has picked since.
void CQLDateTimeBase::SetDate(double oleDate) {
    m_window->SetDate(oleDate);
}
double CQLDateTimeBase::GetDate() const {
    return m_window->GetDate();
}
void CQLDateTimeBase::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             IZRViewController* view) {
    const ZRIntRect r = Norm(left, top, right, bottom);
    m_window->ShowAt(r.left, r.top, r.right, r.bottom, view);
}
void CQLDateTimeBase::Hide() {
    m_window->Hide();
}
void CQLDateTimeBase::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const ZRIntRect r = Norm(left, top, right, bottom);
    m_window->Move(r.left, r.top, r.right, r.bottom);
}
void CQLDateTimeBase::SetFont(const CKVFont& font) {
    m_window->SetFont(font);
}
