/*
 * Compares doubles by signed difference: 5 against 3 gives 2.
 */
#include "framework/services/numeric.h"

double CompareDoubles(const double* a, const double* b) {
    if (hmp::framework::NearlyEqual(*a, *b))
        return 0.0;
    return *a - *b;
}
