/*
 * Loads a document's currency settings and working time values into dialog fields and writes the
 * changed ones back. The currency settings go through the document's format manager, the working
 * time values through the property manager found in its kernel. LoadFromDocument remembers the
 * document that Apply later writes to, and it needs the data object to exist already. In Apply the
 * currency part comes first and does not depend on the property manager.
 */
#include "dialogs/workspase_prop_dlg_controller.h"

#include <cmath>
#include <limits>

#include "framework/kernel/kernel_property.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "reports/format_manager.h"
#include "views/view_document.h"

namespace {

using KernelProperties = IZRKernelProperty<ql_ClassID, kZRClassKernelProperty>;
using hmp::dialogs::kStateChanged;

// Gives null when the kernel, its object manager or the property manager is absent.
// ReadWholeProperty accepts that null and answers with the fallback.
KernelProperties* PropertiesOf(CZRKernel<ql_ClassID>* kernel) {
    CZRObjectManagerT<ql_ClassID>* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<KernelProperties*>(
                         objects->GetManagerByClassID(kZRClassKernelProperty))
                   : nullptr;
}

int32_t ReadWholeProperty(KernelProperties* properties, int32_t id, int32_t fallback) {
    const CZRVariant* value = properties ? properties->GetProperty(id) : nullptr;
    const double number = value ? value->GetAsDouble() : 0.0;
    // The negated comparisons also catch NaN, and the upper bound keeps the cast to int32_t in
    // range. 7.9 gives 7, while 0.5 gives the fallback because it would be cut to 0.
    if (!(number >= 1.0) || !(number <= std::numeric_limits<int32_t>::max())) {
        return fallback;
    }
    return static_cast<int32_t>(std::trunc(number));
}

}  // namespace

std::unique_ptr<CQLDlgData> CQPWorkspasePropDlgController::CreateData() {
    // The new data holds defaults and not the document's values, so the link to the document is
    // dropped until LoadFromDocument runs again.
    document_ = nullptr;
    auto data = std::make_unique<CQPWorkspasePropDlgData>();
    data->SetListener(this);
    return data;
}

CQPWorkspasePropDlgData* CQPWorkspasePropDlgController::GetWorkspaceData() const {
    return dynamic_cast<CQPWorkspasePropDlgData*>(GetData());
}

void CQPWorkspasePropDlgController::LoadFromDocument(IQPViewDocument* document) {
    SetActive(false);
    document_ = document;
    IQLFormatManager* formats = document ? document->GetViewFormats() : nullptr;
    CZRKernel<ql_ClassID>* kernel = document ? document->GetKernel() : nullptr;
    CQPWorkspasePropDlgData* data = GetWorkspaceData();
    if (formats != nullptr && kernel != nullptr && data != nullptr) {
        KernelProperties* properties = PropertiesOf(kernel);
        data->symbol.Load(formats->GetCurrencySymbol());
        data->position.Load(formats->GetCurrencyPosition());
        data->digits.Load(formats->GetCurrencyDigits());
        data->hoursPerDay.Load(
            ReadWholeProperty(properties, kQPPropHoursPerDay, kQPDefaultHoursPerDay));
        data->hoursPerWeek.Load(
            ReadWholeProperty(properties, kQPPropHoursPerWeek, kQPDefaultHoursPerWeek));
        data->daysPerMonth.Load(
            ReadWholeProperty(properties, kQPPropDaysPerMonth, kQPDefaultDaysPerMonth));
        // Set only after all six fields are loaded; without a document, formats, kernel or data
        // the fields and this mark stay as they were.
        data->SetValid(true);
    }
    SetActive(true);
}

void CQPWorkspasePropDlgController::Apply() {
    SetActive(false);
    IQLFormatManager* formats = document_ ? document_->GetViewFormats() : nullptr;
    CZRKernel<ql_ClassID>* kernel = document_ ? document_->GetKernel() : nullptr;
    CQPWorkspasePropDlgData* data = GetWorkspaceData();
    if (formats == nullptr || kernel == nullptr || data == nullptr) {
        return;
    }
    // Kept to compare with the result, since a changed field need not change the format manager:
    // if it already holds 3 digits by now, writing 3 leaves the document unmodified.
    const std::u16string old_symbol = formats->GetCurrencySymbol();
    const int32_t old_position = formats->GetCurrencyPosition();
    const int32_t old_digits = formats->GetCurrencyDigits();
    formats->BeginUpdate();
    if (data->symbol.GetState() == kStateChanged) {
        formats->SetCurrencySymbol(data->symbol.GetValue());
    }
    if (data->position.GetState() == kStateChanged) {
        formats->SetCurrencyPosition(data->position.GetValue());
    }
    if (data->digits.GetState() == kStateChanged) {
        formats->SetCurrencyDigits(data->digits.GetValue());
    }
    formats->EndUpdate();
    if (formats->GetCurrencySymbol() != old_symbol ||
        formats->GetCurrencyPosition() != old_position ||
        formats->GetCurrencyDigits() != old_digits) {
        document_->SetDocumentModified();
    }

    KernelProperties* properties = PropertiesOf(kernel);
    // The currency settings are already written at this point; only the three kernel properties
    // are skipped.
    if (properties == nullptr) {
        return;
    }
    const bool any = data->hoursPerDay.GetState() == kStateChanged ||
                     data->hoursPerWeek.GetState() == kStateChanged ||
                     data->daysPerMonth.GetState() == kStateChanged;
    // Checked before the transaction opens, so an Apply without working time changes starts none.
    if (!any) {
        return;
    }
    kernel->BeginTransaction();
    if (data->hoursPerDay.GetState() == kStateChanged) {
        properties->SetInt(kQPPropHoursPerDay, data->hoursPerDay.GetValue());
    }
    if (data->hoursPerWeek.GetState() == kStateChanged) {
        properties->SetInt(kQPPropHoursPerWeek, data->hoursPerWeek.GetValue());
    }
    if (data->daysPerMonth.GetState() == kStateChanged) {
        properties->SetInt(kQPPropDaysPerMonth, data->daysPerMonth.GetValue());
    }
    kernel->EndTransaction();
}
