/*
 * Paints through CKVGdiPlusDraw onto KVBMContext pictures and QImage targets and compares the
 * resulting pixels. Painters live in inner blocks, so they are destroyed before the pixels are
 * read. Targets start white and Painted reduces them to the bounding box of what changed, which
 * lets position, scaling and clipping be checked as one Box. The last test puts the recording
 * painter through the same clip rule, reading its recorded call instead of pixels.
 */
#include <gtest/gtest.h>
#include <QImage>

#include <memory>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "platform/bm_context.h"
#include "tests/support/recording_graphics.h"
#include "ui/graphics/bitmap_ref.h"
#include "ui/qt/bm_context_image.h"
#include "ui/qt/gdi_plus_draw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

// Pixels are stored row by row from the top without padding, so (1, 1) in a picture 2 wide is
// index 3. The context must hold a picture, because GetPixels is null for an empty one.
uint32_t Pixel(const KVBMContext& context, int x, int y) {
    return context.GetPixels()[static_cast<size_t>(y) * context.GetWidth() + x];
}

// A 2 x 2 picture: red, green / blue, black.
KVBMContext Quadrants() {
    const uint32_t pixels[4] = {kRed, kGreen, kBlue, kBlack};
    KVBMContext context;
    context.CreateFromPixels(2, 2, pixels);
    return context;
}

// A white target of the given size.
QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    return image;
}

// The pixels of the image that are not white, as a bounding box (left, top, right, bottom),
// right and bottom exclusive; all zero when everything is white.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};

// Starts from an inside-out box, so the first painted pixel sets all four sides. The + 1 makes
// right and bottom exclusive: a single pixel at (3, 4) gives (3, 4, 4, 5). White paint on the
// white target is not seen.
Box Painted(const QImage& image) {
    Box box{image.width(), image.height(), 0, 0};
    bool any = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kWhite) {
                any = true;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    // With nothing painted the box is still inside out, for example (40, 40, 0, 0), and would not
    // equal Box{}.
    return any ? box : Box{};
}

// GoogleTest uses this to print both boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

}  // namespace

TEST(PainterOnContext, TranslucentFillReadsBackInsideAndTransparentOutside) {
    KVBMContext context;
    // The check outside the rectangle relies on a newly created context being fully transparent.
    context.Create(20, 10);
    {
        CKVGdiPlusDraw graphics(&context);
        KV_COLOR halfRed;
        // Red sits in the low byte of this colour value: 0x000000FF with alpha 0x80 is read back
        // below as the ARGB pixel 0x80FF0000.
        KV_COLOR::FromRGB(halfRed, 0x000000FF, 0x80);
        graphics.BeginPath();
        graphics.AddRectangle(5, 2, 10, 6);
        graphics.FillPath(CKVBrush(hmp::ui::kBrushSolid, halfRed, KV_COLOR()));
    }
    // Used on both the painted and the reloaded picture. An ASSERT inside the lambda leaves only
    // the lambda, not the test.
    auto check = [](const KVBMContext& c, const char* what) {
        ASSERT_EQ(c.GetWidth(), 20) << what;
        ASSERT_EQ(c.GetHeight(), 10) << what;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                const uint32_t p = Pixel(c, x, y);
                // The rectangle at (5, 2) is 10 wide and 6 high, so it covers columns 5 to 14 and
                // rows 2 to 7.
                if (x >= 5 && x < 15 && y >= 2 && y < 8) {
                    // The pixels come back with colour not multiplied by alpha: red is near 0xFF,
                    // not 0x80. Alpha and red may be one step off through rounding, while green
                    // and blue are zero and must stay exactly so.
                    EXPECT_NEAR(static_cast<int>(p >> 24), 0x80, 1) << what << " " << x << "," << y;
                    EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), 0xFF, 1) << what;
                    EXPECT_EQ(p & 0xFFFF, 0u) << what << " " << x << "," << y;
                } else {
                    EXPECT_EQ(p, 0u) << what << " " << x << "," << y;
                }
            }
        }
    };
    check(context, "painted");

    CZRMemoryFile file(64, 64);
    {
        CZRArch arch(&file, false);
        ASSERT_TRUE(KVBMContext::WriteToArchive(&context, &arch));
        ASSERT_FALSE(arch.IsFailed());
    }
    // The position after writing is the number of bytes written, and the reader is given just that
    // many.
    const size_t size = static_cast<size_t>(file.Tell());
    CZRArch reader(file.GetBuffer(), size, true);
    std::unique_ptr<KVBMContext> loaded = KVBMContext::ReadFromArchive(&reader);
    ASSERT_TRUE(loaded);
    check(*loaded, "loaded");
    // All 20 * 10 = 200 pixels must match exactly; the check above would let a drift of one step
    // through.
    EXPECT_EQ(std::vector<uint32_t>(loaded->GetPixels(), loaded->GetPixels() + 200),
              std::vector<uint32_t>(context.GetPixels(), context.GetPixels() + 200));
}

