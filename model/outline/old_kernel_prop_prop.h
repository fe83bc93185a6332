#pragma once
// The record of the object that carries older documents' kernel settings: it holds nothing.

#include "framework/kernel/state_undo_object.h"

class CQPOldKernelPropProp : public CZRStateUndoObjectData {};
