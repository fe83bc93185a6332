#pragma once
// The style interfaces shared by the grid's styles and the drawing kernel's: a style is a named
// set of attributes keyed by a numeric id, optionally based on another style whose attributes
// it inherits. Attributes are objects with a typed interface each (variant, colour, point,
// size, rectangle); the pen, brush and font makers read them, inherited ones included.

#include <cstdint>
#include <string>

#include "framework/persistence/variant.h"
#include "framework/services/class_id.h"
#include "framework/services/geometry.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/color.h"
#include "ui/graphics/font.h"
#include "ui/graphics/pen.h"

class IZRStyleAttrib {
public:
    virtual ~IZRStyleAttrib() = default;
    virtual int32_t GetAttribID() const = 0;
};

// Each setter does nothing when the stored value already equals the new one.
class IZRStyleAttribVariant {
public:
    virtual ~IZRStyleAttribVariant() = default;
    virtual void SetValue(const CZRVariant& value) = 0;
    virtual void SetFloat(float value) = 0;
    virtual void SetInt(int32_t value) = 0;
    virtual void SetChar(char value) = 0;
    virtual void SetBool(bool value) = 0;
    virtual void SetLong(int32_t value) = 0;
    virtual void SetDouble(double value) = 0;
    virtual void SetString(const std::u16string& text) = 0;
    virtual CZRVariant GetValue() const = 0;
};

class IZRStyleAttribColor {
public:
    virtual ~IZRStyleAttribColor() = default;
    virtual void SetColor(const KV_COLOR& color) = 0;
    virtual KV_COLOR GetColor() const = 0;
};

class IZRStyleAttribPoint {
public:
    virtual ~IZRStyleAttribPoint() = default;
    virtual void SetPoint(double x, double y) = 0;
    virtual CZRPoint GetPoint() const = 0;
};

class IZRStyleAttribSize {
public:
    virtual ~IZRStyleAttribSize() = default;
    virtual void SetSize(double width, double height) = 0;
    virtual CZRSize GetSize() const = 0;
};

class IZRStyleAttribRect {
public:
    virtual ~IZRStyleAttribRect() = default;
    virtual void SetRect(const CZRRect& rect) = 0;
    virtual CZRRect GetRect() const = 0;
};

class IZRStyle {
public:
    virtual ~IZRStyle() = default;

    virtual void SetName(const std::u16string& name) = 0;
    virtual std::u16string GetName() const = 0;
    virtual IZRStyle* GetBaseStyle() const = 0;
    // Nothing when the style already has that base.
    virtual void SetBaseStyle(IZRStyle* style) = 0;
    // The style's own attribute of the id, created with the given attribute class when it has
    // none (an inherited one does not count).
    virtual IZRStyleAttrib* GetOrCreateAttrib(int32_t id, const ClassID* attrib_class) = 0;
    virtual void RemoveAttrib(int32_t id) = 0;
    virtual void RemoveAllAttribs() = 0;
    // The own attribute of the id; else, unless own_only, the nearest base style's; else, with
    // instantiate and an attribute of the id somewhere along the bases, a new own attribute of
    // the same class (with the class's default value); else null.
    virtual IZRStyleAttrib* FindAttrib(int32_t id, bool own_only, bool instantiate) = 0;
    // Name, base and own attributes.
    virtual void CopyFrom(IZRStyle* style) = 0;
    // The other style's own attributes, into the attributes FindAttrib(id, true, true) yields.
    virtual void CopyAttribsFrom(IZRStyle* style) = 0;

    // Makers of paint values from attributes (inherited ones count). The colours become
    // opaque, or half transparent on request. An id that does not resolve to an attribute of
    // the right class leaves that part of the value at its default.
    virtual void MakePen(CKVPen& pen, int32_t color_id, int32_t line_style_id, int32_t width_id,
                         bool half_transparent) = 0;
    virtual void MakeBrush(CKVBrush& brush, int32_t color1_id, int32_t color2_id,
                           int32_t fill_style_id, bool half_transparent, const CZRRect* rect) = 0;
    virtual void MakeFont(CKVFont& font, int32_t name_id, int32_t size_id, int32_t style_id,
                          int32_t unit_id) = 0;
};

// An object that has a style (grid rows and cells).
class IZRStyleContainer {
public:
    virtual ~IZRStyleContainer() = default;
    // The style that applies; with own_only only a style of the object's own.
    virtual IZRStyle* GetStyle(bool own_only) const = 0;
    // Nothing for a style of a kind the object cannot hold.
    virtual void SetStyle(IZRStyle* style) = 0;
    // The object's own style, made on first use.
    virtual IZRStyle* GetOwnStyle() = 0;
};
