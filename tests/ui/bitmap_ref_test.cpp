/*
 * Converts pictures between KVBMContext and QImage, and loads KVBitmapRef from files and from
 * compiled-in numbers, comparing pixels in straight ARGB. The image side is premultiplied, so
 * opaque and fully transparent pixels must survive a round trip exactly while translucent ones may
 * lose a little colour. The loading tests separate a file that cannot be opened, which keeps the
 * old picture, from one that does not decode, which removes it.
 */
#include "ui/graphics/bitmap_ref.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <vector>

#include "ui/qt/bm_context_image.h"

namespace {

// Copies the pixels row by row. A context without a picture has null pixels and gives an empty
// vector, so the two cases can be compared alike.
std::vector<uint32_t> Pixels(const KVBMContext& context) {
    const uint32_t* p = context.GetPixels();
    return p == nullptr ? std::vector<uint32_t>{}
                        : std::vector<uint32_t>(p, p + context.GetWidth() * context.GetHeight());
}

// The pixels of tests/data/pictures/three_by_two.png, which the suite compiles in as 9001.
const std::vector<uint32_t> kThreeByTwo = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                           0xFFFFFFFF, 0x00000000, 0x80000000};

std::u16string Path(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name)).toStdU16String();
}

}  // namespace

TEST(BitmapContextImage, OpaqueAndTransparentPixelsConvertExactly) {
    const uint32_t pixels[4] = {0xFFFF0000, 0xFF123456, 0x00000000, 0xFFFFFFFF};
    KVBMContext context;
    context.CreateFromPixels(2, 2, pixels);
    const QImage image = hmp::ui::ContextToImage(context);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // QImage::pixel undoes the premultiplying, so the opaque colour must read back unchanged.
    EXPECT_EQ(image.pixel(1, 0), 0xFF123456u);
    KVBMContext back;
    hmp::ui::CreateContextFromImage(back, image);
    EXPECT_EQ(Pixels(back), std::vector<uint32_t>(pixels, pixels + 4));
}

TEST(BitmapContextImage, TranslucentPixelsKeepAlphaAndNearlyTheirColour) {
    const uint32_t pixels[3] = {0x80FF0000, 0x4020C0FF, 0xF0010203};
    KVBMContext context;
    context.CreateFromPixels(3, 1, pixels);
    const QImage image = hmp::ui::ContextToImage(context);
    // Premultiplied: half-transparent red is stored as half red.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(0));
    // Reads the stored bytes directly, because pixel() would undo the premultiplying: 0xFF * 0x80
    // / 255 = 0x80.
    EXPECT_EQ(qAlpha(row[0]), 0x80);
    EXPECT_EQ(qRed(row[0]), 0x80);
    KVBMContext back;
    hmp::ui::CreateContextFromImage(back, image);
    ASSERT_EQ(Pixels(back).size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const uint32_t was = pixels[i];
        const uint32_t now = Pixels(back)[i];
        EXPECT_EQ(now >> 24, was >> 24) << i;
        // Premultiplying at alpha a keeps about a/255 of the colour steps.
        const int tolerance = 255 / static_cast<int>(was >> 24) + 1;
        // The tolerance grows as alpha falls: alpha 0x80 gives 255 / 128 + 1 = 2, alpha 0x40 gives
        // 4 and alpha 0xF0 gives 2, in whole-number division.
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(static_cast<int>(now >> shift & 0xFF),
                        static_cast<int>(was >> shift & 0xFF), tolerance)
                << i << " channel " << shift;
        }
    }
}

TEST(BitmapContextImage, EmptyAndNullConvertToEmpty) {
    EXPECT_TRUE(hmp::ui::ContextToImage(KVBMContext()).isNull());
    KVBMContext context;
    // The context gets a picture first, so the null image has something to clear.
    context.Create(2, 2);
    hmp::ui::CreateContextFromImage(context, QImage());
    EXPECT_EQ(context.GetPixels(), nullptr);
    EXPECT_EQ(context.GetWidth(), 0);
    // Any image format is taken in.
    QImage rgb(2, 1, QImage::Format_RGB888);
    // This format has no alpha, so the pixels must come back opaque: (10, 20, 30) becomes
    // 0xFF0A141E.
    rgb.setPixel(0, 0, qRgb(10, 20, 30));
    rgb.setPixel(1, 0, qRgb(255, 255, 0));
    hmp::ui::CreateContextFromImage(context, rgb);
    EXPECT_EQ(Pixels(context), (std::vector<uint32_t>{0xFF0A141E, 0xFFFFFF00}));
}

