#pragma once
// The kernel into which documents of the mind-map product are read: the project managers, the
// four mind-map managers and the kernel properties, built with nothing left to undo.

#include <memory>

#include "framework/kernel/kernel.h"

class CZRStateUndoManager;

// The undo owner (not owned) is the document's state-undo manager; null for none.
std::unique_ptr<CZRKernel<ql_ClassID>> CreateMindMapKernel(CZRStateUndoManager* undo_owner);
