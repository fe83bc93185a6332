#include "framework/services/numeric.h"

double CompareDoubles(const double* a, const double* b) {
    const double difference = *a - *b;
    if (difference >= -1e-6 && difference <= 1e-6)
        return 0.0;
    return difference;
}