TEST(BitmapRef, LoadsAPictureFileAndRefusesAMissingOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage written(3, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 6; ++i) {
        // Fills row by row: index 4 goes to column 1, row 1.
        written.setPixel(i % 3, i / 3, kThreeByTwo[i]);
    }
    const std::u16string png = Path(dir, "picture.png");
    ASSERT_TRUE(written.save(QString::fromStdU16String(png), "PNG"));

    KVBitmapRef ref;
    EXPECT_FALSE(ref.HasPicture());
    EXPECT_EQ(ref.GetWidth(), 0);
    ASSERT_TRUE(ref.LoadFromFile(png));
    EXPECT_EQ(ref.GetWidth(), 3);
    EXPECT_EQ(ref.GetHeight(), 2);
    // An exact comparison works even for the translucent pixel 0x80000000, as its colour channels
    // are zero and premultiplying loses nothing.
    EXPECT_EQ(Pixels(ref.GetContext()), kThreeByTwo);

    // A path that cannot be opened is refused and the picture stays.
    EXPECT_FALSE(ref.LoadFromFile(Path(dir, "missing.png")));
    EXPECT_FALSE(ref.LoadFromFile(u""));
    EXPECT_EQ(Pixels(ref.GetContext()), kThreeByTwo);
}

TEST(BitmapRef, FileThatDoesNotDecodeLeavesNoPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage written(4, 4, QImage::Format_ARGB32);
    written.fill(0xFF336699);
    QByteArray encoded;
    {
        const std::u16string path = Path(dir, "whole.png");
        ASSERT_TRUE(written.save(QString::fromStdU16String(path), "PNG"));
        QFile file(QString::fromStdU16String(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        encoded = file.readAll();
    }
    // Each entry can be opened but holds no complete picture: nothing at all, half of a PNG, only
    // its 8-byte signature, and plain text.
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"empty.png", QByteArray()},
        {"truncated.png", encoded.left(encoded.size() / 2)},
        {"header_only.png", encoded.left(8)},
        {"text.png", QByteArray("not a picture at all")},
    };
    for (const auto& d : damaged) {
        const std::u16string path = Path(dir, d.name);
        QFile file(QString::fromStdU16String(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(d.bytes);
        // Closing flushes the bytes to disk before LoadFromFile opens the same path.
        file.close();
        // Each pass starts with a picture loaded, so an empty reference afterwards shows that
        // LoadFromFile removed it.
        KVBitmapRef ref;
        ref.LoadFromResource(9001);
        ASSERT_TRUE(ref.HasPicture());
        // True here means that the file could be opened, not that a picture came out of it;
        // callers have to ask HasPicture.
        EXPECT_TRUE(ref.LoadFromFile(path)) << d.name;
        EXPECT_FALSE(ref.HasPicture()) << d.name;
        EXPECT_EQ(ref.GetWidth(), 0) << d.name;
    }
}

TEST(BitmapRef, LoadsOurOwnPicturesByNumber) {
    KVBitmapRef ref;
    ref.LoadFromResource(9001);
    ASSERT_TRUE(ref.HasPicture());
    EXPECT_EQ(ref.GetWidth(), 3);
    EXPECT_EQ(ref.GetHeight(), 2);
    EXPECT_EQ(Pixels(ref.GetContext()), kThreeByTwo);
    for (const int32_t unknown : {0, -1, 9002, 218}) {
        // Loaded again before each unknown number, as the previous pass left the reference empty.
        // An unknown number must drop the old picture, unlike a file that cannot be opened.
        ref.LoadFromResource(9001);
        ref.LoadFromResource(unknown);
        EXPECT_FALSE(ref.HasPicture()) << unknown;
    }
}
