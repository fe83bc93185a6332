#include "framework/kernel/kernel_property.h"

#include <string_view>
#include <type_traits>

#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/record_fields.h"
#include "framework/kernel/record_storage.h"
#include "framework/persistence/arch.h"

namespace {

// The property map in a field list: same ids with equal values (variant equality), pair by pair
// in ascending id; copied by assignment. Stored as an int32 count, then int32 id and the variant
// of each entry in ascending id; a load replaces the entries it reads and keeps the others.
template <class Map>
struct PropertyMapField {
    Map& value;

    void StoreTo(CZRArch& archive) const {
        archive << static_cast<int32_t>(value.size());
        for (auto& [id, entry] : value) {
            archive << id;
            entry.Write(archive);
        }
    }
    void LoadFrom(CZRArch& archive, int32_t) const {
        int32_t count = 0;
        archive >> count;
        // An entry holds at least its id and the variant's type code.
        if (!archive.CheckCount(count, 8)) {
            return;
        }
        for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
            int32_t id = 0;
            CZRVariant entry;
            archive >> id;
            entry.Write(archive);
            // A value cut off by the end of the data is not taken.
            if (!archive.IsFailed()) {
                value[id] = entry;
            }
        }
    }

    template <class Other>
    bool operator==(const PropertyMapField<Other>& other) const {
        if (value.size() != other.value.size()) {
            return false;
        }
        for (auto a = value.begin(), b = other.value.begin(); a != value.end(); ++a, ++b) {
            if (a->first != b->first || !a->second.IsEqual(b->second)) {
                return false;
            }
        }
        return true;
    }
    template <class Other>
    PropertyMapField& operator=(const PropertyMapField<Other>& other) {
        value = other.value;
        return *this;
    }
};

// Every field of the record, once.
template <class Self>
auto Fields(Self& p) {
    return hmp::framework::FieldList(
        PropertyMapField<std::remove_reference_t<decltype((p.properties))>>{p.properties});
}

}  // namespace

bool CZRKernelPropertyProp::IsEqual(const CZRStateUndoObjectData& other) const {
    return hmp::framework::FieldsEqual(Fields(*this),
                                       Fields(static_cast<const CZRKernelPropertyProp&>(other)));
}

void CZRKernelPropertyProp::CopyFrom(const CZRStateUndoObjectData& other) {
    if (&other != this) {
        hmp::framework::CopyFields(Fields(*this),
                                   Fields(static_cast<const CZRKernelPropertyProp&>(other)));
    }
}

template <class T, int32_t ClassId>
template <class Unchanged>
CZRVariant* CZRKernelProperty<T, ClassId>::BeginChange(int32_t id, Unchanged unchanged) {
    CZRKernelPropertyProp* record = Record();
    if (!record) {
        return nullptr;
    }
    if (const auto found = record->properties.find(id);
        found != record->properties.end() && unchanged(found->second)) {
        return nullptr;
    }
    CZRContextT<T>* context = this->GetContext();
    if (context) {
        context->BeginTransaction();
    }
    if (IZRKernel<T>* kernel = this->GetKernel()) {
        if (CZRKernelEventManager* events = kernel->GetKernelEventManager()) {
            events->PostUpdateKernelProp(id);
        }
    }
    return &record->properties[id];
}

template <class T, int32_t ClassId>
void CZRKernelProperty<T, ClassId>::EndChange() {
    if (CZRContextT<T>* context = this->GetContext()) {
        context->EndTransaction();
    }
}

template <class T, int32_t ClassId>
void CZRKernelProperty<T, ClassId>::SetBool(int32_t id, bool value) {
    if (CZRVariant* entry =
            BeginChange(id, [value](const CZRVariant& v) { return v.GetAsBool() == value; })) {
        entry->SetBool(value);
        EndChange();
    }
}

template <class T, int32_t ClassId>
void CZRKernelProperty<T, ClassId>::SetString(int32_t id, const char16_t* text) {
    const std::u16string_view value = text ? text : u"";
    if (CZRVariant* entry = BeginChange(id, [value](const CZRVariant& v) {
            return std::u16string_view(v.GetString()) == value;
        })) {
        entry->SetString(text ? text : u"");
        EndChange();
    }
}

template <class T, int32_t ClassId>
void CZRKernelProperty<T, ClassId>::SetDouble(int32_t id, double value) {
    if (CZRVariant* entry =
            BeginChange(id, [value](const CZRVariant& v) { return v.GetAsDouble() == value; })) {
        entry->SetDouble(value);
        EndChange();
    }
}

template <class T, int32_t ClassId>
void CZRKernelProperty<T, ClassId>::SetInt(int32_t id, int32_t value) {
    if (CZRVariant* entry =
            BeginChange(id, [value](const CZRVariant& v) { return v.GetAsInt64() == value; })) {
        entry->SetLong(value);
        EndChange();
    }
}

template <class T, int32_t ClassId>
int32_t CZRKernelProperty<T, ClassId>::TakeCounter(int32_t counter_id) {
    CZRKernelPropertyProp* record = Record();
    if (!record) {
        return 1;
    }
    // Read as GetProperty and written as SetInt would, the record taken once; the value one
    // higher always differs, so the change is always made.
    const auto found = record->properties.find(counter_id);
    const int32_t n = found != record->properties.end() ? found->second.GetAsInt64() : 1;
    if (CZRContextT<T>* context = this->GetContext()) {
        context->BeginTransaction();
    }
    if (IZRKernel<T>* kernel = this->GetKernel()) {
        if (CZRKernelEventManager* events = kernel->GetKernelEventManager()) {
            events->PostUpdateKernelProp(counter_id);
        }
    }
    record->properties[counter_id].SetLong(n + 1);
    EndChange();
    return n;
}

template <class T, int32_t ClassId>
CZRVariant* CZRKernelProperty<T, ClassId>::GetProperty(int32_t id) {
    CZRKernelPropertyProp* record = Record();
    if (!record) {
        return nullptr;
    }
    const auto found = record->properties.find(id);
    return found == record->properties.end() ? nullptr : &found->second;
}

template <class T, int32_t ClassId>
void CZRKernelProperty<T, ClassId>::Serialize(CZRArch& archive) {
    // A deleted manager stores an empty map and reads past the stored one.
    CZRKernelPropertyProp none;
    CZRKernelPropertyProp* record = Record() ? Record() : &none;
    hmp::framework::NoObjectRefs objects;
    hmp::framework::SerializeFields(archive, objects, Fields(*record));
}

template class CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>;
