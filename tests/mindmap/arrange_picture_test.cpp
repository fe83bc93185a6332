// Every Arrange style for directions 0-4 drawn as plain boxes into pictures/arrange.png (rows:
// directions 0-4, columns: styles 0-5), for a person to look at; each arrangement is also checked
// for boxes that overlap.
//
// The main idea is dark grey with its centre line drawn across the panel; main topics T0..T4
// are red, orange, green, blue and purple in outline order, T2's two sub-topics a lighter green.
// T3 is collapsed: its hidden sub-topic is not drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "mind_map_fixture.h"
#include "platform/bm_context.h"

namespace mindmap_test {
namespace {

// Builds one small topic tree, lays it out again for every pair of direction and style, and reads
// the resulting positions and sizes back as plain boxes. Each layout is checked pair by pair for
// overlaps and kept as a panel, while one bounding rectangle grows over all of them. Drawing has
// to wait until the last layout, because that shared rectangle fixes the panel size and the origin
// used to turn layout coordinates into canvas pixels.
struct Box {
    double x, y, width, height;
    uint32_t colour;
};

// An ARGB image that starts opaque white, stored row by row from the top. Callers may pass
// rectangles that reach past its edges.
class Canvas {
public:
    Canvas(int32_t width, int32_t height)
        : width_(width),
          height_(height),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu) {}

    // Covers x0 to x1 - 1 and y0 to y1 - 1. Clamping both ends keeps the index inside pixels_, and
    // an empty or reversed range draws nothing.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb) {
        for (int32_t y = std::max(0, y0); y < std::min(height_, y1); ++y) {
            for (int32_t x = std::max(0, x0); x < std::min(width_, x1); ++x) {
                pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                        static_cast<size_t>(x)] = argb;
            }
        }
    }
    // A filled box with a one-pixel border.
    void Frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill, uint32_t border) {
        Fill(x0, y0, x1, y1, border);
        // The border is what the inset fill leaves uncovered: T0, 10 high and drawn at half scale,
        // gets 5 rows, 3 of them in its own colour. A box of two pixels or less either way shows
        // the border colour alone.
        Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
    }
    bool WritePng(const std::filesystem::path& path) const {
        std::vector<uint8_t> png;
        if (!hmp::platform::EncodePng(width_, height_, pixels_.data(), png)) {
            return false;
        }
        // If the file cannot be opened, the write does nothing and the stream stays failed, so the
        // return value covers opening as well as writing.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        return static_cast<bool>(out);
    }

private:
    int32_t width_;
    int32_t height_;
    std::vector<uint32_t> pixels_;
};

bool Overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

class ArrangePictureTest : public MindMapFixture {
protected:
    // Sets only the size; the position that gets checked comes from the later Arrange call.
    CQPTreeItem* AddBox(CQPTreeItem* parent, double width, double height) {
        CQPTreeItem* item = AddTopic(parent);
        BranchOf(item)->SetSize(width, height);
        return item;
    }
};

