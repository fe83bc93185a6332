/*
 * Subscribes a manager to the kernel's event manager once it is registered, and passes its
 * transaction brackets on to the kernel. Without a kernel these calls do nothing, so callers need
 * no test of their own.
 */
#include "mindmap/mind_map_manager.h"

#include "framework/kernel/kernel_event_manager.h"
#include "mindmap/event_manager.h"

void CQMKernelManager::OnRegistered() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        if (CZRKernelEventManager* events = kernel->GetKernelEventManager()) {
            events->AddListener(this);
        }
    }
}

void CQMKernelManager::Begin() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->BeginTransaction();
    }
}

void CQMKernelManager::End() {
    if (IZRKernel<ql_ClassID>* kernel = GetKernel()) {
        kernel->EndTransaction();
    }
}

CQMEventManager* CQMKernelManager::Events() const {
    return GetMindMapEventManager(GetObjectManager());
}
