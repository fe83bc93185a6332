#pragma once
// The full project recalculation that a kernel loaded from an older document needs: documents
// of kernel format version 9 and below carry no critical-path values.

#include <cstdint>

#include "framework/kernel/object_manager.h"

inline constexpr int32_t kQPFirstCriticalPathVersion = 10;

// True when the kernel's last load read objects older than kQPFirstCriticalPathVersion.
bool NeedsProjectRecalculation(const CZRObjectManagerT<ql_ClassID>& objects);

// Recalculates every project of the kernel (early and late dates, slacks, critical path).
void RecalculateProjects(CZRObjectManagerT<ql_ClassID>& objects);

// The project kernel's step at the end of a load (run by the dependency manager): recalculates
// when the kernel holds an older document's objects.
void RecalculateOlderDocument(CZRObjectManagerT<ql_ClassID>* objects);