TEST(PainterOnContext, KeepsWhatItDoesNotPaintOver) {
    KVBMContext context = Quadrants();
    {
        CKVGdiPlusDraw graphics(&context);
        graphics.BeginPath();
        // Covers only the pixel (1, 1), so the other three show that the painter starts from the
        // picture already in the context and keeps it.
        graphics.AddRectangle(1, 1, 1, 1);
        graphics.FillPath(CKVBrush(hmp::ui::kBrushSolid, KV_COLOR(0xFFFFFFFF), KV_COLOR()));
    }
    EXPECT_EQ(Pixel(context, 0, 0), kRed);
    EXPECT_EQ(Pixel(context, 1, 0), kGreen);
    EXPECT_EQ(Pixel(context, 0, 1), kBlue);
    EXPECT_EQ(Pixel(context, 1, 1), kWhite);

    // A painter on a context that has no picture paints nothing and leaves it empty.
    KVBMContext empty;
    {
        auto graphics = CKVGdiPlusDraw::CreateOnBitmap(&empty);
        ASSERT_TRUE(graphics);
        graphics->BeginPath();
        graphics->AddRectangle(0, 0, 5, 5);
        graphics->FillPath(CKVBrush());
    }
    EXPECT_EQ(empty.GetPixels(), nullptr);
}

TEST(BitmapDrawing, ContextLandsAtItsPointUnscaledOrStretched) {
    const KVBMContext picture = Quadrants();
    const struct {
        const char* what;
        bool stretch;
        double x, y, w, h;
        // The 2 x 2 picture drawn unscaled at (3, 4) ends at (5, 6). Stretched to 20 x 10 at (10,
        // 5) it ends at (30, 15), with red in columns 10 to 19 and rows 5 to 9 and black starting
        // at (20, 10).
        Box box;
        // Pixels well inside the red and the black quadrant, pure even when stretching blends
        // neighbouring pixels.
        int redX, redY, blackX, blackY;
    } cases[] = {
        {"unscaled", false, 3, 4, 0, 0, {3, 4, 5, 6}, 3, 4, 4, 5},
        {"stretched", true, 10, 5, 20, 10, {10, 5, 30, 15}, 12, 6, 27, 13},
        {"stretched tall", true, 0, 0, 4, 30, {0, 0, 4, 30}, 0, 3, 3, 27},
    };
    for (const auto& c : cases) {
        QImage target = WhiteImage(40, 40);
        {
            CKVGdiPlusDraw graphics(&target);
            // The width and height in the table count only for the stretched cases; the unscaled
            // call takes its size from the picture.
            const bool drawn =
                c.stretch ? graphics.DrawBitmapContextRect(c.x, c.y, c.w, c.h, &picture, nullptr)
                          : graphics.DrawBitmapContext(c.x, c.y, &picture, nullptr);
            EXPECT_TRUE(drawn) << c.what;
        }
        EXPECT_EQ(Painted(target), c.box) << c.what;
        EXPECT_EQ(target.pixel(c.redX, c.redY), kRed) << c.what;
        EXPECT_EQ(target.pixel(c.blackX, c.blackY), kBlack) << c.what;
    }
}

TEST(BitmapDrawing, FollowsTheWorldTransform) {
    const KVBMContext picture = Quadrants();
    QImage target = WhiteImage(40, 40);
    {
        CKVGdiPlusDraw graphics(&target);
        graphics.Translate(10, 20);
        graphics.Scale(3, 3);
        graphics.DrawBitmapContext(1, 1, &picture, nullptr);
    }
    // The scale acts on the drawing coordinates before the shift: the corner (1, 1) lands at 10 +
    // 1 * 3 = 13 and 20 + 1 * 3 = 23, and the 2 x 2 picture becomes 6 x 6. Each quadrant is then 3
    // x 3, and the two pixels read below are the centres of red and black.
    EXPECT_EQ(Painted(target), (Box{13, 23, 19, 29}));
    EXPECT_EQ(target.pixel(14, 24), kRed);
    EXPECT_EQ(target.pixel(17, 27), kBlack);
}

