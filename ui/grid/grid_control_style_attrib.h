#pragma once
// One attribute of a grid style: an id and a typed value, with the owning style as parent.
// Setters compare first; a change is written inside one bracket level and announced through
// the owning style (NotifyStyle), which passes it down to every style and listener based on it.

#include <cstdint>
#include <memory>

#include "framework/persistence/variant.h"
#include "framework/services/geometry.h"
#include "ui/graphics/color.h"
#include "ui/grid/grid_control_object.h"
#include "ui/grid/style.h"
#include "ui/grid/style_value.h"

class CZRGridControlStyleAttribProp : public CZRGridControlObjectProp {
public:
    int32_t attrib_id = 0;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlStyleAttrib : public CZRGridControlObject, public IZRStyleAttrib {
public:
    explicit CZRGridControlStyleAttrib(CZRGridContext* context) : CZRGridControlObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
    // Parent and id; the typed classes append their value.
    void Serialize(CZRArch& archive) override;

    int32_t GetAttribID() const override;
    // Without a bracket or an announcement.
    void SetAttribID(int32_t id);
    // Broadcasts a style notification through the owning style, when the parent is one.
    void NotifyStyle();
    // Copies the id and the value of an attribute of the same class (and nothing else: this
    // attribute stays with its own style and announces a change through it). False for an
    // attribute of another class.
    virtual bool CopyValue(const CZRGridControlStyleAttrib& other) = 0;
};

template <class T>
class TZRGridControlStyleAttribProp : public CZRGridControlStyleAttribProp {
public:
    T value{};

    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        const auto& o = static_cast<const TZRGridControlStyleAttribProp&>(other);
        return CZRGridControlStyleAttribProp::IsEqual(other) &&
               hmp::grid::SameValue(value, o.value);
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        CZRGridControlStyleAttribProp::CopyFrom(other);
        value = static_cast<const TZRGridControlStyleAttribProp&>(other).value;
    }
};

template <class T>
class TZRGridControlStyleAttrib : public CZRGridControlStyleAttrib {
public:
    using Prop = TZRGridControlStyleAttribProp<T>;

    explicit TZRGridControlStyleAttrib(CZRGridContext* context)
        : CZRGridControlStyleAttrib(context) {}

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<Prop>();
    }

    void Serialize(CZRArch& archive) override {
        CZRGridControlStyleAttrib::Serialize(archive);
        if (Prop* record = RecordToSerialize<Prop>(archive)) {
            hmp::grid::SerializeValue(archive, record->value);
        }
    }

    // The stored value; the type's default while the attribute is deleted.
    T Value() const {
        const Prop* record = ReadProp<Prop>();
        return record ? record->value : T{};
    }
    // Compares first; a different value is stored and announced.
    void SetTypedValue(const T& value) {
        Modify<Prop>([&value](const Prop& p) { return hmp::grid::SameValue(p.value, value); },
                     [this, &value](Prop& p) {
                         p.value = value;
                         NotifyStyle();
                     });
    }

    bool CopyValue(const CZRGridControlStyleAttrib& other) override {
        const auto* typed = dynamic_cast<const TZRGridControlStyleAttrib*>(&other);
        const Prop* source = typed ? typed->template ReadProp<Prop>() : nullptr;
        if (!source || !other.IsKindOf(GetTypeDescriptor())) {
            return false;
        }
        const int32_t id = source->attrib_id;
        const T value = source->value;
        Modify<Prop>(
            [id, &value](const Prop& p) {
                return p.attrib_id == id && hmp::grid::SameValue(p.value, value);
            },
            [this, id, &value](Prop& p) {
                p.attrib_id = id;
                p.value = value;
                NotifyStyle();
            });
        return true;
    }
};

class CZRGridControlStyleAttribVariant : public TZRGridControlStyleAttrib<CZRVariant>,
                                         public IZRStyleAttribVariant {
public:
    using TZRGridControlStyleAttrib::TZRGridControlStyleAttrib;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;

    void SetValue(const CZRVariant& value) override { SetTypedValue(value); }
    // The typed setters compare the stored value converted to their type.
    void SetFloat(float value) override;
    void SetInt(int32_t value) override;
    void SetChar(char value) override;
    void SetBool(bool value) override;
    void SetLong(int32_t value) override;
    void SetDouble(double value) override;
    // Compares with the stored text (the empty text when the value is no text).
    void SetString(const std::u16string& text) override;
    CZRVariant GetValue() const override { return Value(); }
};

class CZRGridControlStyleAttribColor : public TZRGridControlStyleAttrib<KV_COLOR>,
                                       public IZRStyleAttribColor {
public:
    using TZRGridControlStyleAttrib::TZRGridControlStyleAttrib;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;

    void SetColor(const KV_COLOR& color) override { SetTypedValue(color); }
    KV_COLOR GetColor() const override { return Value(); }
};

class CZRGridControlStyleAttribPoint : public TZRGridControlStyleAttrib<CZRPoint>,
                                       public IZRStyleAttribPoint {
public:
    using TZRGridControlStyleAttrib::TZRGridControlStyleAttrib;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;

    void SetPoint(double x, double y) override { SetTypedValue(CZRPoint(x, y)); }
    CZRPoint GetPoint() const override { return Value(); }
};

class CZRGridControlStyleAttribSize : public TZRGridControlStyleAttrib<CZRSize>,
                                      public IZRStyleAttribSize {
public:
    using TZRGridControlStyleAttrib::TZRGridControlStyleAttrib;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;

    void SetSize(double width, double height) override { SetTypedValue(CZRSize(width, height)); }
    CZRSize GetSize() const override { return Value(); }
};

class CZRGridControlStyleAttribRect : public TZRGridControlStyleAttrib<CZRRect>,
                                      public IZRStyleAttribRect {
public:
    using TZRGridControlStyleAttrib::TZRGridControlStyleAttrib;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;

    void SetRect(const CZRRect& rect) override { SetTypedValue(rect); }
    CZRRect GetRect() const override { return Value(); }
};
