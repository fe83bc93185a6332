/*
 * Moves the settings of an older document into the kernel properties while it loads. Storing, or
 * loading a newer format, leaves the archive untouched.
 */
#include "model/outline/old_kernel_prop.h"

#include "framework/kernel/cached_cast.h"
#include "framework/kernel/kernel_property.h"

CQPOldKernelProp::CQPOldKernelProp(CZRContextT<ql_ClassID>* context)
    : CZRKernelManager<ql_ClassID>(context) {}

CZRObjectT<ql_ClassID>* CQPOldKernelProp::Create(CZRContextT<ql_ClassID>* context) {
    return new CQPOldKernelProp(context);
}

void CQPOldKernelProp::Serialize(CZRArch& archive) {
    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    // Version 9 still has the four values and version 10 does not: reading there would consume
    // data that belongs to something else.
    if (archive.IsStoring() || objects == nullptr ||
        objects->GetLoadedFormatVersion() > kLastOldVersion) {
        return;
    }
    bool flag = false;
    double hours_per_week = 0.0;
    double days_per_month = 0.0;
    double hours_per_day = 0.0;
    archive >> flag >> hours_per_week >> days_per_month >> hours_per_day;
    // A short record fails the load; nothing half-read goes into the properties.
    if (archive.IsFailed()) {
        return;
    }
    auto* properties =
        hmp::framework::CachedCast<CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>>(
            objects->GetManagerByClassID(kZRClassKernelProperty));
    // The values have been read by now, so the archive stands at the right place even though they
    // are dropped.
    if (properties == nullptr) {
        return;
    }
    properties->SetBool(0x101, flag);
    properties->SetDouble(0x103, hours_per_week);
    properties->SetDouble(0x104, days_per_month);
    // Read last but numbered 0x102: the stored order is not the order of the property ids.
    properties->SetDouble(0x102, hours_per_day);
}
