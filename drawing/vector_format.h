#pragma once
// Recorded vector pictures: an ordered list of small records (attributes, geometry, text,
// raster images and the structure records that bracket sections, groups and paths) owned by
// CZRDVectorFormat, which stores, copies, scales and closes it. A record's kind number names it
// in the stored form and in every dispatch; no record stores its own length, so a list is read
// record by record to the end.
//
// Structure as playback reads it: a series of sections, the first running from the first
// record to the first VF_SEND, every later one starting with a VF_SBEGIN right after the
// previous VF_SEND. A section holds its attribute records (kinds 13-17) first, then geometry
// groups (VF_GBEGIN, VF_GSTART, geometry, VF_GEND), or a VF_TEXT, or a VF_RASTER.
//
// The picture's owner supplies what the picture leaves out (pen, brushes, font, images) through
// the hooks below.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/class_id.h"
#include "framework/services/geometry.h"
#include "platform/bm_context.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/color.h"
#include "ui/graphics/font.h"
#include "ui/graphics/pen.h"

class CZRArch;

namespace hmp::drawing {

// Record kinds.
enum VFKind : int32_t {
    kVFLine = 0,
    kVFArc = 1,
    kVFGBegin = 2,
    kVFGStart = 3,
    kVFGEnd = 4,
    kVFSBegin = 5,
    kVFSEnd = 6,
    kVFText = 7,
    kVFRaster = 8,
    kVFSpline = 9,
    kVFEllipse = 10,
    kVFRect = 11,
    kVFPolyline = 12,
    kVFPen = 13,
    kVFBrush = 14,
    kVFShadow = 15,
    kVFFont = 16,
    kVFTextColors = 17,
    kVFPathBegin = 18,
    kVFPathEnd = 19,
    kVFClip = 20,
    kVFAssert = 21,
};
constexpr int32_t kVFKindCount = 22;

// The text a VF_ASSERT carries when the list made it.
inline constexpr char kEndGeometryAssert[] = "EndGeometry";

}  // namespace hmp::drawing

class VF_RECORD : public RTTIObject {
public:
    ~VF_RECORD() override = default;
    virtual const ClassID* GetClassID() const { return GetTypeDescriptor(); }
    const ClassID* GetTypeDescriptor() const override;
    // The record's own fields, in stored order; the list stores the kind.
    virtual void Serialize(CZRArch& archive) {}
    virtual int32_t GetKind() const = 0;
    // Multiplies the record's coordinates; nothing unless the record has any.
    virtual void Scale(double sx, double sy) {}
    void Assign(const VF_RECORD& other) {
        if (&other != this) {
            CopyFrom(other);
        }
    }
    // Every field of a record of the same kind; nothing from another kind.
    virtual void CopyFrom(const VF_RECORD& other) = 0;
};

// The four edges of a rectangle, as records keep them.
struct VFRectangle {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    CZRRect ToRect() const { return CZRRect(left, top, right, bottom); }
    void Scale(double sx, double sy) {
        left *= sx;
        right *= sx;
        top *= sy;
        bottom *= sy;
    }
    void Serialize(CZRArch& archive);
};

// A record class of one kind: its record, kind number and the copy of its fields.
template <class T, class Base, int32_t Kind>
class VFRecordT : public Base {
public:
    static constexpr int32_t kKind = Kind;
    int32_t GetKind() const override { return Kind; }
    void CopyFrom(const VF_RECORD& other) override {
        if (other.GetKind() == Kind) {
            if (const auto* same = dynamic_cast<const T*>(&other)) {
                static_cast<T&>(*this) = *same;
            }
        }
    }
};

class VF_LINE : public VFRecordT<VF_LINE, VF_RECORD, hmp::drawing::kVFLine> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override {
        point.x *= sx;
        point.y *= sy;
    }
    CZRPoint point;
};

class VF_ARC : public VFRecordT<VF_ARC, VF_RECORD, hmp::drawing::kVFArc> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override { rect.Scale(sx, sy); }
    VFRectangle rect;
    double start = 0.0;  // radians
    double extra = 0.0;  // carried, not read
    double sweep = 0.0;  // radians
};

class VF_GBEGIN : public VFRecordT<VF_GBEGIN, VF_RECORD, hmp::drawing::kVFGBegin> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    bool fill = false;
    bool stroke = false;
};

class VF_GSTART : public VFRecordT<VF_GSTART, VF_RECORD, hmp::drawing::kVFGStart> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override {
        point.x *= sx;
        point.y *= sy;
    }
    CZRPoint point;
};

