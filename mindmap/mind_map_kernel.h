#pragma once
// The kernel into which documents of the mind-map product are read: the project managers, the
// four mind-map managers and the kernel properties, built with nothing left to undo.

#include <memory>

#include "framework/kernel/kernel.h"

class CZRStateUndoManager;

// Kernel properties the mind-map kernel sets.
inline constexpr int32_t kQMPropDefaultDate = 0x116;
inline constexpr int32_t kQMPropTaskName = 0x110;
inline constexpr int32_t kQMPropProjectName = 0x112;
inline constexpr int32_t kQMPropResourceName = 0x114;

// The undo owner (not owned) is the document's state-undo manager; null for none.
std::unique_ptr<CZRKernel<ql_ClassID>> CreateMindMapKernel(CZRStateUndoManager* undo_owner);
