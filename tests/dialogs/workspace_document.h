/*
 * Gives dialog code a document backed by a live project kernel and undo manager, with plain
 * members a test can read or switch. The kernel works with the document's own undo manager, so the
 * two share one history. Seed writes a known set of formats and working-time properties and then
 * empties that history, and Property reads a value back as a double. The rest of the view
 * interface is answered with fixed values: no printing and no data managers.
 */
#pragma once
// A document for the workspace properties dialog: a real project kernel with its property
// manager, a format manager and a modified flag.

#include <memory>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "reports/format_manager.h"
#include "views/view_document.h"

namespace hmp::dialogs::test {

using KernelProperties = IZRKernelProperty<ql_ClassID, kZRClassKernelProperty>;

class WorkspaceDocument : public IQPViewDocument {
public:
    WorkspaceDocument() : kernel_(CreateProjectKernel(&undo_)) {}
    // Members go in reverse order of declaration, which would end broadcaster_ before the kernel;
    // the reset makes the kernel go first, while broadcaster_ and undo_ still exist.
    ~WorkspaceDocument() override { kernel_.reset(); }

    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override {
        return const_cast<CZRStateUndoManager*>(&undo_);
    }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster_; }
    bool IsPrinting() const override { return false; }
    void SetPrinting(bool) override {}
    CQPTaskDataManager* GetTaskDataManager() const override { return nullptr; }
    CQPProjectDataManager* GetProjectDataManager() const override { return nullptr; }
    CQPResourceDataManager* GetResourceDataManager() const override { return nullptr; }
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }
    IQLFormatManager* GetViewFormats() const override {
        return has_formats ? const_cast<CQLFormatManager*>(&formats) : nullptr;
    }
    void SetDocumentModified() override { modified = true; }

    CZRStateUndoManager& Undo() { return undo_; }
    KernelProperties* Properties() const {
        return dynamic_cast<KernelProperties*>(
            kernel_->GetObjectManager()->GetManagerByClassID(kZRClassKernelProperty));
    }
    double Property(int32_t id) const {
        const CZRVariant* value = Properties()->GetProperty(id);
        // -1.0 stands for a property that is not there, so a stored -1 reads the same.
        return value ? value->GetAsDouble() : -1.0;
    }

    // "$" before the number with 2 digits; 7 hours a day, 35 a week (a double), 21 days a
    // month; nothing to undo.
    void Seed() {
        formats.SetCurrencySymbol(u"$");
        formats.SetCurrencyPosition(0);
        formats.SetCurrencyDigits(2);
        kernel_->BeginTransaction();
        Properties()->SetInt(kQPPropHoursPerDay, 7);
        Properties()->SetDouble(kQPPropHoursPerWeek, 35.0);
        Properties()->SetInt(kQPPropDaysPerMonth, 21);
        kernel_->EndTransaction();
        undo_.ClearAll();
    }

    CQLFormatManager formats;
    bool has_formats = true;
    bool modified = false;

private:
    // Declared before kernel_, because the constructor passes its address to the kernel factory
    // and it has to outlast the kernel.
    CZRStateUndoManager undo_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    CZRBroadcaster broadcaster_;
};

}  // namespace hmp::dialogs::test