class VF_GEND : public VFRecordT<VF_GEND, VF_RECORD, hmp::drawing::kVFGEnd> {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class VF_SBEGIN : public VFRecordT<VF_SBEGIN, VF_RECORD, hmp::drawing::kVFSBegin> {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class VF_SEND : public VFRecordT<VF_SEND, VF_RECORD, hmp::drawing::kVFSEnd> {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class VF_TEXT : public VFRecordT<VF_TEXT, VF_RECORD, hmp::drawing::kVFText> {
public:
    const ClassID* GetTypeDescriptor() const override;
    // The rectangle and the flag; the text is not stored.
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override { rect.Scale(sx, sy); }
    VFRectangle rect;
    // True: the text is limited to the rectangle's height.
    bool limit_height = true;
    std::u16string text;
};

// A raster image. Bitmaps are shared by use count: copies share the bitmap, and the last
// record that holds a counted bitmap destroys it. An uncounted bitmap stays its owner's.
class VF_RASTER : public VFRecordT<VF_RASTER, VF_RECORD, hmp::drawing::kVFRaster> {
public:
    const ClassID* GetTypeDescriptor() const override;
    // Every stored field, then the bitmap in its context form (three zeros without one). A
    // loaded bitmap is counted; an empty one loads as none.
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override {
        clip.Scale(sx, sy);
        dest.Scale(sx, sy);
        image_width *= sx;
        image_height *= sy;
    }
    // Takes a use of the bitmap.
    void SetBitmap(std::shared_ptr<KVBMContext> bitmap);
    // Refers to a bitmap the caller keeps alive.
    void SetUncountedBitmap(KVBMContext* bitmap);
    const KVBMContext* GetBitmap() const { return bitmap_.get(); }
    bool IsBitmapCounted() const { return counted_; }
    long BitmapUseCount() const { return bitmap_.use_count(); }

    VFRectangle clip;
    VFRectangle dest;
    double image_width = 0.0;
    double image_height = 0.0;
    bool clip_flag = false;
    bool stretch = false;
    int32_t image_id = 0;
    double angle = 0.0;  // radians; not stored

private:
    std::shared_ptr<KVBMContext> bitmap_;
    bool counted_ = true;
};

class VF_SPLINE : public VFRecordT<VF_SPLINE, VF_RECORD, hmp::drawing::kVFSpline> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override {
        for (CZRPoint& p : points) {
            p.x *= sx;
            p.y *= sy;
        }
    }
    // Start, first control point, second control point, end.
    CZRPoint points[4];
};

class VF_RECT : public VFRecordT<VF_RECT, VF_RECORD, hmp::drawing::kVFRect> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override { rect.Scale(sx, sy); }
    VFRectangle rect;
};

class VF_ELLIPSE : public VFRecordT<VF_ELLIPSE, VF_RECT, hmp::drawing::kVFEllipse> {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class VF_POLYLINE : public VFRecordT<VF_POLYLINE, VF_RECORD, hmp::drawing::kVFPolyline> {
public:
    const ClassID* GetTypeDescriptor() const override;
    // int32 count, then the points; a count the archive cannot hold fails it.
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override {
        for (CZRPoint& p : points) {
            p.x *= sx;
            p.y *= sy;
        }
    }
    std::vector<CZRPoint> points;
};

class VF_PEN : public VFRecordT<VF_PEN, VF_RECORD, hmp::drawing::kVFPen> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    KV_COLOR color;
    double width = 1.0;
    int32_t line_style = 1;
};

class VF_BRUSH : public VFRecordT<VF_BRUSH, VF_RECORD, hmp::drawing::kVFBrush> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    KV_COLOR color1;
    KV_COLOR color2;
    int32_t fill_style = 1;
};

class VF_SHADOW : public VFRecordT<VF_SHADOW, VF_BRUSH, hmp::drawing::kVFShadow> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    double angle = 0.0;  // radians
    double distance = 0.0;
};

class VF_FONT : public VFRecordT<VF_FONT, VF_RECORD, hmp::drawing::kVFFont> {
public:
    const ClassID* GetTypeDescriptor() const override;
    // Everything but the face name and the second flag byte.
    void Serialize(CZRArch& archive) override;
    void Scale(double sx, double sy) override { size *= sx < sy ? sx : sy; }
    KV_COLOR color;
    int32_t style = 0;
    double size = 0.0;  // points
    double extra = 0.0;
    uint8_t flag = 0;
    int32_t format_flags = 0;
    std::u16string face;
    uint8_t flag2 = 0;
};

