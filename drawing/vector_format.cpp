/*
 * Stores, loads, copies, scales and closes recorded vector pictures kept as an ordered list of
 * records. The archive's direction decides whether a field is written or read, so the order of
 * calls in a Serialize body is the stored layout. Loading reads a kind, has CreateRecord build the
 * matching object and lets that object read its fields; copying uses the same factory.
 * BeginSection and BeginGroup remember list indexes in a shared recording state, and EndGroup and
 * EndSection use them to close or drop what followed. A group has to be closed before its section.
 */
#include "drawing/vector_format.h"

#include <utility>

#include "framework/persistence/arch.h"

using namespace hmp::drawing;

namespace {

void SerializePoint(CZRArch& archive, CZRPoint& point) {
    if (archive.IsStoring()) {
        archive << point.x << point.y;
    } else {
        archive >> point.x >> point.y;
    }
}

// An int32 count and the points; the count is checked against the archive before anything
// is allocated.
void SerializePoints(CZRArch& archive, std::vector<CZRPoint>& points) {
    // Storing writes a count even for an empty list, so the loading side can read it
    // unconditionally.
    if (archive.IsStoring()) {
        archive << static_cast<int32_t>(points.size());
        for (CZRPoint& p : points) {
            SerializePoint(archive, p);
        }
        return;
    }
    int32_t count = 0;
    archive >> count;
    // Each point is reckoned at 16 bytes, so a count of 3 asks for 48. A refused count leaves the
    // vector as it was.
    if (!archive.CheckCount(count, 16)) {
        return;
    }
    // Sizing the vector first lets the loop below read straight into the elements; it also
    // discards points held before the load.
    points.assign(static_cast<size_t>(count), CZRPoint());
    for (CZRPoint& p : points) {
        SerializePoint(archive, p);
    }
}

// Lets a record name each field once for both directions. The stream operator is picked by the
// member's type, so changing that type can change the stored form.
template <class T>
void Field(CZRArch& archive, T& value) {
    if (archive.IsStoring()) {
        archive << value;
    } else {
        archive >> value;
    }
}

}  // namespace

void VFRectangle::Serialize(CZRArch& archive) {
    Field(archive, left);
    Field(archive, top);
    Field(archive, right);
    Field(archive, bottom);
}

// --- class records --------------------------------------------------------------------------

#define HMP_VF_TYPE(name)                            \
    const ClassID* name::GetTypeDescriptor() const { \
        return ZR_CLASS_ID(name);                    \
    }
// One line per record class, the abstract VF_RECORD included. A class that declares
// GetTypeDescriptor in the header without a definition here does not link.
HMP_VF_TYPE(VF_RECORD)
HMP_VF_TYPE(VF_LINE)
HMP_VF_TYPE(VF_ARC)
HMP_VF_TYPE(VF_GBEGIN)
HMP_VF_TYPE(VF_GSTART)
HMP_VF_TYPE(VF_GEND)
HMP_VF_TYPE(VF_SBEGIN)
HMP_VF_TYPE(VF_SEND)
HMP_VF_TYPE(VF_TEXT)
HMP_VF_TYPE(VF_RASTER)
HMP_VF_TYPE(VF_SPLINE)
HMP_VF_TYPE(VF_ELLIPSE)
HMP_VF_TYPE(VF_RECT)
HMP_VF_TYPE(VF_POLYLINE)
HMP_VF_TYPE(VF_PEN)
HMP_VF_TYPE(VF_BRUSH)
HMP_VF_TYPE(VF_SHADOW)
HMP_VF_TYPE(VF_FONT)
HMP_VF_TYPE(VF_TEXTCOLORS)
HMP_VF_TYPE(VF_PATH_BEGIN)
HMP_VF_TYPE(VF_PATH_END)
HMP_VF_TYPE(VF_CLIP)
HMP_VF_TYPE(VF_ASSERT)
#undef HMP_VF_TYPE

// --- stored fields --------------------------------------------------------------------------

void VF_LINE::Serialize(CZRArch& archive) {
    SerializePoint(archive, point);
}

void VF_ARC::Serialize(CZRArch& archive) {
    rect.Serialize(archive);
    Field(archive, start);
    Field(archive, extra);
    Field(archive, sweep);
}

void VF_GBEGIN::Serialize(CZRArch& archive) {
    Field(archive, fill);
    Field(archive, stroke);
}

void VF_GSTART::Serialize(CZRArch& archive) {
    SerializePoint(archive, point);
}

void VF_TEXT::Serialize(CZRArch& archive) {
    rect.Serialize(archive);
    Field(archive, limit_height);
}

