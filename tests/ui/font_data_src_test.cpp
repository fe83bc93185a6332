/*
 * Checks when a font source builds its fonts, keeps them, replaces them and shares them with
 * copies. A source holds two sets of four fonts, each built by its own call from the common face
 * name and a point size, and a selector decides which set the argumentless getters answer from.
 * The helpers collect a set as raw pointers, so equal vectors mean the very same font objects, not
 * merely similar ones. A size of -1 marks a set as unbuilt or stale, which is how a change of face
 * shows until that set is built again.
 */
#include "ui/graphics/font_data_src.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using hmp::ui::kFontBold;
using hmp::ui::kFontItalic;
using hmp::ui::kUnitPoint;

// Gives the fonts in the same order as SelectedSet, large, regular, bold, bold italic, so that the
// two vectors can be compared directly.
std::vector<CKVFont*> Set(const CZRFontDataSrc& source, bool second) {
    return {source.GetLargeFont(second), source.GetRegularFont(second), source.GetBoldFont(second),
            source.GetBoldItalicFont(second)};
}

std::vector<CKVFont*> SelectedSet(const CZRFontDataSrc& source) {
    return {source.GetLargeFontSelected(), source.GetRegularFontSelected(),
            source.GetBoldFontSelected(), source.GetBoldItalicFontSelected()};
}

}  // namespace

TEST(FontDataSource, UnbuiltSourceAnswersMinusOneAndNoFonts) {
    CZRFontDataSrc source;
    EXPECT_EQ(source.GetSize(false), -1);
    EXPECT_EQ(source.GetSize(true), -1);
    EXPECT_EQ(source.GetSizeSelected(), -1);
    EXPECT_EQ(Set(source, false), std::vector<CKVFont*>(4, nullptr));
    EXPECT_EQ(Set(source, true), std::vector<CKVFont*>(4, nullptr));
    EXPECT_EQ(SelectedSet(source), std::vector<CKVFont*>(4, nullptr));
    EXPECT_EQ(source.GetFaceName(), u"");
}

TEST(FontDataSource, SetHoldsLargeRegularBoldAndBoldItalic) {
    CZRFontDataSrc source;
    source.SetFaceName(u"Arial");
    source.BuildFontsForSize(10);
    EXPECT_EQ(source.GetSize(false), 10);
    EXPECT_EQ(source.GetSize(true), -1);
    const struct {
        // The large font is 1.2 times the size asked for, 10 * 1.2 = 12, while the other three
        // keep the size itself.
        CKVFont* font;
        double size;
        int32_t style;
    } expected[] = {
        {source.GetLargeFont(false), 12.0, 0},
        {source.GetRegularFont(false), 10.0, 0},
        {source.GetBoldFont(false), 10.0, kFontBold},
        {source.GetBoldItalicFont(false), 10.0, kFontBold | kFontItalic},
    };
    for (const auto& e : expected) {
        ASSERT_NE(e.font, nullptr);
        EXPECT_TRUE(e.font->IsCreated());
        EXPECT_EQ(e.font->Family(), u"Arial");
        EXPECT_DOUBLE_EQ(e.font->Size(), e.size);
        EXPECT_EQ(e.font->Style(), e.style);
        EXPECT_EQ(e.font->Unit(), kUnitPoint);
    }
    // Building the first set must not create anything in the second.
    EXPECT_EQ(Set(source, true), std::vector<CKVFont*>(4, nullptr));
}

TEST(FontDataSource, SelectorChoosesTheSetOfTheArgumentlessGetters) {
    CZRFontDataSrc source;
    source.SetFaceName(u"Arial");
    source.BuildFontsForSize(8);
    source.BuildSecondFontsForSize(14);
    // No selector has been set yet, so this also fixes the default: the first set.
    EXPECT_EQ(SelectedSet(source), Set(source, false));
    EXPECT_EQ(source.GetSizeSelected(), 8);
    source.SetSelector(true);
    EXPECT_EQ(SelectedSet(source), Set(source, true));
    EXPECT_EQ(source.GetSizeSelected(), 14);
    EXPECT_DOUBLE_EQ(source.GetLargeFontSelected()->Size(), 14 * 1.2);
}

