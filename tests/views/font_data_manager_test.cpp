// The view fonts: defaults, the size limits, and a font change as one undoable step whose
// fonts live as long as a step can bring them back (run under AddressSanitizer: nothing leaks).

#include "views/font_data_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "framework/kernel/state_undo_manager.h"

namespace {

// A font manager with its own undo manager, handed to the test with an empty history.
struct Fonts {
    Fonts() {
        undo.BeginGroup();
        manager = std::make_unique<CQPFontDataManager>(&undo);
        undo.EndGroup();
        // Dropping the history of the construction group means that a later CanUndo or Undo sees
        // just the steps the test itself made.
        undo.ClearAll();
    }
    // The font manager was given the address of undo, so it has to go first. Reverse member order
    // does that already; the explicit reset keeps it true if the members are ever reordered.
    ~Fonts() { manager.reset(); }

    CZRStateUndoManager undo;
    std::unique_ptr<CQPFontDataManager> manager;
};

void ExpectArial8(const CZRFontDataSrc* source, const char* what) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // line.
    ASSERT_NE(source, nullptr) << what;
    EXPECT_EQ(source->GetFaceName(), u"Arial") << what;
    // The argument picks one of two font sets: false the first, true the second, each with its own
    // size.
    EXPECT_EQ(source->GetSize(false), 8) << what;
    EXPECT_EQ(source->GetSize(true), 8) << what;
    ASSERT_NE(source->GetLargeFont(true), nullptr) << what;
    // The large font is 1.2 times the set's size, here 9.6.
    EXPECT_DOUBLE_EQ(source->GetLargeFont(true)->Size(), 1.2 * 8) << what;
    EXPECT_EQ(source->GetRegularFont(false)->Family(), u"Arial") << what;
}

TEST(FontDataManager, EveryViewStartsInArial8) {
    Fonts fonts;
    ExpectArial8(fonts.manager->GetGanttFont(), "gantt");
    ExpectArial8(fonts.manager->GetResourceFont(), "resource sheet");
    ExpectArial8(fonts.manager->GetProjectFont(), "project list");
    ExpectArial8(&fonts.manager->GetDefaultFont(), "default");
    // Every font handed out is in the pool: four per set, two sets, three view sources.
    EXPECT_EQ(fonts.manager->GetPool().GetFontCount(), 24u);
    EXPECT_TRUE(
        fonts.manager->GetPool().Contains(fonts.manager->GetGanttFont()->GetBoldFont(false)));
}

TEST(FontDataManager, ClampFontSizeKeepsSizesBetween8And48) {
    Fonts fonts;
    // Besides values far outside, the pairs hold both limits, which must stay as they are, and
    // values just past them: 7.99 rises to 8 and 48.5 drops to 48.
    const struct {
        double in, out;
    } cases[] = {{4, 8}, {60, 48}, {12, 12}, {8, 8}, {48, 48}, {-3, 8}, {7.99, 8}, {48.5, 48}};
    for (const auto& c : cases) {
        EXPECT_EQ(fonts.manager->ClampFontSize(c.in), c.out) << c.in;
    }
    // NaN compares false with every number, so a clamp made of plain comparisons can let it
    // through. It has to end at the lower limit.
    EXPECT_EQ(fonts.manager->ClampFontSize(std::numeric_limits<double>::quiet_NaN()), 8);
}

TEST(FontDataManager, AGanttFontChangeIsOneUndoableStep) {
    Fonts fonts;
    // Kept to compare by address after the undo: the same font object must come back, not an equal
    // one built anew.
    const CKVFont* old_regular = fonts.manager->GetGanttFont()->GetRegularFont(false);
    fonts.undo.BeginGroup();
    // The record is requested inside the open group, and the name and size written to it become
    // one step when the group ends.
    CQPFontDataManagerProp* record = fonts.manager->EditFonts();
    ASSERT_NE(record, nullptr);
    record->gantt.SetFaceName(u"Courier New");
    record->gantt.BuildFontsForSize(14);
    fonts.undo.EndGroup();
    ASSERT_TRUE(fonts.undo.CanUndo());
    EXPECT_EQ(fonts.manager->GetGanttFont()->GetFaceName(), u"Courier New");
    EXPECT_EQ(fonts.manager->GetGanttFont()->GetSize(false), 14);
    // The other views keep theirs.
    ExpectArial8(fonts.manager->GetProjectFont(), "project list");

    ASSERT_TRUE(fonts.undo.Undo());
    ExpectArial8(fonts.manager->GetGanttFont(), "gantt after undo");
    EXPECT_EQ(fonts.manager->GetGanttFont()->GetRegularFont(false), old_regular);
    EXPECT_TRUE(fonts.manager->GetPool().Contains(old_regular));

    ASSERT_TRUE(fonts.undo.Redo());
    EXPECT_EQ(fonts.manager->GetGanttFont()->GetFaceName(), u"Courier New");
    EXPECT_TRUE(
        fonts.manager->GetPool().Contains(fonts.manager->GetGanttFont()->GetRegularFont(false)));

    // The default source is outside the undo state: changing it makes no step, and undo
    // leaves it.
    fonts.undo.BeginGroup();
    fonts.manager->GetDefaultFont().BuildSecondFontsForSize(10);
    fonts.undo.EndGroup();
    // The group above left no step, so this takes back the Courier New change. Had the default
    // font made a step, the Gantt font would still be Courier New here.
    ASSERT_TRUE(fonts.undo.Undo());
    ExpectArial8(fonts.manager->GetGanttFont(), "gantt after the second undo");
    EXPECT_EQ(fonts.manager->GetDefaultFont().GetSize(true), 10);
}

TEST(FontDataManager, ResetFontsGoesBackToArial8) {
    Fonts fonts;
    fonts.undo.BeginGroup();
    fonts.manager->EditFonts()->project.SetFaceName(u"Times");
    fonts.manager->EditFonts()->project.BuildFontsForSize(20);
    fonts.manager->GetDefaultFont().BuildFontsForSize(30);
    // The reset must reach both the project font in the undo state and the default source outside
    // it, which were given different sizes just before.
    fonts.manager->ResetFonts();
    fonts.undo.EndGroup();
    ExpectArial8(fonts.manager->GetProjectFont(), "project list");
    ExpectArial8(&fonts.manager->GetDefaultFont(), "default");
}

}  // namespace