TEST_F(ArrangePictureTest, EveryStyleOfEveryDirectionLeavesNoBoxesOverlapping) {
    CQPProject* page = AddPage();
    CQPTreeItem* main = AddTopic(Root(page));
    BranchOf(main)->SetSize(100, 40);
    BranchOf(main)->SetHorizontalSpacing(50);
    BranchOf(main)->SetVerticalSpacing(20);
    const uint32_t topicColours[5] = {0xFFE04040, 0xFFF0A030, 0xFF40B040, 0xFF4070E0, 0xFF9050C0};
    // The order here gives the numbers in a failure message: 0 is the main idea, 1 to 3 are T0 to
    // T2, 4 and 5 are T2's sub-topics, 6 is T3 and 7 is T4.
    std::vector<std::pair<CQPTreeItem*, uint32_t>> drawn{{main, 0xFF505050}};
    for (int i = 0; i < 5; ++i) {
        CQPTreeItem* topic = AddBox(main, 60 + 10 * i, 10 + 10 * i);
        BranchOf(topic)->SetHorizontalSpacing(20);
        BranchOf(topic)->SetVerticalSpacing(10);
        drawn.emplace_back(topic, topicColours[i]);
        // Stacked with the spacing of 10, the two sub-topics need 20 + 10 + 20 = 50, more than
        // T2's own height of 30, so neighbours must clear the sub-tree and not just T2.
        if (i == 2) {
            drawn.emplace_back(AddBox(topic, 40, 20), 0xFFA0E0A0);
            drawn.emplace_back(AddBox(topic, 40, 20), 0xFFA0E0A0);
        }
        if (i == 3) {
            // Left out of drawn on purpose, so the hidden box takes no part in the overlap check
            // or the bounds.
            AddBox(topic, 40, 80);
            PosOf(topic)->SetSubBranchesShown(false);
        }
    }

    std::vector<std::vector<Box>> panels;
    // Starts as the main idea's box at the origin and only ever grows, so all panels share one
    // scale and the main idea can be compared between them.
    double left = 0, top = 0, right = 100, bottom = 40;
    for (int32_t direction = 0; direction <= 4; ++direction) {
        for (int32_t style = 0; style <= 5; ++style) {
            SCOPED_TRACE(testing::Message() << "direction " << direction << " style " << style);
            Branches()->Arrange(PosOf(main), direction, style);
            std::vector<Box> boxes;
            for (const auto& [item, colour] : drawn) {
                const CZRPoint at = PosOf(item)->GetPosition();
                const CZRSize size = BranchOf(item)->GetSize();
                boxes.push_back({at.x, at.y, size.cx, size.cy, colour});
                left = std::min(left, at.x);
                top = std::min(top, at.y);
                right = std::max(right, at.x + size.cx);
                bottom = std::max(bottom, at.y + size.cy);
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    // An expectation rather than an assertion, so the picture is still written
                    // when boxes overlap.
                    EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << "boxes " << i << " and " << j;
                }
            }
            panels.push_back(boxes);
        }
    }

    constexpr double kScale = 0.5;
    constexpr int32_t kMargin = 10;
    const auto panelWidth = static_cast<int32_t>((right - left) * kScale) + 2 * kMargin;
    const auto panelHeight = static_cast<int32_t>((bottom - top) * kScale) + 2 * kMargin;
    Canvas canvas(panelWidth * 6, panelHeight * 5);
    // Panels were stored style by style within each direction, so p = 15 is direction 2, style 3,
    // and lands in row 2, column 3. The 6 and 5 used here must match the loop limits above.
    for (size_t p = 0; p < panels.size(); ++p) {
        const auto ox = static_cast<int32_t>(p % 6) * panelWidth;
        const auto oy = static_cast<int32_t>(p / 6) * panelHeight;
        // Since left is the smallest x of any panel, x - left is never negative and the cast
        // always rounds down.
        const auto toX = [&](double x) {
            return ox + kMargin + static_cast<int32_t>((x - left) * kScale);
        };
        const auto toY = [&](double y) {
            return oy + kMargin + static_cast<int32_t>((y - top) * kScale);
        };
        // Each panel draws just its top and left edges; the neighbours below and to the right
        // supply the others.
        canvas.Fill(ox, oy, ox + panelWidth, oy + 1, 0xFFC0C0C0);
        canvas.Fill(ox, oy, ox + 1, oy + panelHeight, 0xFFC0C0C0);
        // The main idea's centre line.
        canvas.Fill(ox + 2, toY(20), ox + panelWidth - 2, toY(20) + 1, 0xFFE0E0E0);
        for (const Box& box : panels[p]) {
            canvas.Frame(toX(box.x), toY(box.y), toX(box.x + box.width), toY(box.y + box.height),
                         box.colour, 0xFF202020);
        }
    }
    // Opening the output file would not create its directory. The path is relative to the working
    // directory of the test run.
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(canvas.WritePng("pictures/arrange.png"));
}

}  // namespace
}  // namespace mindmap_test
