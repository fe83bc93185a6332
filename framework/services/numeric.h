#pragma once
// Small numeric helpers shared by the model, the reports and the windows, and the one tolerance
// within which two model values (dates, durations, amounts, fractions) count as equal.

namespace hmp::framework {

inline constexpr double kEqualTolerance = 1e-6;

// True when a and b lie within the tolerance of each other, either way; false for NaN.
inline bool NearlyEqual(double a, double b) {
    const double difference = a - b;
    return difference >= -kEqualTolerance && difference <= kEqualTolerance;
}

inline bool NearlyZero(double value) {
    return NearlyEqual(value, 0.0);
}

}  // namespace hmp::framework

// a - b, or 0 when the two lie within the tolerance of each other (callers treat 0 as equality).
double CompareDoubles(const double* a, const double* b);