// The fields come before the bitmap in both directions. The angle is left out, so a loaded record
// keeps the angle it was constructed with.
void VF_RASTER::Serialize(CZRArch& archive) {
    clip.Serialize(archive);
    dest.Serialize(archive);
    Field(archive, image_width);
    Field(archive, image_height);
    Field(archive, clip_flag);
    Field(archive, stretch);
    Field(archive, image_id);
    if (archive.IsStoring()) {
        // A record without a bitmap writes the empty context, which reads back as none.
        const KVBMContext empty;
        // The test looks at the pointer, not the use count, so an uncounted bitmap is written like
        // a counted one.
        if (!KVBMContext::WriteToArchive(bitmap_ ? bitmap_.get() : &empty, &archive)) {
            archive.SetFailed();
        }
        return;
    }
    std::unique_ptr<KVBMContext> loaded = KVBMContext::ReadFromArchive(&archive);
    // A context without pixels is what a record without a bitmap wrote, so it is turned back into
    // no bitmap and GetBitmap returns null again.
    if (loaded && loaded->GetPixels() != nullptr) {
        SetBitmap(std::shared_ptr<KVBMContext>(std::move(loaded)));
    } else {
        SetBitmap(nullptr);
    }
}

// Replaces the bitmap held before, giving up this record's use of it. A null argument clears the
// bitmap and still marks the record as counted.
void VF_RASTER::SetBitmap(std::shared_ptr<KVBMContext> bitmap) {
    bitmap_ = std::move(bitmap);
    counted_ = true;
}

// Built on an empty shared_ptr, the result points at the bitmap but owns nothing: GetBitmap
// returns it while BitmapUseCount gives 0. Copies of the record are just as ownerless, so the
// bitmap must outlive them too.
void VF_RASTER::SetUncountedBitmap(KVBMContext* bitmap) {
    // No deleter: the caller keeps the bitmap.
    bitmap_ = std::shared_ptr<KVBMContext>(std::shared_ptr<KVBMContext>(), bitmap);
    counted_ = false;
}

void VF_SPLINE::Serialize(CZRArch& archive) {
    // The array always has four points, so no count is stored, unlike in a polyline.
    for (CZRPoint& p : points) {
        SerializePoint(archive, p);
    }
}

// VF_ELLIPSE inherits this body, so both shapes share one layout and differ in the stored form by
// their kind alone.
void VF_RECT::Serialize(CZRArch& archive) {
    rect.Serialize(archive);
}

void VF_POLYLINE::Serialize(CZRArch& archive) {
    SerializePoints(archive, points);
}

void VF_PEN::Serialize(CZRArch& archive) {
    color.Serialize(archive);
    Field(archive, width);
    Field(archive, line_style);
}

void VF_BRUSH::Serialize(CZRArch& archive) {
    color1.Serialize(archive);
    color2.Serialize(archive);
    Field(archive, fill_style);
}

void VF_SHADOW::Serialize(CZRArch& archive) {
    // The brush fields go first, so a shadow's data starts with the layout of a VF_BRUSH, and a
    // field added there moves into shadows as well.
    VF_BRUSH::Serialize(archive);
    Field(archive, angle);
    Field(archive, distance);
}

void VF_FONT::Serialize(CZRArch& archive) {
    color.Serialize(archive);
    Field(archive, style);
    Field(archive, size);
    Field(archive, extra);
    Field(archive, flag);
    Field(archive, format_flags);
}

void VF_TEXTCOLORS::Serialize(CZRArch& archive) {
    color1.Serialize(archive);
    color2.Serialize(archive);
}

void VF_CLIP::Serialize(CZRArch& archive) {
    Field(archive, mode);
    SerializePoints(archive, points);
}

// --- the list -------------------------------------------------------------------------------

CZRDVectorFormat::CZRDVectorFormat(double factor_value, bool recording)
    : factor(factor_value), recording_(recording) {}

// The group is closed first because its VF_GEND belongs before the section's VF_SEND. It also
// matters in mode 1: a group too short to keep is removed before EndSection looks for a VF_GBEGIN.
CZRDVectorFormat::~CZRDVectorFormat() {
    if (recording_ && recording_state_) {
        if (recording_state_->group_open) {
            EndGroup(false, true, false);
        }
        if (recording_state_->section_open) {
            EndSection();
        }
    }
}

