/*
 * Converts between typed times of day and fractions of a day. ParseTimeOfDay runs a Reader once
 * over the text, from left to right, and FormatTimeOfDay goes the other way through whole minutes.
 */
#include "dialogs/time_text.h"

#include <cmath>
#include <cstdio>

namespace hmp::dialogs {

namespace {

constexpr size_t kMaxText = 256;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A position that only moves forward. Number and Separator leave it in place when they find
// nothing, so the caller can simply give up.
class Reader {
public:
    explicit Reader(std::u16string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            ++pos_;
        }
    }
    // One or two digits.
    bool Number(int* out) {
        // Stops after two digits, so "123:00" yields 12 and then fails at the separator, where a 3
        // stands.
        int value = 0;
        size_t digits = 0;
        while (digits < 2 && pos_ < text_.size() && IsDigit(text_[pos_])) {
            value = value * 10 + (text_[pos_] - u'0');
            ++pos_;
            ++digits;
        }
        *out = value;
        return digits > 0;
    }
    bool Separator() {
        if (pos_ < text_.size() && (text_[pos_] == u':' || text_[pos_] == u'.')) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::u16string_view text_;
    size_t pos_ = 0;
};

}  // namespace

bool ParseTimeOfDay(std::u16string_view text, double* time) {
    if (text.size() > kMaxText) {
        return false;
    }
    Reader reader(text);
    int hours = 0;
    int minutes = 0;
    reader.SkipBlanks();
    if (!reader.Number(&hours)) {
        return false;
    }
    reader.SkipBlanks();
    if (!reader.Separator()) {
        return false;
    }
    reader.SkipBlanks();
    if (!reader.Number(&minutes)) {
        return false;
    }
    reader.SkipBlanks();
    if (!reader.AtEnd() || hours > 23 || minutes > 59) {
        return false;
    }
    // Written only on success, so a refused text leaves the caller's value alone; a null pointer
    // just checks the text. "8:05" gives 485 / 1440, about 0.337.
    if (time != nullptr) {
        *time = (hours * 60 + minutes) / 1440.0;
    }
    return true;
}

std::u16string FormatTimeOfDay(double time) {
    double minutes = 0.0;
    if (std::isfinite(time)) {
        // Subtracting the floor also handles negative values: -0.25 becomes 0.75, shown as
        // "18:00". Infinite values and NaN keep 0 and show "00:00".
        minutes = std::round((time - std::floor(time)) * 1440.0);
    }
    // Rounding can reach 1440 just before midnight; the remainder turns that into "00:00" instead
    // of "24:00".
    const int total = static_cast<int>(minutes) % 1440;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02i:%02i", total / 60, total % 60);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace hmp::dialogs