TEST(FontDataSource, BuildsOnlyWhenSizeOrFaceChanged) {
    CZRFontDataSrc source;
    source.SetFaceName(u"Arial");
    source.BuildFontsForSize(8);
    source.BuildSecondFontsForSize(8);
    const std::vector<CKVFont*> first = Set(source, false);
    const std::vector<CKVFont*> second = Set(source, true);
    // Face and size are equal in both sets, and still each set has font objects of its own.
    EXPECT_NE(first, second);

    // Same size, same face: the fonts are made once.
    source.BuildFontsForSize(8);
    source.BuildSecondFontsForSize(8);
    EXPECT_EQ(Set(source, false), first);
    EXPECT_EQ(Set(source, true), second);

    // The same face again changes nothing.
    source.SetFaceName(u"Arial");
    EXPECT_EQ(source.GetSize(false), 8);
    source.BuildFontsForSize(8);
    EXPECT_EQ(Set(source, false), first);

    // A new face (exact comparison) makes both sets stale; the old fonts stay until the next
    // build, which remakes them even for the same size.
    source.SetFaceName(u"arial");
    EXPECT_EQ(source.GetSize(false), -1);
    EXPECT_EQ(source.GetSize(true), -1);
    EXPECT_EQ(Set(source, false), first);
    source.BuildFontsForSize(8);
    EXPECT_EQ(source.GetSize(false), 8);
    EXPECT_EQ(source.GetRegularFont(false)->Family(), u"arial");
    // The first set has just been rebuilt, but the second keeps its old fonts until its own build
    // call, so staleness is tracked for each set separately.
    EXPECT_EQ(Set(source, true), second);
    source.BuildSecondFontsForSize(8);
    EXPECT_EQ(source.GetBoldFont(true)->Family(), u"arial");

    // A new size rebuilds that set only.
    source.BuildSecondFontsForSize(11);
    EXPECT_DOUBLE_EQ(source.GetRegularFont(true)->Size(), 11);
    EXPECT_DOUBLE_EQ(source.GetRegularFont(false)->Size(), 8);
}

TEST(FontDataSource, SizeThatIsNotPositiveLeavesTheSetUnbuilt) {
    for (const int32_t size : {0, -1, -8}) {
        CZRFontDataSrc source;
        source.SetFaceName(u"Arial");
        // A good build comes first, so the next call has something to remove: a size of 0 or less
        // must drop the existing fonts, not just decline to make new ones.
        source.BuildFontsForSize(9);
        source.BuildFontsForSize(size);
        EXPECT_EQ(source.GetSize(false), -1) << size;
        EXPECT_EQ(Set(source, false), std::vector<CKVFont*>(4, nullptr)) << size;
    }
}

TEST(FontDataSource, IsSameComparesFaceAndFirstSize) {
    CZRFontDataSrc a;
    a.SetFaceName(u"Arial");
    a.BuildFontsForSize(8);
    a.BuildSecondFontsForSize(8);
    CZRFontDataSrc b;
    b.SetFaceName(u"Arial");
    b.BuildFontsForSize(8);
    b.BuildSecondFontsForSize(12);
    // The second sizes differ, 8 against 12, and the sources still count as the same, since the
    // comparison leaves the second set out.
    EXPECT_TRUE(a.IsSame(b));
    b.BuildFontsForSize(9);
    EXPECT_FALSE(a.IsSame(b));
    // Returns to size 8 so that the face is the one difference left for the last check.
    b.BuildFontsForSize(8);
    b.SetFaceName(u"Tahoma");
    b.BuildFontsForSize(8);
    EXPECT_FALSE(a.IsSame(b));
}

// Undo records copy sources member-wise. Under AddressSanitizer a font deleted twice, or used
// after a copy deleted it, fails the test.
TEST(FontDataSource, CopiesShareFontsWithoutDeletingThemTwice) {
    auto original = std::make_unique<CZRFontDataSrc>();
    original->SetFaceName(u"Arial");
    original->BuildFontsForSize(8);
    original->BuildSecondFontsForSize(10);

    // A copy destroyed before its original.
    {
        CZRFontDataSrc before(*original);
        EXPECT_EQ(Set(before, false), Set(*original, false));
        EXPECT_TRUE(before.IsSame(*original));
    }
    // The copy is gone by now. Had it deleted the shared fonts, this would read freed memory.
    EXPECT_EQ(original->GetBoldFont(false)->Family(), u"Arial");

    // A copy that rebuilds leaves the original's fonts alone, and the other way round.
    CZRFontDataSrc rebuilt;
    rebuilt = *original;
    // Only the first set is rebuilt, so the copy gets new fonts there while its second set stays
    // shared with the original, as the next two checks show.
    rebuilt.BuildFontsForSize(9);
    EXPECT_DOUBLE_EQ(original->GetRegularFont(false)->Size(), 8);
    EXPECT_EQ(rebuilt.GetRegularFont(true), original->GetRegularFont(true));

    // A copy that outlives its original keeps using the shared fonts.
    auto after = std::make_unique<CZRFontDataSrc>(*original);
    CKVFont* shared = after->GetLargeFont(false);
    original.reset();
    EXPECT_EQ(after->GetLargeFont(false), shared);
    EXPECT_DOUBLE_EQ(shared->Size(), 8 * 1.2);
    // The original is destroyed, but its second set is still used by two copies. Once the other
    // copy goes as well, this one is the last user and the fonts must still be there: the large
    // one has 10 * 1.2 = 12.
    EXPECT_EQ(rebuilt.GetBoldItalicFont(true)->Style(), kFontBold | kFontItalic);
    after.reset();
    EXPECT_DOUBLE_EQ(rebuilt.GetLargeFont(true)->Size(), 12);
}