TEST(BitmapDrawing, ClipRectangleLimitsThePictureAndThePushedClipStays) {
    KVBMContext solid;
    {
        // A single colour other than white makes every pixel that escapes the clip count in
        // Painted.
        std::vector<uint32_t> blue(100, kBlue);
        solid.CreateFromPixels(10, 10, blue.data());
    }
    KVBitmapRef ref;
    EXPECT_FALSE(ref.HasPicture());
    ref.LoadFromResource(9001);  // 3 x 2
    ASSERT_TRUE(ref.HasPicture());

    // Operation 2 has no row here: unscaled at (0, 0), the 3 x 2 reference would not reach a clip
    // that starts at (4, 3). It is drawn after the loop with a smaller clip instead.
    const struct {
        const char* what;
        int op;  // 0 context, 1 context stretched, 2 reference, 3 reference stretched
        Box box;
    } cases[] = {
        {"context", 0, {4, 3, 7, 5}},
        {"context stretched", 1, {4, 3, 7, 5}},
        {"reference stretched", 3, {4, 3, 7, 5}},
    };
    for (const auto& c : cases) {
        QImage target = WhiteImage(30, 30);
        {
            CKVGdiPlusDraw graphics(&target);
            // A clip pushed before: the right half of the target.
            graphics.PushClipRect(15, 0, 15, 30);
            // This clip lies wholly left of the pushed one, which starts at x = 15. The picture is
            // still expected inside it, so the picture's clip replaces the pushed clip for that
            // one call; an intersection of the two would be empty.
            const CZRRect clip(4, 3, 7, 5);  // left, top, right, bottom
            switch (c.op) {
                case 0:
                    graphics.DrawBitmapContext(0, 0, &solid, &clip);
                    break;
                case 1:
                    graphics.DrawBitmapContextRect(0, 0, 20, 20, &solid, &clip);
                    break;
                default:
                    graphics.DrawBitmapRefRect(0, 0, 20, 20, &ref, &clip);
                    break;
            }
            // The clip pushed before is still in force: this fill covers the whole target but
            // shows only on the right half.
            graphics.BeginPath();
            // Rows 20 to 29 lie below the stretched picture, so picture and fill can be measured
            // apart.
            graphics.AddRectangle(0, 20, 30, 10);
            graphics.FillPath(CKVBrush(hmp::ui::kBrushSolid, KV_COLOR(0xFF00FF00), KV_COLOR()));
            graphics.PopClip();
        }
        // The picture shows only inside its clip rectangle ...
        Box picture = Painted(target.copy(0, 0, 30, 20));
        EXPECT_EQ(picture, c.box) << c.what;
        // ... and the later fill only inside the pushed clip.
        EXPECT_EQ(Painted(target.copy(0, 20, 30, 10)), (Box{15, 0, 30, 10})) << c.what;
    }

    // A reference drawn unscaled with its clip.
    QImage target = WhiteImage(30, 30);
    {
        CKVGdiPlusDraw graphics(&target);
        // Cuts the 3 x 2 picture down to the first two pixels of its top row, red and green.
        const CZRRect clip(0, 0, 2, 1);
        EXPECT_TRUE(graphics.DrawBitmapRef(0, 0, &ref, &clip));
    }
    EXPECT_EQ(Painted(target), (Box{0, 0, 2, 1}));
    EXPECT_EQ(target.pixel(0, 0), kRed);
    EXPECT_EQ(target.pixel(1, 0), kGreen);
}

TEST(BitmapDrawing, EmptyPicturesDrawNothing) {
    const KVBMContext empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    const KVBitmapRef noPicture;
    QImage target = WhiteImage(10, 10);
    {
        CKVGdiPlusDraw graphics(&target);
        const CZRRect clip(0, 0, 10, 10);
        // Both an empty picture and a null pointer must be refused with false, for contexts and
        // references alike, with or without a clip.
        EXPECT_FALSE(graphics.DrawBitmapContext(0, 0, &empty, nullptr));
        EXPECT_FALSE(graphics.DrawBitmapContextRect(0, 0, 10, 10, &empty, &clip));
        EXPECT_FALSE(graphics.DrawBitmapContext(0, 0, nullptr, nullptr));
        EXPECT_FALSE(graphics.DrawBitmapRef(0, 0, &noPicture, nullptr));
        EXPECT_FALSE(graphics.DrawBitmapRefRect(0, 0, 5, 5, nullptr, &clip));
    }
    EXPECT_EQ(Painted(target), Box{});
}

// The recording painter that headless tests use keeps the same clip rule as the painter.
TEST(BitmapDrawing, RecordingPainterKeepsThePushedClipAfterAPictureClip) {
    hmp::test::CKVRecordingGraphics g;
    const KVBMContext picture = Quadrants();
    g.Translate(10, 0);
    g.PushClipRect(0, 0, 50, 50);
    const CZRRect clip(1, 2, 3, 4);
    g.DrawBitmapContext(0, 0, &picture, &clip);
    const hmp::test::RecordedCall* call = g.Last("DrawBitmapContext");
    ASSERT_NE(call, nullptr);
    ASSERT_TRUE(call->clip.has_value());
    // The clip is recorded in device coordinates: the shift by 10 moves left and right from 1 and
    // 3 to 11 and 13 and leaves top and bottom alone.
    EXPECT_EQ(call->clip->left, 11);
    EXPECT_EQ(call->clip->top, 2);
    EXPECT_EQ(call->clip->right, 13);
    EXPECT_EQ(call->clip->bottom, 4);
    // After the picture the pushed clip is in force again, 0 to 50 shifted to 10 to 60.
    ASSERT_TRUE(g.DeviceClip().has_value());
    EXPECT_EQ(g.DeviceClip()->left, 10);
    EXPECT_EQ(g.DeviceClip()->right, 60);
    g.PopClip();
    // Popping the only clip leaves no clip at all, which differs from an empty one that would hide
    // everything.
    EXPECT_FALSE(g.DeviceClip().has_value());
}
