// Imports arbitrary bytes as an MS Project XML file into a fresh project kernel, then undoes and
// redoes the import. Nothing may crash, leak or hang, whatever the file holds.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"
#include "msproject/ms_project_import.h"
#include "platform/utf.h"

namespace {

class Currency : public IQPImportCurrencySettings {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetCurrencyPosition(int32_t) override {}
    void SetCurrencyDigits(int32_t) override {}
    void SetCurrencySymbol(std::u16string) override {}
};

std::unique_ptr<CZRKernel<ql_ClassID>> NewProjectKernel(CZRStateUndoManager* undo) {
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = NewKernel(undo);
    kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
    kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
    CZRObjectManagerT<ql_ClassID>& objects = *kernel->GetObjectManager();
    objects.SetFormatVersion(11);
    kernel->BeginTransaction();
    objects.RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
    objects.RegisterClass(kQPClassLinkManager, &CQPLinkManager::Create);
    objects.RegisterClass(kQPClassDependencyManager, &CQPDependencyManager::Create);
    objects.RegisterClass(kQPClassTaskManager, &CQPTaskManager::Create);
    objects.RegisterClass(kQPClassProjectManager, &CQPProjectManager::Create);
    objects.RegisterClass(kQPClassResourceManager, &CQPResourceManager::Create);
    objects.RegisterClass(kQPClassAssignmentManager, &CQPAssignmentManager::Create);
    objects.RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
    objects.RegisterClass(2, &CZRKernelProperty<ql_ClassID, 2>::Create);
    auto* properties =
        dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(objects.GetManagerByClassID(2));
    properties->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
    properties->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
    properties->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
    kernel->EndTransaction();
    undo->ClearUndo();
    return kernel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string stem = "/tmp/hmp-import-fuzz-" + std::to_string(::getpid());
    const std::string path = stem + ".xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = NewProjectKernel(&undo);
    Currency currency;
    ImportMSProjectXml(hmp::platform::FromUtf8(path).c_str(), kernel.get(), &currency);
    if (undo.Undo())
        undo.Redo();
    kernel.reset();

    std::remove(path.c_str());
    std::remove((stem + ".xlog").c_str());
    return 0;
}