// Loading and copying both depend on this switch. A kind missing here makes a load fail and makes
// CopyFrom skip the record, so a new record class needs its case.
std::unique_ptr<VF_RECORD> CZRDVectorFormat::CreateRecord(int32_t kind) {
    switch (kind) {
        case kVFLine:
            return std::make_unique<VF_LINE>();
        case kVFArc:
            return std::make_unique<VF_ARC>();
        case kVFGBegin:
            return std::make_unique<VF_GBEGIN>();
        case kVFGStart:
            return std::make_unique<VF_GSTART>();
        case kVFGEnd:
            return std::make_unique<VF_GEND>();
        case kVFSBegin:
            return std::make_unique<VF_SBEGIN>();
        case kVFSEnd:
            return std::make_unique<VF_SEND>();
        case kVFText:
            return std::make_unique<VF_TEXT>();
        case kVFRaster:
            return std::make_unique<VF_RASTER>();
        case kVFSpline:
            return std::make_unique<VF_SPLINE>();
        case kVFEllipse:
            return std::make_unique<VF_ELLIPSE>();
        case kVFRect:
            return std::make_unique<VF_RECT>();
        case kVFPolyline:
            return std::make_unique<VF_POLYLINE>();
        case kVFPen:
            return std::make_unique<VF_PEN>();
        case kVFBrush:
            return std::make_unique<VF_BRUSH>();
        case kVFShadow:
            return std::make_unique<VF_SHADOW>();
        case kVFFont:
            return std::make_unique<VF_FONT>();
        case kVFTextColors:
            return std::make_unique<VF_TEXTCOLORS>();
        case kVFPathBegin:
            return std::make_unique<VF_PATH_BEGIN>();
        case kVFPathEnd:
            return std::make_unique<VF_PATH_END>();
        case kVFClip:
            return std::make_unique<VF_CLIP>();
        case kVFAssert:
            return std::make_unique<VF_ASSERT>();
        default:
            return nullptr;
    }
}

// Null is dropped, because the loops over the list use its entries without checking them.
void CZRDVectorFormat::Append(std::unique_ptr<VF_RECORD> record) {
    if (record) {
        records_.push_back(std::move(record));
    }
}

// The list keeps ownership. The pointer survives later appends, since growth moves the unique_ptrs
// and not the records, but it dangles once the record is removed.
VF_RECORD* CZRDVectorFormat::GetRecord(int32_t index) const {
    if (index < 0 || index >= GetRecordCount()) {
        return nullptr;
    }
    return records_[static_cast<size_t>(index)].get();
}

void CZRDVectorFormat::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        SerializePoint(archive, header_point1);
        SerializePoint(archive, header_point2);
        archive << header_rect.left << header_rect.top << header_rect.right << header_rect.bottom;
        archive << factor << static_cast<int32_t>(records_.size());
        for (const auto& record : records_) {
            // The kind has to precede the fields, as it tells the reader which class comes next. A
            // record without fields, such as VF_SEND, consists of these two bytes alone.
            archive << static_cast<int16_t>(record->GetKind());
            record->Serialize(archive);
        }
        return;
    }
    // Everything is read into locals first and moved into the members after the last failure
    // check, so a broken archive cannot leave a half-loaded picture.
    CZRPoint p1;
    CZRPoint p2;
    CZRRect rect;
    double loaded_factor = 0.0;
    int32_t count = 0;
    SerializePoint(archive, p1);
    SerializePoint(archive, p2);
    archive >> rect.left >> rect.top >> rect.right >> rect.bottom;
    archive >> loaded_factor >> count;
    // Every record takes at least its 2-byte kind.
    if (archive.IsFailed() || !archive.CheckCount(count, 2)) {
        archive.SetFailed();
        return;
    }
    std::vector<std::unique_ptr<VF_RECORD>> loaded;
    // The failure test stops the loop as soon as a record cannot be read, instead of creating the
    // remaining count of default records.
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int16_t kind = 0;
        archive >> kind;
        std::unique_ptr<VF_RECORD> record = CreateRecord(kind);
        if (!record) {
            archive.SetFailed();
            break;
        }
        record->Serialize(archive);
        loaded.push_back(std::move(record));
    }
    // Also catches a failure inside the final record, which was already pushed to the local list;
    // that list and its records are freed on return.
    if (archive.IsFailed()) {
        return;
    }
    header_point1 = p1;
    header_point2 = p2;
    header_rect = rect;
    factor = loaded_factor;
    // Loading appends: a list of 2 records that loads 3 ends with 5. Call RemoveAllRecords first
    // to replace the contents.
    for (auto& record : loaded) {
        records_.push_back(std::move(record));
    }
}

