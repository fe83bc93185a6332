#pragma once
// Times of day as the time edit shows and reads them: "8:05", "08.05", " 8 . 5 ".

#include <string>
#include <string_view>

namespace hmp::dialogs {

// Accepts optional blanks, one or two digits of hours (0-23), optional blanks, ':' or '.',
// optional blanks, one or two digits of minutes (0-59), optional blanks, and nothing else; the
// time is then (hours * 60 + minutes) / 1440. Texts of more than 256 characters are refused.
bool ParseTimeOfDay(std::u16string_view text, double* time);

// "%02i:%02i" of the time of day of the value (its fraction of a day, to the nearest minute).
std::u16string FormatTimeOfDay(double time);

}  // namespace hmp::dialogs
