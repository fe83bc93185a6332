#pragma once
// The kernels of documents: the project kernel of a project document, and the mind-map kernel
// into which a document of the sibling mind-map product is read. Both register the model's
// manager classes in a fixed order (a manager's registration hook may look up the managers
// registered before it), set the kernel's default properties and leave nothing to undo.

#include <memory>
#include <span>

#include "framework/kernel/kernel.h"

class CZRStateUndoManager;

// One manager class: its class id and the creator of its single instance.
struct SQPManagerClass {
    ql_ClassID class_id;
    CZRCreatorT<ql_ClassID> creator;
};

// Kernel property ids the factories set.
inline constexpr int32_t kQPPropDefaultDate = 0x116;
inline constexpr int32_t kQPPropOldFlag = 0x101;
inline constexpr int32_t kQPPropTaskNameBase = 0x110;
inline constexpr int32_t kQPPropProjectNameBase = 0x112;
inline constexpr int32_t kQPPropResourceNameBase = 0x114;

// The project managers in their registration order.
std::span<const SQPManagerClass> GetProjectManagerClasses();

// The kernel of a project document on the document's undo manager; null when a manager class
// could not be registered.
std::unique_ptr<CZRKernel<ql_ClassID>> CreateProjectKernel(CZRStateUndoManager* undo_owner);

// The kernel a mind-map document is read into. The mind-map layer hands in its manager classes
// (event, branch, relation and attached-object managers, in that order); they are registered
// after the calendar manager and before the kernel property manager.
std::unique_ptr<CZRKernel<ql_ClassID>> CreateMindMapKernel(
    CZRStateUndoManager* undo_owner, std::span<const SQPManagerClass> mind_map_managers);