class VF_TEXTCOLORS : public VFRecordT<VF_TEXTCOLORS, VF_RECORD, hmp::drawing::kVFTextColors> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    KV_COLOR color1;
    KV_COLOR color2;
};

class VF_PATH_BEGIN : public VFRecordT<VF_PATH_BEGIN, VF_RECORD, hmp::drawing::kVFPathBegin> {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class VF_PATH_END : public VFRecordT<VF_PATH_END, VF_RECORD, hmp::drawing::kVFPathEnd> {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class VF_CLIP : public VFRecordT<VF_CLIP, VF_RECORD, hmp::drawing::kVFClip> {
public:
    const ClassID* GetTypeDescriptor() const override;
    void Serialize(CZRArch& archive) override;
    int32_t mode = 0;
    std::vector<CZRPoint> points;
};

class VF_ASSERT : public VFRecordT<VF_ASSERT, VF_RECORD, hmp::drawing::kVFAssert> {
public:
    const ClassID* GetTypeDescriptor() const override;
    // Nothing stored.
    std::string text;
};

class CZRDVectorFormat {
public:
    // What a recorder keeps while a picture is being made.
    struct RecordingState {
        bool section_open = false;
        bool group_open = false;
        int32_t section_first = -1;  // index of the open section's first record
        int32_t group_begin = -1;    // index of the open group's VF_GBEGIN
        int32_t section_mode = 0;
    };

    CZRDVectorFormat(double factor, bool recording);
    // With the recording flag and a recording state: an open group is closed (no fill, stroke,
    // the section left open), then an open section is ended.
    virtual ~CZRDVectorFormat();
    CZRDVectorFormat(const CZRDVectorFormat&) = delete;
    CZRDVectorFormat& operator=(const CZRDVectorFormat&) = delete;

    // --- the owner's hooks -----------------------------------------------------------------
    virtual void ResizePicture(const CZRSize& size) {}
    virtual void GetPen(CKVPen& pen) {}
    virtual void GetBrush(CKVBrush& brush) {}
    virtual void GetFont(CKVFont& font) {}
    virtual void GetTextBrush(CKVBrush& brush) {}
    // The bitmap for a raster record that holds none.
    virtual const KVBMContext* GetImage(int32_t image_id) { return nullptr; }
    virtual void GetShadowBrush(CKVBrush& brush) {}

    // A fresh record of the kind; null outside 0-21.
    static std::unique_ptr<VF_RECORD> CreateRecord(int32_t kind);

    void Append(std::unique_ptr<VF_RECORD> record);
    int32_t GetRecordCount() const { return static_cast<int32_t>(records_.size()); }
    VF_RECORD* GetRecord(int32_t index) const;
    const std::vector<std::unique_ptr<VF_RECORD>>& GetRecords() const { return records_; }
    // Destroys every record.
    void RemoveAllRecords() { records_.clear(); }

    // Header points, rectangle and factor: stored and copied, not interpreted.
    CZRPoint header_point1;
    CZRPoint header_point2;
    CZRRect header_rect;
    double factor = 1.0;

    // Stores or loads. A load appends the records in stored order, or, when the archive fails
    // or a kind lies outside 0-21, fails the archive and leaves the list and header as they
    // were: records carry no length, so nothing after an unknown kind can be read.
    void Serialize(CZRArch& archive);
    // The header and factor, then a copy of every record of other behind the records held.
    void CopyFrom(const CZRDVectorFormat& other);
    // Nothing when both are 1; else the coordinate records are scaled.
    void Scale(double sx, double sy);

    // Closing rules of a recording. With a group open: one record after its VF_GBEGIN removes
    // both, none removes the VF_GBEGIN, more append a VF_GEND, give the VF_GBEGIN the flags and
    // end the section when asked; the group is then closed. With no group open a VF_ASSERT
    // holding "EndGeometry" is appended.
    void EndGroup(bool fill, bool stroke, bool end_section);
    // Nothing without an open section. Mode 0 removes the section's records; mode 1 removes
    // them unless the section holds a VF_GBEGIN after its first record, else appends a
    // VF_SEND; other modes append a VF_SEND.
    void EndSection();
    // Opens a section (a VF_SBEGIN) in the mode, and a group (a VF_GBEGIN) in it.
    void BeginSection(int32_t mode);
    void BeginGroup();
    const RecordingState* GetRecordingState() const { return recording_state_.get(); }
    bool IsRecording() const { return recording_; }

private:
    void RemoveFrom(int32_t index);

    std::vector<std::unique_ptr<VF_RECORD>> records_;
    bool recording_ = false;
    std::unique_ptr<RecordingState> recording_state_;
};
