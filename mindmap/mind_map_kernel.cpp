/*
 * Hands a static table of manager class ids and their creator functions to the CreateMindMapKernel
 * overload that takes a manager list. A further mind-map manager joins the kernel by a row in this
 * table.
 */
#include "mindmap/mind_map_kernel.h"

#include "mindmap/attached_object_manager.h"
#include "mindmap/branch_manager.h"
#include "mindmap/event_manager.h"
#include "mindmap/relation_manager.h"
#include "model/kernel_factory.h"

std::unique_ptr<CZRKernel<ql_ClassID>> CreateMindMapKernel(CZRStateUndoManager* undo_owner) {
    static constexpr SQPManagerClass kMindMapManagers[] = {
        {kQMClassEventManager, &CQMEventManager::Create},
        {kQMClassBranchManager, &CQMBranchManager::Create},
        {kQMClassRelationManager, &CQMRelationManager::Create},
        {kQMClassAttachedObjectManager, &CQMAttachedObjectManager::Create},
    };
    return CreateMindMapKernel(undo_owner, kMindMapManagers);
}
