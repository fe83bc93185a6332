#pragma once
// One attribute of a drawing style: an attribute id and a typed value in a kernel object of its
// own, with the owning style as its parent object. Every typed setter compares in its own type
// first; a different value is written inside one update bracket level and announced through
// the owning style, so a single change is one undo step and reaches every style and drawing
// below that style. CopyValue writes without a bracket and announces nothing: the style
// operations that call it bracket and announce the whole copy.

#include <cstdint>
#include <memory>

#include "drawing/object.h"
#include "framework/persistence/variant.h"
#include "framework/services/geometry.h"
#include "ui/graphics/color.h"
#include "ui/grid/style.h"
#include "ui/grid/style_value.h"

class CZRDStyle;

class CZRDStyleAttribProp : public CZRDObjectProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    int32_t attrib_id = 0;
};

class CZRDStyleAttrib : public CZRDObject, public IZRStyleAttrib {
public:
    explicit CZRDStyleAttrib(CZRDContext* context) : CZRDObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part, attribute id; the typed classes append their value.
    void Serialize(CZRArch& archive) override;

    int32_t GetAttribID() const override;
    // Into the snapshot, without a bracket or an announcement (the creating style's step).
    void SetAttribID(int32_t id);
    // The owning style; null when the parent object is no style.
    CZRDStyle* GetStyle() const;
    // Broadcasts a style notification through the owning style, when the parent is one.
    void NotifyStyle();
    // Takes the id and value of an attribute of the same class; the parent stays, so the
    // attribute keeps answering to the style that holds it. False for another class.
    virtual bool CopyValue(const CZRDStyleAttrib& other) = 0;

protected:
    // The setter protocol: nothing when same(snapshot); else one bracket level around
    // write(snapshot) and the announcement.
    template <class Prop, class Same, class Write>
    void Change(Same same, Write write) {
        const Prop* current = ReadStateAs<Prop>();
        if (!current || same(*current)) {
            return;
        }
        CZRDContext* context = GetContext();
        if (context) {
            context->BeginUpdate();
        }
        if (Prop* prop = GetCurrentStateAs<Prop>()) {
            write(*prop);
        }
        NotifyStyle();
        if (context) {
            context->EndUpdate();
        }
    }
};

template <class T>
class TZRDStyleAttribProp : public CZRDStyleAttribProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto* prop = dynamic_cast<const TZRDStyleAttribProp*>(&other);
        return prop && CZRDStyleAttribProp::IsEqual(other) &&
               hmp::grid::SameValue(value, prop->value);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        CZRDStyleAttribProp::CopyFrom(other);
        if (const auto* prop = dynamic_cast<const TZRDStyleAttribProp*>(&other)) {
            value = prop->value;
        }
    }

    T value{};
};

template <class T>
class TZRDStyleAttrib : public CZRDStyleAttrib {
public:
    using Prop = TZRDStyleAttribProp<T>;

    explicit TZRDStyleAttrib(CZRDContext* context) : CZRDStyleAttrib(context) {}

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<Prop>();
    }

    void Serialize(CZRArch& archive) override {
        CZRDStyleAttrib::Serialize(archive);
        if (archive.IsStoring()) {
            if (const Prop* prop = ReadStateAs<Prop>()) {
                T value = prop->value;
                hmp::grid::SerializeValue(archive, value);
            }
        } else if (Prop* prop = GetCurrentStateAs<Prop>()) {
            hmp::grid::SerializeValue(archive, prop->value);
        }
    }

    // The type's default while the attribute is deleted.
    T Value() const {
        const Prop* prop = ReadStateAs<Prop>();
        return prop ? prop->value : T{};
    }
    void SetTypedValue(const T& value) {
        this->template Change<Prop>(
            [&value](const Prop& p) { return hmp::grid::SameValue(p.value, value); },
            [&value](Prop& p) { p.value = value; });
    }

    bool CopyValue(const CZRDStyleAttrib& other) override {
        const auto* typed = dynamic_cast<const TZRDStyleAttrib*>(&other);
        const Prop* source = typed ? typed->template ReadStateAs<Prop>() : nullptr;
        if (!source || other.GetClassID() != GetClassID()) {
            return false;
        }
        if (Prop* prop = GetCurrentStateAs<Prop>(); prop && prop != source) {
            prop->attrib_id = source->attrib_id;
            prop->value = source->value;
        }
        return true;
    }
};

class CZRDStyleAttribVariant : public TZRDStyleAttrib<CZRVariant>, public IZRStyleAttribVariant {
public:
    using TZRDStyleAttrib::TZRDStyleAttrib;
    const ClassID* GetTypeDescriptor() const override;

    // Whole variants compare.
    void SetValue(const CZRVariant& value) override { SetTypedValue(value); }
    // Each compares the stored value read in its own type.
    void SetFloat(float value) override;
    void SetInt(int32_t value) override;
    // Compares with the stored character (0 when the value is of another type).
    void SetChar(char value) override;
    void SetBool(bool value) override;
    void SetLong(int32_t value) override;
    void SetDouble(double value) override;
    // Compares with the stored text (the empty text when the value is no text).
    void SetString(const std::u16string& text) override;
    CZRVariant GetValue() const override { return Value(); }
};

class CZRDStyleAttribColor : public TZRDStyleAttrib<KV_COLOR>, public IZRStyleAttribColor {
public:
    using TZRDStyleAttrib::TZRDStyleAttrib;
    const ClassID* GetTypeDescriptor() const override;

    void SetColor(const KV_COLOR& color) override { SetTypedValue(color); }
    KV_COLOR GetColor() const override { return Value(); }
};

class CZRDStyleAttribPoint : public TZRDStyleAttrib<CZRPoint>, public IZRStyleAttribPoint {
public:
    using TZRDStyleAttrib::TZRDStyleAttrib;
    const ClassID* GetTypeDescriptor() const override;

    void SetPoint(double x, double y) override { SetTypedValue(CZRPoint(x, y)); }
    CZRPoint GetPoint() const override { return Value(); }
};

class CZRDStyleAttribSize : public TZRDStyleAttrib<CZRSize>, public IZRStyleAttribSize {
public:
    using TZRDStyleAttrib::TZRDStyleAttrib;
    const ClassID* GetTypeDescriptor() const override;

    void SetSize(double width, double height) override { SetTypedValue(CZRSize(width, height)); }
    CZRSize GetSize() const override { return Value(); }
};

class CZRDStyleAttribRect : public TZRDStyleAttrib<CZRRect>, public IZRStyleAttribRect {
public:
    using TZRDStyleAttrib::TZRDStyleAttrib;
    const ClassID* GetTypeDescriptor() const override;

    void SetRect(const CZRRect& rect) override { SetTypedValue(rect); }
    CZRRect GetRect() const override { return Value(); }
};
