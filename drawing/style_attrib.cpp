/*
 * Gives a style attribute its identity, its saved form and its typed setters. State sits in a
 * snapshot object reached through ReadStateAs for reading and GetCurrentStateAs for writing; both
 * can give null, so the accessors test for it. A setter on the variant class first compares with
 * the stored value, then hands a new variant to SetTypedValue, which opens the update bracket,
 * writes the snapshot and calls NotifyStyle. The notification travels through the parent object,
 * looked up afresh for each call.
 */
#include "drawing/style_attrib.h"

#include <string>

#include "drawing/style.h"

bool CZRDStyleAttribProp::IsEqual(const CZRStateUndoObjectData& other) const {
    const auto* prop = dynamic_cast<const CZRDStyleAttribProp*>(&other);
    return prop && CZRDObjectProp::IsEqual(other) && attrib_id == prop->attrib_id;
}

// The base fields are copied whatever the class of the source; the id is taken only from another
// attribute snapshot and otherwise keeps its old value.
void CZRDStyleAttribProp::CopyFrom(const CZRStateUndoObjectData& other) {
    CZRDObjectProp::CopyFrom(other);
    if (const auto* prop = dynamic_cast<const CZRDStyleAttribProp*>(&other)) {
        attrib_id = prop->attrib_id;
    }
}

const ClassID* CZRDStyleAttrib::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleAttrib);
}

// The typed template overrides this with a snapshot class that adds the value. That class derives
// from CZRDStyleAttribProp, so the id accessors here work on it as well.
std::unique_ptr<CZRStateUndoObjectData> CZRDStyleAttrib::CreateStateData() const {
    return std::make_unique<CZRDStyleAttribProp>();
}

void CZRDStyleAttrib::Serialize(CZRArch& archive) {
    CZRDObject::Serialize(archive);
    if (archive.IsStoring()) {
        const auto* prop = ReadStateAs<CZRDStyleAttribProp>();
        archive << (prop ? prop->attrib_id : int32_t{0});
    } else if (auto* prop = GetCurrentStateAs<CZRDStyleAttribProp>()) {
        archive >> prop->attrib_id;
    } else {
        // With no snapshot there is nowhere to put the id, so the load is marked as failed instead
        // of going on with the stream out of step.
        archive.SetFailed();
    }
}

int32_t CZRDStyleAttrib::GetAttribID() const {
    const auto* prop = ReadStateAs<CZRDStyleAttribProp>();
    return prop ? prop->attrib_id : 0;
}

void CZRDStyleAttrib::SetAttribID(int32_t id) {
    if (auto* prop = GetCurrentStateAs<CZRDStyleAttribProp>()) {
        prop->attrib_id = id;
    }
}

CZRDStyle* CZRDStyleAttrib::GetStyle() const {
    return dynamic_cast<CZRDStyle*>(GetParent());
}

void CZRDStyleAttrib::NotifyStyle() {
    if (CZRDStyle* style = GetStyle()) {
        style->NotifyChanged();
    }
}

const ClassID* CZRDStyleAttribVariant::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleAttribVariant);
}

const ClassID* CZRDStyleAttribColor::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleAttribColor);
}

const ClassID* CZRDStyleAttribPoint::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleAttribPoint);
}

const ClassID* CZRDStyleAttribSize::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleAttribSize);
}

const ClassID* CZRDStyleAttribRect::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRDStyleAttribRect);
}

namespace {

// A value never set (variant type 0) differs from every number, so the first set of a fresh
// attribute always stores its value and type.
bool IsUnset(const CZRVariant& value) {
    return value.GetType() == CZRVariant::kEmpty;
}

}  // namespace

// An equal value in the setter's own type leaves the stored value, and its variant type, alone.
void CZRDStyleAttribVariant::SetFloat(float value) {
    // The stored number is narrowed to float before comparing. A stored double 0.1 widened against
    // 0.1f would differ in the low digits and count as a change; narrowed, the two are equal and
    // nothing is written.
    if (const CZRVariant stored = Value();
        IsUnset(stored) || static_cast<float>(stored.GetAsDouble()) != value) {
        CZRVariant v;
        v.SetFloat(value);
        SetTypedValue(v);
    }
}

void CZRDStyleAttribVariant::SetInt(int32_t value) {
    // The comparison runs in 64 bits, so a large stored number is not cut down to a false match:
    // 4294967301 differs from 5, although their low 32 bits agree.
    if (const CZRVariant stored = Value(); IsUnset(stored) || stored.GetAsInt64() != value) {
        CZRVariant v;
        v.SetInt(value);
        SetTypedValue(v);
    }
}

void CZRDStyleAttribVariant::SetChar(char value) {
    const CZRVariant stored = Value();
    // Only a real character is read as one. With the integer 65 stored, SetChar('A') compares 'A'
    // with 0 and so stores the character.
    const char current = stored.GetType() == CZRVariant::kChar ? stored.GetChar() : '\0';
    if (IsUnset(stored) || current != value) {
        CZRVariant v;
        v.SetChar(value);
        SetTypedValue(v);
    }
}

void CZRDStyleAttribVariant::SetBool(bool value) {
    if (const CZRVariant stored = Value(); IsUnset(stored) || stored.GetAsBool() != value) {
        CZRVariant v;
        v.SetBool(value);
        SetTypedValue(v);
    }
}

void CZRDStyleAttribVariant::SetLong(int32_t value) {
    if (const CZRVariant stored = Value(); IsUnset(stored) || stored.GetAsInt64() != value) {
        CZRVariant v;
        v.SetLong(value);
        SetTypedValue(v);
    }
}

void CZRDStyleAttribVariant::SetDouble(double value) {
    if (const CZRVariant stored = Value(); IsUnset(stored) || stored.GetAsDouble() != value) {
        CZRVariant v;
        v.SetDouble(value);
        SetTypedValue(v);
    }
}

void CZRDStyleAttribVariant::SetString(const std::u16string& text) {
    const CZRVariant stored = Value();
    const std::u16string current =
        stored.GetType() == CZRVariant::kString ? std::u16string(stored.GetString()) : u"";
    if (current != text) {
        CZRVariant v;
        v.SetString(text.c_str());
        SetTypedValue(v);
    }
}
