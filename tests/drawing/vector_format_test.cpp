// Vector picture records: stored sizes and bytes, a round trip of every kind, damaged input,
// scaling, copies, shared bitmaps and the closing rules of a recording.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw_kernel_fixture.h"
#include "drawing/vector_format.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "vector_pictures.h"

namespace hmp::drawing::test {
namespace {

// Stores the picture through an archive opened for writing and returns the bytes. Tell() is the
// position after the last write, so the result ends with the stored data whatever the size of the
// buffer behind it. A failed archive is reported but the bytes still come back, so the caller's
// own checks run as well.
Bytes SavePicture(CZRDVectorFormat& picture) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    picture.Serialize(archive);
    EXPECT_FALSE(archive.IsFailed());
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Returns whether the archive stayed good through the read. The bytes come by value, so the
// archive gets a private, writable buffer that lives until the read is over, and the caller's copy
// is not touched.
bool LoadPicture(CZRDVectorFormat& picture, Bytes bytes) {
    // data() of an empty vector may or may not be null, so empty input is passed as a plain null
    // with size 0.
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    picture.Serialize(archive);
    return !archive.IsFailed();
}

// Reduces a picture to its record kinds in list order, so that a whole list can be compared with
// one EXPECT_EQ.
std::vector<int32_t> Kinds(const CZRDVectorFormat& picture) {
    std::vector<int32_t> kinds;
    for (const auto& record : picture.GetRecords()) {
        kinds.push_back(record->GetKind());
    }
    return kinds;
}

TEST(VectorFormatBytes, AnEmptyPictureStoresItsHeaderFactorAndCount) {
    CZRDVectorFormat picture(1.0, false);
    // Eight header doubles (two points and a rectangle) and the factor take 9 * 8 = 72 bytes, and
    // the int32 record count takes 4 more.
    EXPECT_EQ(SavePicture(picture).size(), 76u);
}

struct RecordSize {
    // Becomes the end of the test's name, where gtest accepts letters, digits and underscores
    // only, and it must be unique within the suite.
    const char* name;
    // A function and not a finished record: gtest copies the parameters, and a unique_ptr cannot
    // be copied. Lambdas without captures convert to this pointer type.
    std::unique_ptr<VF_RECORD> (*make)();
    size_t bytes;  // the kind's two bytes included
};

class VectorFormatRecordSize : public ::testing::TestWithParam<RecordSize> {};

TEST_P(VectorFormatRecordSize, EachRecordAddsItsKindAndItsOwnFields) {
    CZRDVectorFormat picture(1.0, false);
    picture.Append(GetParam().make());
    // The 76 bytes of an empty picture are the base, so what remains is the cost of this one
    // record.
    EXPECT_EQ(SavePicture(picture).size(), 76u + GetParam().bytes);
}

// Each size is written as the kind's 2 bytes plus the fields. A line stores one point, 2 * 8 = 16;
// a text stores its rectangle and one flag, 32 + 1 = 33, and nothing for its string. A field added
// to a record's stored form has to be added here too, and it makes older stored pictures
// unreadable.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VectorFormatRecordSize,
    ::testing::Values(
        RecordSize{"line", [] { return CZRDVectorFormat::CreateRecord(kVFLine); }, 2 + 16},
        RecordSize{"gstart", [] { return CZRDVectorFormat::CreateRecord(kVFGStart); }, 2 + 16},
        RecordSize{"gbegin", [] { return CZRDVectorFormat::CreateRecord(kVFGBegin); }, 2 + 2},
        RecordSize{"send", [] { return CZRDVectorFormat::CreateRecord(kVFSEnd); }, 2 + 0},
        RecordSize{"text", [] { return CZRDVectorFormat::CreateRecord(kVFText); }, 2 + 33},
        RecordSize{"polyline3",
                   [] {
                       // CreateRecord would give a polyline without chosen points, so this one is
                       // built by hand: a count of 4 bytes and three points of 16 bytes each, 4 +
                       // 48.
                       auto line = std::make_unique<VF_POLYLINE>();
                       line->points = {{1, 2}, {3, 4}, {5, 6}};
                       // The explicit conversion makes the lambda return the base pointer that the
                       // function pointer type asks for.
                       return std::unique_ptr<VF_RECORD>(std::move(line));
                   },
                   2 + 4 + 48},
        RecordSize{"assert", [] { return CZRDVectorFormat::CreateRecord(kVFAssert); }, 2 + 0},
        // Colours of kind 1 take 8 bytes.
        RecordSize{"pen", [] { return CZRDVectorFormat::CreateRecord(kVFPen); }, 2 + 8 + 8 + 4},
        RecordSize{"shadow", [] { return CZRDVectorFormat::CreateRecord(kVFShadow); },
                   2 + 8 + 8 + 4 + 16},
        RecordSize{"font", [] { return CZRDVectorFormat::CreateRecord(kVFFont); },
                   2 + 8 + 4 + 8 + 8 + 1 + 4},
        // No bitmap: the empty context, three int32 zeros.
        RecordSize{"raster", [] { return CZRDVectorFormat::CreateRecord(kVFRaster); },
                   2 + 64 + 16 + 2 + 4 + 12}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the exact bytes and not just the sizes, so a change of field order or byte order fails here
// even if saving and loading still agree with each other.
TEST(VectorFormatBytes, TheStoredFormIsHeaderFactorCountThenKindAndFieldsPerRecord) {
    // The first constructor argument is the factor; it comes back below as the ninth double.
    CZRDVectorFormat picture(1.5, false);
    picture.header_point1 = CZRPoint(1, 2);
    picture.header_point2 = CZRPoint(3, 4);
    picture.header_rect = CZRRect(5, 6, 7, 8);
    auto group = std::make_unique<VF_GBEGIN>();
    group->fill = true;
    picture.Append(std::move(group));
    auto line = std::make_unique<VF_LINE>();
    line->point = CZRPoint(-2.5, 9);
    picture.Append(std::move(line));

    ByteWriter expected;
    // The values 1 to 8 follow the order first point, second point, rectangle, then the factor 1.5
    // and the count of 2 records.
    expected.F64(1).F64(2).F64(3).F64(4).F64(5).F64(6).F64(7).F64(8).F64(1.5).I32(2);
    expected.bytes.insert(expected.bytes.end(), {2, 0, 1, 0});  // VF_GBEGIN, fill, no stroke
    expected.bytes.insert(expected.bytes.end(), {0, 0});        // VF_LINE
    expected.F64(-2.5).F64(9);
    EXPECT_EQ(SavePicture(picture), expected.bytes);
}

TEST(VectorFormatBytes, APictureOfEveryKindSavesLoadsAndSavesTheSameBytes) {
    CZRDVectorFormat picture(1.0, false);
    FillEveryKind(picture);
    // With kinds 0 to 21 this is 22 + 1 = 23. The extra record is the raster without a bitmap, and
    // the lookups by index below rest on this count.
    ASSERT_EQ(picture.GetRecordCount(), kVFKindCount + 1);
    const Bytes first = SavePicture(picture);

    CZRDVectorFormat loaded(1.0, false);
    ASSERT_TRUE(LoadPicture(loaded, first));
    // Equal kinds and an equal second save together cover the stored fields that the checks
    // further down do not name.
    EXPECT_EQ(Kinds(loaded), Kinds(picture));
    EXPECT_EQ(SavePicture(loaded), first);

    // Unstored fields come back empty; the stored ones stay.
    auto* text = dynamic_cast<VF_TEXT*>(loaded.GetRecord(kVFText));
    ASSERT_NE(text, nullptr);
    // The source held "Shadowed words"; the empty string shows that the text itself is not part of
    // the stored form.
    EXPECT_EQ(text->text, u"");
    EXPECT_EQ(text->rect.left, 10);
    EXPECT_EQ(text->rect.bottom, 40);
    EXPECT_FALSE(text->limit_height);
    auto* font = dynamic_cast<VF_FONT*>(loaded.GetRecord(kVFFont));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face, u"");
    EXPECT_EQ(font->size, 12.0);
    EXPECT_EQ(font->format_flags, 0x1000);
    auto* raster = dynamic_cast<VF_RASTER*>(loaded.GetRecord(kVFRaster));
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(raster->GetBitmap(), nullptr);
    EXPECT_EQ(raster->GetBitmap()->GetWidth(), 2);
    // Index 3 is the last of the 2 x 2 pixels, so the bitmap's content came through and not only
    // its size.
    EXPECT_EQ(raster->GetBitmap()->GetPixels()[3], 0xFF0000FFu);
    EXPECT_TRUE(raster->IsBitmapCounted());
    // The source had an angle of 0.5, which is not stored, so the loaded record keeps its starting
    // value.
    EXPECT_EQ(raster->angle, 0.0);
    // The raster without a bitmap (the last record) reads back as one without a bitmap.
    auto* bare = dynamic_cast<VF_RASTER*>(loaded.GetRecord(kVFKindCount));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetBitmap(), nullptr);
}

// Damaged pictures: the load fails and the picture keeps what it had.
struct Damage {
    const char* name;
    // Gets the bytes of a good picture to spoil; cases that build their input from nothing ignore
    // the argument.
    Bytes (*make)(const Bytes& good);
};

class VectorFormatDamage : public ::testing::TestWithParam<Damage> {};

// Builds a picture with an all-zero header and factor, then the given count and raw record bytes.
// The count is not checked against the tail, which lets a case make the two disagree.
Bytes WithRecords(std::initializer_list<uint8_t> tail, int32_t count) {
    ByteWriter w;
    // Eight header doubles and the factor, the same 72 bytes that a real picture starts with.
    for (int i = 0; i < 9; ++i) {
        w.F64(0);
    }
    w.I32(count);
    w.bytes.insert(w.bytes.end(), tail);
    return w.bytes;
}

TEST_P(VectorFormatDamage, TheLoadFailsAndThePictureStaysAsItWas) {
    CZRDVectorFormat source(1.0, false);
    FillEveryKind(source);
    const Bytes good = SavePicture(source);

    // The factor 2.0 and the single VF_SBEGIN differ from the good picture, so a load that
    // overwrote part of the target before failing would show in the comparison of the saved bytes.
    CZRDVectorFormat picture(2.0, false);
    picture.Append(std::make_unique<VF_SBEGIN>());
    const Bytes before = SavePicture(picture);
    EXPECT_FALSE(LoadPicture(picture, GetParam().make(good)));
    EXPECT_EQ(SavePicture(picture), before);
}

// The cases go from truncation to bad counts, bad kinds and bad content. Cutting at byte 40 ends
// inside the 76-byte start of the picture, and dropping the last byte cuts the empty context of
// the final raster.
INSTANTIATE_TEST_SUITE_P(
    Inputs, VectorFormatDamage,
    ::testing::Values(Damage{"empty", [](const Bytes&) { return Bytes(); }},
                      Damage{
                          "header_cut",
                          [](const Bytes& good) { return Bytes(good.begin(), good.begin() + 40); }},
                      Damage{"last_record_cut",
                             [](const Bytes& good) { return Bytes(good.begin(), good.end() - 1); }},
                      Damage{"count_beyond_the_data",
                             [](const Bytes&) {
                                 // One VF_SBEGIN (kind 5) is present while the count claims
                                 // 2147483647 records.
                                 return WithRecords({5, 0}, 0x7FFFFFFF);
                             }},
                      Damage{"negative_count", [](const Bytes&) { return WithRecords({}, -1); }},
                      Damage{"kind_22",
                             [](const Bytes&) {
                                 // Kind 22 is the first number past the valid 0 to 21. It stands
                                 // between two valid records, so the one already read before it
                                 // must not reach the picture.
                                 return WithRecords({5, 0, 22, 0, 6, 0}, 3);
                             }},
                      Damage{"kind_minus_1",
                             [](const Bytes&) {
                                 // The two bytes read as a signed 16-bit kind give -1, which tests
                                 // the lower bound.
                                 return WithRecords({0xFF, 0xFF}, 1);
                             }},
                      Damage{"polyline_count_beyond_the_data",
                             [](const Bytes&) {
                                 // Kind 12 is a polyline, and its little-endian count is
                                 // 0x0FFFFFFF. At 16 bytes a point that claims almost 4 GiB, while
                                 // no point follows.
                                 return WithRecords({12, 0, 0xFF, 0xFF, 0xFF, 0x0F}, 1);
                             }},
                      Damage{"clip_negative_count",
                             [](const Bytes&) {
                                 // Kind 20 is a clip: four zero bytes for the mode, then a point
                                 // count of -1.
                                 return WithRecords({20, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 1);
                             }},
                      Damage{"raster_png_damaged",
                             [](const Bytes& good) {
                                 // The raster's PNG bytes lie after its fixed fields; spoil its
                                 // signature.
                                 Bytes bad = good;
                                 const uint8_t signature[] = {0x89, 'P', 'N', 'G'};
                                 // The search finds the only stored bitmap, as the second raster
                                 // has none. If no signature were found, the bytes would stay
                                 // good, the load would succeed and the test would fail, so the
                                 // case cannot pass by accident.
                                 auto at = std::search(bad.begin(), bad.end(),
                                                       std::begin(signature), std::end(signature));
                                 if (at != bad.end()) {
                                     *(at + 1) = 'X';
                                 }
                                 return bad;
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorFormatScale, CoordinatesScaleFontSizesTakeTheSmallerFactorAndTheRestStays) {
    CZRDVectorFormat picture(1.0, false);
    FillEveryKind(picture);
    // Two different factors, so that a swap of x and y shows: the line's point (1, 2) has to
    // become (2, 6) and not (3, 4).
    picture.Scale(2, 3);

    // Record i of the filled picture is of kind i, so a kind serves as an index. The casts below
    // are used without a null check and depend on that order.
    auto at = [&](int32_t kind) { return picture.GetRecord(kind); };
    EXPECT_EQ(XY(dynamic_cast<VF_LINE*>(at(kVFLine))->point), XY(2, 6));
    EXPECT_EQ(XY(dynamic_cast<VF_GSTART*>(at(kVFGStart))->point), XY(4, 9));
    auto* arc = dynamic_cast<VF_ARC*>(at(kVFArc));
    EXPECT_EQ(arc->rect.ToRect().right, 60);
    EXPECT_EQ(arc->rect.ToRect().bottom, 120);
    EXPECT_EQ(arc->start, 0.5);  // angles stay
    EXPECT_EQ(arc->sweep, 1.0);
    auto* text = dynamic_cast<VF_TEXT*>(at(kVFText));
    EXPECT_EQ(text->rect.left, 20);
    EXPECT_EQ(text->rect.top, 60);
    auto* raster = dynamic_cast<VF_RASTER*>(at(kVFRaster));
    EXPECT_EQ(raster->clip.right, 8);
    EXPECT_EQ(raster->dest.bottom, 60);
    // The image size is scaled along with the rectangles: 2 * 2 = 4 wide and 2 * 3 = 6 high.
    EXPECT_EQ(raster->image_width, 4);
    EXPECT_EQ(raster->image_height, 6);
    auto* spline = dynamic_cast<VF_SPLINE*>(at(kVFSpline));
    EXPECT_EQ(XY(spline->points[3]), XY(8, 12));
    auto* ellipse = dynamic_cast<VF_ELLIPSE*>(at(kVFEllipse));
    EXPECT_EQ(ellipse->rect.right, 14);
    EXPECT_EQ(ellipse->rect.bottom, 24);
    auto* rect = dynamic_cast<VF_RECT*>(at(kVFRect));
    EXPECT_EQ(rect->rect.left, 2);
    EXPECT_EQ(rect->rect.top, 6);
    auto* poly = dynamic_cast<VF_POLYLINE*>(at(kVFPolyline));
    EXPECT_EQ(XY(poly->points[1]), XY(6, 12));
    // A font has one size for both directions and takes the smaller factor: 12 * 2 = 24, not 12 *
    // 3 = 36.
    EXPECT_EQ(dynamic_cast<VF_FONT*>(at(kVFFont))->size, 24);
    // Pen widths, shadow distances and clip points are not coordinates.
    EXPECT_EQ(dynamic_cast<VF_PEN*>(at(kVFPen))->width, 3.5);
    EXPECT_EQ(dynamic_cast<VF_SHADOW*>(at(kVFShadow))->distance, 10);
    EXPECT_EQ(XY(dynamic_cast<VF_CLIP*>(at(kVFClip))->points[0]), XY(1, 1));
}

TEST(VectorFormatScale, ScalingByOneChangesNothingAndTheFontTakesTheSmallerFactor) {
    CZRDVectorFormat picture(1.0, false);
    FillEveryKind(picture);
    const Bytes before = SavePicture(picture);
    picture.Scale(1, 1);
    EXPECT_EQ(SavePicture(picture), before);
    // Here the smaller factor is the vertical one, 12 * 0.5 = 6. In the test above it was the
    // horizontal one, so the two together rule out a fixed choice of axis.
    picture.Scale(4, 0.5);
    EXPECT_EQ(dynamic_cast<VF_FONT*>(picture.GetRecord(kVFFont))->size, 6);
}

TEST(VectorFormatCopy, CopiesKeepEveryFieldOfEllipsesAndShadows) {
    CZRDVectorFormat picture(1.0, false);
    FillEveryKind(picture);
    picture.factor = 2.5;
    picture.header_rect = CZRRect(1, 2, 3, 4);
    CZRDVectorFormat copy(1.0, false);
    // A record already in the target moves each copy one place back, which is why the lookups
    // below use the kind plus 1.
    copy.Append(std::make_unique<VF_SBEGIN>());
    copy.CopyFrom(picture);

    // The copies go behind what the list held.
    ASSERT_EQ(copy.GetRecordCount(), picture.GetRecordCount() + 1);
    EXPECT_EQ(copy.GetRecord(0)->GetKind(), kVFSBegin);
    EXPECT_EQ(copy.factor, 2.5);
    EXPECT_EQ(copy.header_rect.bottom, 4);
    // Ellipse and shadow are derived from the rectangle and brush records, so their copies are
    // checked field by field: a copy that stopped at the base class would lose the shadow's angle
    // and distance.
    auto* ellipse = dynamic_cast<VF_ELLIPSE*>(copy.GetRecord(kVFEllipse + 1));
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->rect.left, 3);
    EXPECT_EQ(ellipse->rect.top, 4);
    EXPECT_EQ(ellipse->rect.right, 7);
    EXPECT_EQ(ellipse->rect.bottom, 8);
    auto* shadow = dynamic_cast<VF_SHADOW*>(copy.GetRecord(kVFShadow + 1));
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->color1.IsEqual(KV_COLOR(0xFF112233)));
    EXPECT_TRUE(shadow->color2.IsEqual(KV_COLOR(0xFF445566)));
    EXPECT_EQ(shadow->fill_style, 7);
    EXPECT_EQ(shadow->angle, 0.25);
    EXPECT_EQ(shadow->distance, 10);
    // The unstored fields are copied as well.
    EXPECT_EQ(dynamic_cast<VF_TEXT*>(copy.GetRecord(kVFText + 1))->text, u"Shadowed words");
    EXPECT_EQ(dynamic_cast<VF_FONT*>(copy.GetRecord(kVFFont + 1))->face, u"Serif");
    EXPECT_EQ(dynamic_cast<VF_RASTER*>(copy.GetRecord(kVFRaster + 1))->angle, 0.5);
}

TEST(VectorFormatCopy, ARecordOfAnotherKindChangesNothing) {
    VF_RECT rect;
    rect.rect = {1, 2, 3, 4};
    VF_ELLIPSE ellipse;
    ellipse.rect = {9, 9, 9, 9};
    // An ellipse is a VF_RECT by class, yet Assign must refuse it, because it goes by the exact
    // kind and not by the class chain.
    rect.Assign(ellipse);
    EXPECT_EQ(rect.rect.left, 1);
    VF_BRUSH brush;
    VF_SHADOW shadow;
    shadow.fill_style = 30;
    brush.Assign(shadow);
    // 1 is the brush's starting fill style; the shadow's 30 must not have reached it.
    EXPECT_EQ(brush.fill_style, 1);
    // The records' class chain.
    EXPECT_TRUE(ellipse.IsKindOf(ZR_CLASS_ID(VF_RECT)));
    EXPECT_TRUE(shadow.IsKindOf(ZR_CLASS_ID(VF_BRUSH)));
    EXPECT_FALSE(rect.IsKindOf(ZR_CLASS_ID(VF_ELLIPSE)));
    EXPECT_TRUE(rect.IsKindOf(ZR_CLASS_ID(VF_RECORD)));
}

TEST(VectorFormatBitmap, ABitmapSharedByTwoRecordsLivesUntilTheSecondGoes) {
    std::weak_ptr<KVBMContext> watch;
    auto first = std::make_unique<VF_RASTER>();
    {
        // The local pointer ends with this block, so afterwards the first record alone keeps the
        // bitmap alive. The weak pointer watches it without adding to the count.
        auto bitmap = std::make_shared<KVBMContext>();
        bitmap->Create(3, 2);
        watch = bitmap;
        first->SetBitmap(bitmap);
    }
    std::unique_ptr<VF_RECORD> second = CZRDVectorFormat::CreateRecord(kVFRaster);
    second->Assign(*first);
    auto* shared = dynamic_cast<VF_RASTER*>(second.get());
    EXPECT_EQ(shared->GetBitmap(), first->GetBitmap());
    EXPECT_TRUE(shared->IsBitmapCounted());
    // One use for each record; the copy shares the bitmap and does not duplicate the pixels.
    EXPECT_EQ(shared->BitmapUseCount(), 2);

    first.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(shared->GetBitmap()->GetWidth(), 3);  // read after the first went
    second.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(VectorFormatBitmap, AnUncountedBitmapStaysItsOwnersAndCopiesShareItUncounted) {
    // Lives on the stack and is declared before the records, so it outlasts them. A record that
    // released an uncounted bitmap would free memory that was never allocated for it.
    KVBMContext owned;
    owned.Create(1, 1);
    VF_RASTER raster;
    raster.SetUncountedBitmap(&owned);
    VF_RASTER copy;
    copy.Assign(raster);
    EXPECT_EQ(copy.GetBitmap(), &owned);
    EXPECT_FALSE(copy.IsBitmapCounted());
}

// The closing rules: records after the open group's VF_GBEGIN, then what the list holds.
struct GroupCase {
    const char* name;
    // Records appended after VF_GBEGIN: the first is a VF_GSTART, the others are lines.
    int32_t after_begin;
    bool end_section;
    std::vector<int32_t> kinds;  // after EndGroup(true, false, end_section)
};

class VectorFormatEndGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(VectorFormatEndGroup, TheGroupIsDroppedOrClosed) {
    const GroupCase& c = GetParam();
    CZRDVectorFormat picture(1.0, true);
    // Recording calls need a picture built with true as its second argument. BeginSection and
    // BeginGroup put a VF_SBEGIN at index 0 and a VF_GBEGIN at index 1.
    picture.BeginSection(2);
    picture.BeginGroup();
    for (int32_t i = 0; i < c.after_begin; ++i) {
        picture.Append(CZRDVectorFormat::CreateRecord(i == 0 ? kVFGStart : kVFLine));
    }
    picture.EndGroup(true, false, c.end_section);
    EXPECT_EQ(Kinds(picture), c.kinds);
    EXPECT_FALSE(picture.GetRecordingState()->group_open);
    // Index 1 holds the VF_GBEGIN only if the group was kept; for a dropped group the check is
    // skipped. The flags given to EndGroup are written back into that earlier record.
    if (auto* group = dynamic_cast<VF_GBEGIN*>(picture.GetRecord(1))) {
        EXPECT_TRUE(group->fill);
        EXPECT_FALSE(group->stroke);
    }
}

// A group needs at least two records after its VF_GBEGIN, a start and something drawn; with fewer
// it goes together with its begin. The last case shows that a dropped group does not end the
// section either, although that was asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, VectorFormatEndGroup,
    ::testing::Values(
        GroupCase{"nothing_after_it", 0, false, {kVFSBegin}},
        GroupCase{"one_record_after_it", 1, false, {kVFSBegin}},
        GroupCase{"two_records", 2, false, {kVFSBegin, kVFGBegin, kVFGStart, kVFLine, kVFGEnd}},
        GroupCase{"two_records_ending_the_section",
                  2,
                  true,
                  {kVFSBegin, kVFGBegin, kVFGStart, kVFLine, kVFGEnd, kVFSEnd}},
        GroupCase{"one_record_ending_the_section", 1, true, {kVFSBegin}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorFormatEndGroupWithoutGroup, AppendsTheEndGeometryAssertion) {
    CZRDVectorFormat picture(1.0, true);
    // With no open group the call leaves a marker record only; the request to end the section adds
    // no VF_SEND.
    picture.EndGroup(true, true, true);
    ASSERT_EQ(Kinds(picture), std::vector<int32_t>{kVFAssert});
    EXPECT_EQ(dynamic_cast<VF_ASSERT*>(picture.GetRecord(0))->text, "EndGeometry");
    // The assertion is not stored: 2 bytes for its kind.
    EXPECT_EQ(SavePicture(picture).size(), 78u);
}

struct SectionCase {
    const char* name;
    int32_t mode;
    // Adds a group with a start and a line, just enough for EndGroup to keep it.
    bool with_group;
    std::vector<int32_t> kinds;  // after EndSection
};

class VectorFormatEndSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(VectorFormatEndSection, TheSectionIsDroppedOrEnded) {
    const SectionCase& c = GetParam();
    CZRDVectorFormat picture(1.0, true);
    picture.Append(std::make_unique<VF_SEND>());  // an earlier section's end stays
    picture.BeginSection(c.mode);
    picture.Append(std::make_unique<VF_PEN>());
    if (c.with_group) {
        picture.BeginGroup();
        picture.Append(std::make_unique<VF_GSTART>());
        picture.Append(std::make_unique<VF_LINE>());
        // The last argument is false, so the section stays open and EndSection below has to decide
        // about it.
        picture.EndGroup(false, true, false);
    }
    picture.EndSection();
    EXPECT_EQ(Kinds(picture), c.kinds);
    EXPECT_FALSE(picture.GetRecordingState()->section_open);
    // A second end finds no open section.
    picture.EndSection();
    EXPECT_EQ(Kinds(picture), c.kinds);
}

// Mode 0 drops the section even with a finished group in it, mode 1 keeps it only if it has a
// group, and mode 2 keeps it without one. Dropping removes everything from the section's VF_SBEGIN
// on, the pen included, but not the VF_SEND before it.
INSTANTIATE_TEST_SUITE_P(
    Modes, VectorFormatEndSection,
    ::testing::Values(
        SectionCase{"mode0_with_group", 0, true, {kVFSEnd}},
        SectionCase{"mode1_without_group", 1, false, {kVFSEnd}},
        SectionCase{"mode1_with_group",
                    1,
                    true,
                    {kVFSEnd, kVFSBegin, kVFPen, kVFGBegin, kVFGStart, kVFLine, kVFGEnd, kVFSEnd}},
        SectionCase{"mode2_without_group", 2, false, {kVFSEnd, kVFSBegin, kVFPen, kVFSEnd}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hmp::drawing::test
