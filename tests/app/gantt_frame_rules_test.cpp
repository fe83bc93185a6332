// The Gantt frame's title, splitter arithmetic and key decisions, without windows.

#include <gtest/gtest.h>

#include <string>

#include "app/gantt_frame_rules.h"
#include "ui/view/window_view.h"

using hmp::app::EGanttFrameKey;

namespace {

// Pins down the pure functions behind the Gantt frame: building its title, sharing the splitter's
// width or height, and choosing what a key press does. Most tests walk a table of cases and print
// the failing inputs, so a new rule usually means a new row. The splitter functions form a chain,
// in which metrics give the available extent, a drag position over that extent gives a ratio, and
// the ratio times a later extent gives the first pane's size. The key function is handed its whole
// state as a value, so no window or clipboard is needed.
const std::u16string kSeparator = u" : Gantt Chart - ";

std::u16string Repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

TEST(GanttFrameTitle, NamesAreCutAfterSeventyCharacters) {
    struct Case {
        size_t name_length;
        // Only the part after the separator. A 70-character name passes whole, while 71 characters
        // become the first 70 plus three dots, so a cut name takes up 73.
        std::u16string expected_tail;
    };
    const Case cases[] = {
        {0, u""},
        {1, u"n"},
        {69, Repeat(u'n', 69)},
        {70, Repeat(u'n', 70)},
        {71, Repeat(u'n', 70) + u"..."},
        {200, Repeat(u'n', 70) + u"..."},
    };
    for (const Case& c : cases) {
        const std::u16string name = Repeat(u'n', c.name_length);
        // The name is passed by pointer. Length 0 is an empty but present name, and it gives the
        // same title as no name at all.
        EXPECT_EQ(hmp::app::GanttFrameTitle(u"Plan.hmp", kSeparator, &name),
                  u"Plan.hmp : Gantt Chart - " + c.expected_tail)
            << "name length " << c.name_length;
    }
}

TEST(GanttFrameTitle, CutCountsCharactersNotBytes) {
    // 71 characters outside Latin-1: cut by characters, never inside one.
    const std::u16string name = Repeat(u'\u00e9', 35) + Repeat(u'\u6f22', 36);
    const std::u16string title = hmp::app::GanttFrameTitle(u"D", kSeparator, &name);
    // The 70 kept characters are all 35 of the first kind and 35 of the 36 second ones. In UTF-8
    // the name would take 35 * 2 + 36 * 3 = 178 bytes, so a limit counted in bytes would cut much
    // earlier.
    EXPECT_EQ(title, u"D" + kSeparator + name.substr(0, 70) + u"...");
}

// A null name stands for having no project. The separator stays, including its trailing blank, so
// the title still says which kind of frame it is.
TEST(GanttFrameTitle, WithoutProjectOnlyTheSeparatorFollows) {
    EXPECT_EQ(hmp::app::GanttFrameTitle(u"Warehouse", kSeparator, nullptr),
              u"Warehouse : Gantt Chart - ");
}

// The limit applies to the finished title, not just to the project name. The 600-character
// document title fills it alone, so the separator and the name drop out completely and no dots are
// added.
TEST(GanttFrameTitle, NeverLongerThanItsBuffer) {
    const std::u16string name = u"Fit-out";
    const std::u16string title = hmp::app::GanttFrameTitle(Repeat(u'd', 600), kSeparator, &name);
    EXPECT_EQ(title.size(), hmp::app::kGanttTitleMaxLength);
    EXPECT_EQ(title, Repeat(u'd', hmp::app::kGanttTitleMaxLength));
}

// Column mode takes the bar and one more pixel off the inside width: 800 - 6 - 1 = 793. When the
// first pane scrolls, the scroll bar goes too: 793 - 17 = 776. Row mode takes off only the bar,
// giving 794. A negative result becomes 0, as with 3 - 6 - 1 - 17 = -21.
TEST(SplitterExtent, AvailableWidthAndHeight) {
    struct Case {
        hmp::app::SSplitterMetrics metrics;
        int32_t expected;
    };
    const Case cases[] = {
        // inside, bar, scroll bar, first pane scrolls, column mode
        {{800, 6, 17, false, true}, 793},
        {{800, 6, 17, true, true}, 776},
        {{800, 6, 17, false, false}, 794},
        // a scroll bar does not count in row mode
        {{800, 6, 17, true, false}, 794},
        {{7, 6, 17, false, true}, 0},
        {{3, 6, 17, true, true}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hmp::app::SplitterAvailableExtent(c.metrics), c.expected)
            << "inside " << c.metrics.inside << " scrolls " << c.metrics.first_pane_scrolls
            << " columns " << c.metrics.column_mode;
    }
}

// The ratio is the position divided by the available extent, held between 0 and 1: 200 of 800
// gives 0.25, and 1000 of 800 gives 1. With an extent of zero or less there is nothing to divide
// by, so the current ratio is handed back.
TEST(SplitterExtent, RatioFromDrag) {
    struct Case {
        int32_t position;
        int32_t available;
        double current;
        double expected;
    };
    const Case cases[] = {
        {400, 800, 0.5, 0.5}, {200, 800, 0.5, 0.25},
        {800, 800, 0.5, 1.0}, {1000, 800, 0.5, 1.0},  // dragged past the end: at most 1
        {0, 800, 0.5, 0.0},   {-5, 800, 0.5, 0.0},
        {10, 0, 0.3, 0.3},  // nothing to share: the ratio stays
        {10, -4, 0.3, 0.3},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(hmp::app::SplitterRatioFromTrack(c.position, c.available, c.current),
                         c.expected)
            << c.position << " of " << c.available;
    }
}

// The extent times the ratio loses its fraction: 793 * 0.5 = 396.5 gives 396, and a third of 334
// gives 111. The negative ratio would give -100 and must end as 0.
TEST(SplitterExtent, FirstPaneKeepsTheRatioAcrossWidths) {
    struct Case {
        int32_t available;
        double ratio;
        int32_t expected;
    };
    const Case cases[] = {
        {793, 0.5, 396},  // truncated, not rounded
        {1000, 0.5, 500},  {1000, 0.25, 250}, {334, 1.0 / 3.0, 111},
        {1200, 1.0, 1200}, {1600, 1.0, 1600}, {0, 0.5, 0},
        {500, 0.0, 0},     {500, -0.2, 0},  // never below 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hmp::app::SplitterFirstPaneExtent(c.available, c.ratio), c.expected)
            << c.available << " x " << c.ratio;
    }
}

// Runs the whole chain. Inside 600 leaves 593, and a drag to 593 stores the ratio 1. At inside
// 1400 the extent is 1393, and the first pane must get all of it, which fails if pixels are stored
// instead of the ratio.
TEST(SplitterExtent, DragThenWiderFrameGivesTheGridEverything) {
    hmp::app::SSplitterMetrics metrics{600, 6, 17, false, true};
    const int32_t available = hmp::app::SplitterAvailableExtent(metrics);
    const double ratio = hmp::app::SplitterRatioFromTrack(available, available, 0.5);
    EXPECT_DOUBLE_EQ(ratio, 1.0);
    metrics.inside = 1400;
    const int32_t wider = hmp::app::SplitterAvailableExtent(metrics);
    EXPECT_EQ(hmp::app::SplitterFirstPaneExtent(wider, ratio), wider);
}

// The first and third values together must exceed the second: 400 + 17 equals 417 and does not
// scroll, 401 + 17 = 418 does. An exact fit therefore shows no scroll bar.
TEST(SplitterExtent, VerticalScrollTest) {
    EXPECT_FALSE(hmp::app::PaneScrollsVertically(400, 417, 17));
    EXPECT_TRUE(hmp::app::PaneScrollsVertically(401, 417, 17));
    EXPECT_FALSE(hmp::app::PaneScrollsVertically(0, 0, 0));
}

TEST(GanttFrameKeys, DecisionTable) {
    struct Case {
        const char* what;
        int32_t key;
        bool ctrl, shift, alt;
        hmp::app::SGanttFrameKeyState state;
        EGanttFrameKey expected;
    };
    // active, editing, can copy, can paste
    const hmp::app::SGanttFrameKeyState all{true, false, true, true};
    // Active, but with nothing to copy or paste. Clipboard keys are then swallowed rather than
    // passed on, while plain Insert and Delete still act, since they do not depend on these two
    // flags.
    const hmp::app::SGanttFrameKeyState none{true, false, false, false};
    // This state and the next keep both clipboard flags set, so a kPass result can only come from
    // the editing flag or the missing activation.
    const hmp::app::SGanttFrameKeyState editing{true, true, true, true};
    const hmp::app::SGanttFrameKeyState inactive{false, false, true, true};
    const Case cases[] = {
        {"Ctrl+C", 'C', true, false, false, all, EGanttFrameKey::kCopy},
        {"Ctrl+Insert", kVkInsert, true, false, false, all, EGanttFrameKey::kCopy},
        {"Ctrl+C nothing selected", 'C', true, false, false, none, EGanttFrameKey::kSwallow},
        {"Ctrl+Shift+C", 'C', true, true, false, all, EGanttFrameKey::kPass},
        {"Ctrl+Alt+C", 'C', true, false, true, all, EGanttFrameKey::kPass},
        {"Ctrl+V", 'V', true, false, false, all, EGanttFrameKey::kPaste},
        {"Shift+Insert", kVkInsert, false, true, false, all, EGanttFrameKey::kPaste},
        {"Ctrl+V empty clipboard", 'V', true, false, false, none, EGanttFrameKey::kSwallow},
        {"Ctrl+Shift+Insert", kVkInsert, true, true, false, all, EGanttFrameKey::kPass},
        {"Ctrl+X", 'X', true, false, false, all, EGanttFrameKey::kCut},
        {"Ctrl+X nothing selected", 'X', true, false, false, none, EGanttFrameKey::kSwallow},
        {"Insert", kVkInsert, false, false, false, none, EGanttFrameKey::kInsertTask},
        {"Delete", kVkDelete, false, false, false, none, EGanttFrameKey::kDeleteTasks},
        {"Shift+Delete", kVkDelete, false, true, false, all, EGanttFrameKey::kPass},
        {"Alt+Insert", kVkInsert, false, false, true, all, EGanttFrameKey::kPass},
        {"plain C", 'C', false, false, false, all, EGanttFrameKey::kPass},
        {"Ctrl+A", 'A', true, false, false, all, EGanttFrameKey::kPass},
        {"Insert while editing", kVkInsert, false, false, false, editing, EGanttFrameKey::kPass},
        {"Delete while editing", kVkDelete, false, false, false, editing, EGanttFrameKey::kPass},
        {"Ctrl+C while editing", 'C', true, false, false, editing, EGanttFrameKey::kPass},
        {"Insert, other controller", kVkInsert, false, false, false, inactive,
         EGanttFrameKey::kPass},
        {"Ctrl+C, other controller", 'C', true, false, false, inactive, EGanttFrameKey::kPass},
    };
    for (const Case& c : cases) {
        // Modifiers must match exactly. An extra Shift or Alt turns a known combination into
        // kPass, and Shift+Delete is not taken as a cut.
        EXPECT_EQ(hmp::app::DecideGanttFrameKey(c.key, c.ctrl, c.shift, c.alt, c.state), c.expected)
            << c.what;
    }
}

}  // namespace
