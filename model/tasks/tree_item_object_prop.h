#pragma once
// Record base of tasks and projects: it adds nothing that is compared or copied.

#include "framework/kernel/state_undo_object.h"

class CQPTreeItemObjectProp : public CZRStateUndoObjectData {};