void CZRDVectorFormat::CopyFrom(const CZRDVectorFormat& other) {
    // Copying onto itself would append to the vector being iterated and invalidate the loop's
    // iterators.
    if (&other == this) {
        return;
    }
    header_point1 = other.header_point1;
    header_point2 = other.header_point2;
    header_rect = other.header_rect;
    factor = other.factor;
    for (const auto& source : other.records_) {
        std::unique_ptr<VF_RECORD> copy = CreateRecord(source->GetKind());
        if (copy) {
            // The copy has the same kind as its source, which the record's CopyFrom requires
            // before it takes any field. Raster copies share the bitmap rather than duplicating
            // it.
            copy->Assign(*source);
            records_.push_back(std::move(copy));
        }
    }
}

void CZRDVectorFormat::Scale(double sx, double sy) {
    if (sx == 1.0 && sy == 1.0) {
        return;
    }
    // The listed kinds are those whose class has a scaling body, so a new one needs both the
    // override and a case here. Fonts use the smaller factor: with 2 and 3 a size of 10 becomes
    // 20. The header fields and factor stay unchanged.
    for (const auto& record : records_) {
        switch (record->GetKind()) {
            case kVFLine:
            case kVFArc:
            case kVFGStart:
            case kVFText:
            case kVFRaster:
            case kVFSpline:
            case kVFEllipse:
            case kVFRect:
            case kVFPolyline:
            case kVFFont:
                record->Scale(sx, sy);
                break;
            default:
                break;
        }
    }
}

void CZRDVectorFormat::RemoveFrom(int32_t index) {
    if (index >= 0 && index < GetRecordCount()) {
        records_.erase(records_.begin() + index, records_.end());
    }
}

void CZRDVectorFormat::EndGroup(bool fill, bool stroke, bool end_section) {
    RecordingState* state = recording_state_.get();
    if (!state || !state->group_open) {
        // The misplaced call is recorded in the list itself. Asserts store no text, so after a
        // load only the record's kind remains.
        auto marker = std::make_unique<VF_ASSERT>();
        marker->text = kEndGeometryAssert;
        records_.push_back(std::move(marker));
        return;
    }
    state->group_open = false;
    const int32_t begin = state->group_begin;
    // The list may have been cut since BeginGroup; an index past the end gives null here, and the
    // group is merely marked closed.
    auto* group = dynamic_cast<VF_GBEGIN*>(GetRecord(begin));
    if (!group) {
        return;
    }
    // Counts the records after the VF_GBEGIN. With the group at index 3 and 5 records, 5 - 3 - 1 =
    // 1, at most a start point, so both go; with 6 records the result is 2 and the group stays.
    const int32_t following = GetRecordCount() - begin - 1;
    if (following <= 1) {
        RemoveFrom(begin);
        return;
    }
    records_.push_back(std::make_unique<VF_GEND>());
    // The flags are known only at the end, so they are written back into the opening record, which
    // playback meets before the geometry.
    group->fill = fill;
    group->stroke = stroke;
    if (end_section) {
        EndSection();
    }
}

void CZRDVectorFormat::EndSection() {
    RecordingState* state = recording_state_.get();
    if (!state || !state->section_open) {
        return;
    }
    state->section_open = false;
    const int32_t first = state->section_first;
    bool keep = state->section_mode != 0;
    if (state->section_mode == 1) {
        keep = false;
        // The search skips the section's own first record. With first at 4 and only a pen at 5,
        // nothing is found and RemoveFrom(4) leaves the four earlier records.
        for (int32_t i = first + 1; i < GetRecordCount(); ++i) {
            if (records_[static_cast<size_t>(i)]->GetKind() == kVFGBegin) {
                keep = true;
                break;
            }
        }
    }
    if (keep) {
        records_.push_back(std::make_unique<VF_SEND>());
    } else {
        RemoveFrom(first);
    }
}

// The count is taken before the push, so it is the index of the new VF_SBEGIN. The state tracks
// one section at a time; beginning another overwrites the index and mode of the one before.
void CZRDVectorFormat::BeginSection(int32_t mode) {
    if (!recording_state_) {
        recording_state_ = std::make_unique<RecordingState>();
    }
    recording_state_->section_open = true;
    recording_state_->section_first = GetRecordCount();
    recording_state_->section_mode = mode;
    records_.push_back(std::make_unique<VF_SBEGIN>());
}

void CZRDVectorFormat::BeginGroup() {
    if (!recording_state_) {
        recording_state_ = std::make_unique<RecordingState>();
    }
    // Fill and stroke of the new VF_GBEGIN stay false until EndGroup sets them. As with sections,
    // one open group is tracked, and its index is taken before the push.
    recording_state_->group_open = true;
    recording_state_->group_begin = GetRecordCount();
    records_.push_back(std::make_unique<VF_GBEGIN>());
}
