#pragma once
// Grid styles: IZRStyle on a grid object. A style holds its name, its own attributes (id ->
// attribute object, ascending id) and its base style in its record, so undo restores all of
// them. It listens to its base style and passes every notification it hears on to its own
// listeners, so an attribute change reaches everything whose style chain leads through it.
// Base chains never loop: SetBaseStyle refuses a base that leads back, and a load whose chains
// loop is refused.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/notification.h"
#include "ui/grid/grid_control_object.h"
#include "ui/grid/grid_control_style_attrib.h"
#include "ui/grid/style.h"

class CZRGridControlStyle;

// Sent by a style whose attributes or base changed (and passed on by the styles based on it).
class CZRGridControlStyleNotification : public CZRNotification {
public:
    explicit CZRGridControlStyleNotification(CZRGridControlStyle* style) : style_(style) {}
    const ClassID* GetTypeDescriptor() const override;
    CZRGridControlStyle* GetStyle() const { return style_; }

private:
    CZRGridControlStyle* style_;
};

class CZRGridControlStyleProp : public CZRGridControlObjectProp {
public:
    std::u16string name;
    std::map<int32_t, CZRGridRef<CZRGridControlStyleAttrib>> attribs;
    CZRGridRef<CZRGridControlStyle> base;

    // References compare by object id.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;
};

class CZRGridControlStyle : public CZRGridControlObject, public IZRStyle {
public:
    using AttribMap = std::map<int32_t, CZRGridRef<CZRGridControlStyleAttrib>>;

    explicit CZRGridControlStyle(CZRGridContext* context) : CZRGridControlObject(context) {}
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRGridControlStyleProp>();
    }
    // Name, base style id, then the attribute map (count, then id and object id per entry).
    void Serialize(CZRArch& archive) override;
    // Passes every notification on to its own listeners.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
    // A deleted style takes its own attributes with it (undo brings both back), so none of
    // them is stored without its style.
    void OnDelete() override;
    // Undo and redo may change the base: listening follows the record.
    void OnUndoRedo(int32_t change_code) override;

    // IZRStyle
    void SetName(const std::u16string& name) override;
    std::u16string GetName() const override;
    IZRStyle* GetBaseStyle() const override;
    void SetBaseStyle(IZRStyle* style) override;
    IZRStyleAttrib* GetOrCreateAttrib(int32_t id, const ClassID* attrib_class) override;
    void RemoveAttrib(int32_t id) override;
    void RemoveAllAttribs() override;
    IZRStyleAttrib* FindAttrib(int32_t id, bool own_only, bool instantiate) override;
    void CopyFrom(IZRStyle* style) override;
    void CopyAttribsFrom(IZRStyle* style) override;
    void MakePen(CKVPen& pen, int32_t color_id, int32_t line_style_id, int32_t width_id,
                 bool half_transparent) override;
    void MakeBrush(CKVBrush& brush, int32_t color1_id, int32_t color2_id, int32_t fill_style_id,
                   bool half_transparent, const CZRRect* rect) override;
    void MakeFont(CKVFont& font, int32_t name_id, int32_t size_id, int32_t style_id,
                  int32_t unit_id) override;

    // Name, base and copies of the other style's own attributes (ascending id).
    void CopyFrom(CZRGridControlStyle& other);
    // Appends what a copy of the style needs: its id, its own attributes' ids, then (unless the
    // base is the default style) the base's collection. Nothing for a style of another kernel.
    void CollectDependencies(std::vector<int32_t>& ids,
                             const CZRObjectManagerT<GridClassID>* objects);

    CZRGridControlStyle* GetBase() const;
    // The own attributes; empty while the style is deleted.
    const AttribMap& GetAttribs() const;
    // True when the style is `style` or is based on it, directly or through other bases.
    bool LeadsTo(const CZRGridControlStyle* style) const;
    // Makes the broadcaster registrations match the record: listens to the base and to
    // nothing else among the styles.
    void SyncListening();
    // Broadcasts a style notification carrying this style.
    void NotifyChanged();

protected:
    // The default and current styles' form: loading first removes every attribute, so the
    // stored ones replace those Init made.
    void SerializeFilledAnew(CZRArch& archive);

private:
    // The attribute of the id anywhere along the chain (the nearest one).
    CZRGridControlStyleAttrib* FindInChain(int32_t id);
};

// The default and current styles of a kernel: single-instance styles (their creators hand
// back the live one there is) that a load fills anew.
class CZRGridControlDefaultStyle : public CZRGridControlStyle {
public:
    using CZRGridControlStyle::CZRGridControlStyle;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override { SerializeFilledAnew(archive); }
};

class CZRGridControlCurrentStyle : public CZRGridControlStyle {
public:
    using CZRGridControlStyle::CZRGridControlStyle;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context);
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override { SerializeFilledAnew(archive); }
};

namespace hmp::grid {

// The 19 attributes Init puts into the default style, created and set in ascending id.
void FillDefaultAttributes(CZRGridControlStyle& style);

}  // namespace hmp::grid
