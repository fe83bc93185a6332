#pragma once
// Small numeric helpers shared by the model and the dialogs.

// a - b, or 0 when the two lie within 1e-6 of each other (callers treat 0 as equality).
double CompareDoubles(const double* a, const double* b);
