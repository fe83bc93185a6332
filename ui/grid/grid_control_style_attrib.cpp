/*
 * Holds a style attribute's id and turns plain typed values into stored variants. A variant setter
 * compares the stored value after conversion; if it differs, the new one goes as a CZRVariant to
 * SetTypedValue, which compares again as variants, writes the record and calls NotifyStyle. That
 * hands the announcement to the parent style.
 */
#include "ui/grid/grid_control_style_attrib.h"

#include <string>

#include "ui/grid/grid_control_style.h"

bool CZRGridControlStyleAttribProp::IsEqual(const CZRStateUndoObjectData& other) const {
    // The cast is unchecked, so `other` must be a record of the same class.
    return CZRGridControlObjectProp::IsEqual(other) &&
           attrib_id == static_cast<const CZRGridControlStyleAttribProp&>(other).attrib_id;
}

void CZRGridControlStyleAttribProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRGridControlObjectProp::CopyFrom(other);
    attrib_id = static_cast<const CZRGridControlStyleAttribProp&>(other).attrib_id;
}

const ClassID* CZRGridControlStyleAttrib::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRGridControlStyleAttrib);
}

void CZRGridControlStyleAttrib::Serialize(CZRArch& archive) {
    CZRGridControlObject::Serialize(archive);
    // Without a record nothing is read or written. The id must stay ahead of the value the typed
    // class appends, since loading reads in the same order.
    if (auto* record = RecordToSerialize<CZRGridControlStyleAttribProp>(archive)) {
        if (archive.IsStoring()) {
            archive << record->attrib_id;
        } else {
            archive >> record->attrib_id;
        }
    }
}

int32_t CZRGridControlStyleAttrib::GetAttribID() const {
    const auto* record = ReadProp<CZRGridControlStyleAttribProp>();
    // A fresh record also has id 0, so 0 alone does not tell a caller that the attribute is
    // deleted.
    return record ? record->attrib_id : 0;
}

void CZRGridControlStyleAttrib::SetAttribID(int32_t id) {
    if (auto* record = GetCurrentStateAs<CZRGridControlStyleAttribProp>()) {
        record->attrib_id = id;
    }
}

void CZRGridControlStyleAttrib::NotifyStyle() {
    // An attribute with no parent, or with one that is not a style, changes silently.
    if (auto* style = dynamic_cast<CZRGridControlStyle*>(GetParent())) {
        style->NotifyChanged();
    }
}

// --- typed classes ---------------------------------------------------------------------------

#define HMP_GRID_ATTRIB_CLASS(name)                                  \
    CZRObjectT<GridClassID>* name::Create(CZRGridContext* context) { \
        return new name(context);                                    \
    }                                                                \
    const ClassID* name::GetTypeDescriptor() const {                 \
        return ZR_CLASS_ID(name);                                    \
    }

// A further typed class needs a use here and an entry in the style manager's GetClassCreators,
// which registers the Create defined by this macro.
HMP_GRID_ATTRIB_CLASS(CZRGridControlStyleAttribVariant)
HMP_GRID_ATTRIB_CLASS(CZRGridControlStyleAttribColor)
HMP_GRID_ATTRIB_CLASS(CZRGridControlStyleAttribPoint)
HMP_GRID_ATTRIB_CLASS(CZRGridControlStyleAttribSize)
HMP_GRID_ATTRIB_CLASS(CZRGridControlStyleAttribRect)
#undef HMP_GRID_ATTRIB_CLASS

// The typed setters compare the stored value converted to their type, so an equal number of
// another variant type leaves the stored value (and its type) alone.
void CZRGridControlStyleAttribVariant::SetFloat(float value) {
    // Narrowed before comparing: a stored double 0.1 equals 0.1f here and stays a double, while a
    // comparison as doubles would find them different.
    if (static_cast<float>(Value().GetAsDouble()) != value) {
        CZRVariant v;
        v.SetFloat(value);
        SetTypedValue(v);
    }
}

void CZRGridControlStyleAttribVariant::SetInt(int32_t value) {
    if (Value().GetAsInt64() != value) {
        CZRVariant v;
        v.SetInt(value);
        SetTypedValue(v);
    }
}

void CZRGridControlStyleAttribVariant::SetChar(char value) {
    if (static_cast<char>(Value().GetAsInt64()) != value) {
        CZRVariant v;
        v.SetChar(value);
        SetTypedValue(v);
    }
}

void CZRGridControlStyleAttribVariant::SetBool(bool value) {
    if (Value().GetAsBool() != value) {
        CZRVariant v;
        v.SetBool(value);
        SetTypedValue(v);
    }
}

void CZRGridControlStyleAttribVariant::SetLong(int32_t value) {
    // The same test as in SetInt, so SetLong(5) on a value stored by SetInt(5) leaves it an int.
    if (Value().GetAsInt64() != value) {
        CZRVariant v;
        v.SetLong(value);
        SetTypedValue(v);
    }
}

void CZRGridControlStyleAttribVariant::SetDouble(double value) {
    if (Value().GetAsDouble() != value) {
        CZRVariant v;
        v.SetDouble(value);
        SetTypedValue(v);
    }
}

void CZRGridControlStyleAttribVariant::SetString(const std::u16string& text) {
    const CZRVariant stored = Value();
    // A value that is no text counts as empty, so SetString(u"") on a stored number leaves the
    // number in place.
    const std::u16string current =
        stored.GetType() == CZRVariant::kString ? std::u16string(stored.GetString()) : u"";
    if (current != text) {
        CZRVariant v;
        v.SetString(text.c_str());
        SetTypedValue(v);
    }
}
