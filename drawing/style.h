#pragma once
// Drawing styles: a named, undoable set of attributes (id -> attribute object, ascending id)
// with an optional parent style. A style that lacks an attribute asks its parent, and every
// chain ends at the kernel's default style. A style listens to its parent and passes every
// notification it hears on to its own listeners, so a change anywhere up a chain reaches every
// style and drawing below it; listening follows the snapshot after undo, redo and loads.
// Parent chains never loop: SetBaseStyle and CopyFrom refuse a parent that leads back, and the
// style manager refuses a load whose chains loop.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "drawing/object.h"
#include "drawing/style_attrib.h"
#include "framework/kernel/notification.h"
#include "ui/grid/style.h"

class CZRDStyle;

using CZRDStyleRef = CZRObjectPtrT<CZRDStyle, const ClassID*>;
using CZRDStyleAttribRef = CZRObjectPtrT<CZRDStyleAttrib, const ClassID*>;

// The one message styles send: the style that changed (passed on unchanged down the chain).
class CZRDStyleNotification : public CZRNotification {
public:
    explicit CZRDStyleNotification(CZRDStyle* style) : style_(style) {}
    const ClassID* GetTypeDescriptor() const override;
    CZRDStyle* GetStyle() const { return style_; }

private:
    CZRDStyle* style_;
};

class CZRDStyleProp : public CZRDObjectProp {
public:
    // References compare by object id.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::u16string name;
    std::map<int32_t, CZRDStyleAttribRef> attribs;
    CZRDStyleRef parent_style;
};

class CZRDStyle : public CZRDObject, public virtual CZRBroadcaster, public IZRStyle {
public:
    using AttribMap = std::map<int32_t, CZRDStyleAttribRef>;

    explicit CZRDStyle(CZRDContext* context) : CZRDObject(context) {}

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // Object part, name, parent style id, then the map (count, then id and object id each).
    void Serialize(CZRArch& archive) override;
    // Passes every notification from the parent on to its own listeners.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override;
    // A deleted style takes its attributes with it; undo brings both back.
    void OnDelete() override;
    void OnUndoRedo(int32_t change_code) override;

    // Adds the style; the first time, also its attributes and (unless it is the default
    // style) its parent's collection.
    virtual void CollectReferenced(std::set<CZRDObject*>& objects);
    // Name, parent (heard from then on) and copies of the other style's attributes; one
    // notification at the end.
    virtual void CopyFrom(CZRDStyle& other);

    // IZRStyle
    void SetName(const std::u16string& name) override;
    std::u16string GetName() const override;
    IZRStyle* GetBaseStyle() const override { return GetParentStyle(); }
    void SetBaseStyle(IZRStyle* style) override;
    IZRStyleAttrib* GetOrCreateAttrib(int32_t id, const ClassID* attrib_class) override;
    void RemoveAttrib(int32_t id) override;
    void RemoveAllAttribs() override;
    IZRStyleAttrib* FindAttrib(int32_t id, bool own_only, bool create) override;
    void CopyFrom(IZRStyle* style) override;
    // The other style's attributes copied into FindAttrib(id, true, true) of this one; ids the
    // chain does not know are skipped. One notification when anything was copied.
    void CopyAttribsFrom(IZRStyle* style) override;
    // The colours get alpha 128 when translucent, else 255, whatever alpha they store.
    void MakePen(CKVPen& pen, int32_t color_id, int32_t line_style_id, int32_t width_id,
                 bool translucent) override;
    void MakeBrush(CKVBrush& brush, int32_t fore_id, int32_t back_id, int32_t fill_style_id,
                   bool translucent, const CZRRect* rect) override;
    void MakeFont(CKVFont& font, int32_t face_id, int32_t size_id, int32_t style_id,
                  int32_t unit_id) override;

    void ApplyValues(IZRStyle* style) { CopyAttribsFrom(style); }
    CZRDStyle* GetParentStyle() const;
    // The own attributes; empty while the style is deleted.
    const AttribMap& GetAttribs() const;
    // True when the style is `style` or has it up its chain.
    bool LeadsTo(const CZRDStyle* style) const;
    // Listens to the parent of the snapshot and to no other style.
    void SyncListening();
    // Broadcasts a CZRDStyleNotification carrying this style.
    void NotifyChanged();

protected:
    // The default and current styles' load: all attributes go first, so the stored ones
    // replace those the kernel built.
    void SerializeFilledAnew(CZRArch& archive);

private:
    // The nearest attribute of the id from this style up.
    CZRDStyleAttrib* FindInChain(int32_t id) const;
    // A walk up a chain stops after this many steps, even over a damaged one.
    size_t ChainBound() const;
};

// Single-instance styles of a kernel: their creator answers the live one there is.
class CZRDDefaultStyle : public CZRDStyle {
public:
    using CZRDStyle::CZRDStyle;
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override { SerializeFilledAnew(archive); }
};

class CZRDCurrentStyle : public CZRDStyle {
public:
    using CZRDStyle::CZRDStyle;
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override { SerializeFilledAnew(archive); }
};

namespace hmp::drawing {

// The 21 attributes of a kernel's default style, created or fetched and set in ascending id.
void FillDefaultAttributes(CZRDStyle& style);

}  // namespace hmp::drawing
