// A sheet of task bars painted through the QPainter backend into task_bars.png under the build
// folder, for a person to look at: a task 40 % complete with its text, a phase with completion,
// a milestone, deadlines left and right of a bar, a critical bar, a link-drag halo and a
// drag-preview copy, in the chart's colours. Checked by features: the fills inside each body
// and its completed part, and nothing painted outside a bar's repaint rectangle.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "task_bar_fixture.h"
#include "ui/qt/gdi_plus_draw.h"

namespace hmp::gantt::test {
namespace {

constexpr double kScale = 3.0;
constexpr int kWidth = 720;
constexpr int kHeight = 560;

QImage Blank() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Paints the bars at three times their chart size.
void Paint(QImage& image, const std::vector<CQLDTaskDrawing*>& bars) {
    CKVGdiPlusDraw graphics(&image);
    graphics.SetAntialias(true);
    graphics.Scale(kScale, kScale);
    for (CQLDTaskDrawing* bar : bars) {
        bar->Draw(graphics, nullptr);
    }
}

QColor At(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

bool Bluish(const QColor& c) {
    return c.blue() > c.red() + 40 && c.blue() > c.green() + 40;
}
bool Greenish(const QColor& c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}

// The repaint rectangle of a bar, in pixels.
QRect RepaintPixels(CQLDTaskDrawing* bar) {
    CZRRect rect = bar->GetBounds();
    bar->AdjustInvalidRect(rect);
    return QRect(QPoint(static_cast<int>(rect.left * kScale), static_cast<int>(rect.top * kScale)),
                 QPoint(static_cast<int>(rect.right * kScale) - 1,
                        static_cast<int>(rect.bottom * kScale) - 1));
}

struct Sheet {
    Sheet() {
        k.UseChartColours();
        task = k.NewBar(CQLDTaskDrawing::kTask, 20.0, 120.0, 20.0, 60.0);
        phase = k.NewBar(CQLDTaskDrawing::kPhase, 20.0, 160.0, 40.0, 75.0);
        milestone = k.NewBar(CQLDTaskDrawing::kMilestone, 60.0, 60.0, 60.0);
        left_deadline = k.NewBar(CQLDTaskDrawing::kTask, 40.0, 110.0, 80.0, 40.0);
        right_deadline = k.NewBar(CQLDTaskDrawing::kTask, 40.0, 110.0, 100.0, 70.0);
        critical = k.NewBar(CQLDTaskDrawing::kTask, 20.0, 100.0, 120.0, 45.0);
        halo = k.NewBar(CQLDTaskDrawing::kTask, 20.0, 100.0, 140.0, 30.0);
        moved = k.NewBar(CQLDTaskDrawing::kTask, 20.0, 100.0, 160.0, 50.0);
        k.InBracket([&] {
            task->SetText(u"Ann Lee [40%]");
            phase->SetText(u"a phase shows no text");
            milestone->SetText(u"Review");
            left_deadline->SetDeadline(25.0, true);
            right_deadline->SetDeadline(150.0, true);
            right_deadline->SetText(u"Bob");
            critical->SetCritical(true);
            critical->SetText(u"critical");
            moved->SetText(u"moved");
        });
        halo->SetHighlighted(true);
        k.InBracket([&] { preview = dynamic_cast<CQLDTaskDrawing*>(moved->Clone()); });
        preview->SetTemporary(true);
        k.InBracket([&] { preview->SetBarSpan(50.0, 130.0, 166.0); });
    }
    std::vector<CQLDTaskDrawing*> All() const {
        return {task,     phase, milestone, left_deadline, right_deadline,
                critical, halo,  moved,     preview};
    }

    BarKernel k;
    CQLDTaskDrawing* task = nullptr;
    CQLDTaskDrawing* phase = nullptr;
    CQLDTaskDrawing* milestone = nullptr;
    CQLDTaskDrawing* left_deadline = nullptr;
    CQLDTaskDrawing* right_deadline = nullptr;
    CQLDTaskDrawing* critical = nullptr;
    CQLDTaskDrawing* halo = nullptr;
    CQLDTaskDrawing* moved = nullptr;
    CQLDTaskDrawing* preview = nullptr;
};

TEST(TaskBarPicture, SheetOfBarsInTheChartColours) {
    Sheet sheet;
    ASSERT_NE(sheet.preview, nullptr);
    QImage image = Blank();
    // The first paint measures the texts; the second paints with their widths known.
    Paint(image, sheet.All());
    image = Blank();
    Paint(image, sheet.All());
    QDir().mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(image.save(QDir(QStringLiteral("pictures")).absoluteFilePath("task_bars.png")));

    // Task 20..120 on centre 20, 40 completed: green up to 60, blue after.
    EXPECT_TRUE(Bluish(At(image, 90.0, 24.0))) << At(image, 90.0, 24.0).name().toStdString();
    EXPECT_TRUE(Greenish(At(image, 40.0, 20.0))) << At(image, 40.0, 20.0).name().toStdString();
    // The body is dark blue at the bottom, light blue at the top.
    EXPECT_LT(At(image, 90.0, 24.0).lightness(), At(image, 90.0, 16.0).lightness());
    EXPECT_LT(At(image, 40.0, 24.0).lightness(), At(image, 40.0, 16.0).lightness());
    // The text stands right of the bar.
    bool text = false;
    for (double x = 127.0; x < 170.0 && !text; x += 0.34) {
        for (double y = 16.0; y < 24.0 && !text; y += 0.34) {
            text = At(image, x, y).lightness() < 128;
        }
    }
    EXPECT_TRUE(text);
    // Phase 20..160 on centre 40: its upper half grey-dark, completed part green; its feet.
    EXPECT_TRUE(Greenish(At(image, 60.0, 37.0)));
    const QColor phase = At(image, 120.0, 37.0);
    EXPECT_LT(std::abs(phase.red() - phase.blue()), 20);
    EXPECT_LT(phase.lightness(), 160);
    EXPECT_LT(At(image, 21.0, 43.0).lightness(), 160);    // left foot
    EXPECT_EQ(At(image, 40.0, 43.0), QColor(Qt::white));  // between the feet
    // Milestone around 60 on centre 60: light yellow at the top, orange at the bottom.
    const QColor top = At(image, 60.0, 57.0);
    const QColor bottom = At(image, 60.0, 63.5);
    EXPECT_GT(top.red(), 220);
    EXPECT_GT(top.green(), 200);
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.green(), 150);
    EXPECT_LT(bottom.blue(), 100);
    // The deadline markers point down at 25 and at 150.
    EXPECT_GT(At(image, 25.0, 83.0).red(), 200);
    EXPECT_LT(At(image, 25.0, 83.0).blue(), 150);
    EXPECT_GT(At(image, 150.0, 100.0).red(), 200);
    // The critical outline is light red just outside the bar.
    const QColor outline = At(image, 60.0, 114.5);
    EXPECT_GT(outline.red(), 200);
    EXPECT_LT(outline.green(), 190);
    // The halo tints the chart green around the bar.
    const QColor around = At(image, 60.0, 133.0);
    EXPECT_GT(around.green(), around.red() + 20);
    EXPECT_LT(around.green(), 250);
    // The preview copy, half transparent, lets the white show through.
    const QColor copy = At(image, 120.0, 168.0);
    const QColor real = At(image, 90.0, 164.0);
    EXPECT_TRUE(Bluish(copy));
    EXPECT_GT(copy.lightness(), real.lightness() + 20);
}

TEST(TaskBarPicture, EachBarPaintsOnlyInsideItsRepaintRectangle) {
    Sheet sheet;
    QImage measure = Blank();
    Paint(measure, sheet.All());
    int index = 0;
    for (CQLDTaskDrawing* bar : sheet.All()) {
        ++index;
        QImage image = Blank();
        Paint(image, {bar});
        const QRect allowed = RepaintPixels(bar);
        int outside = 0;

        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                    continue;
                }
                (allowed.contains(x, y) ? inside : outside)++;
            }
        }
        EXPECT_EQ(outside, 0) << "bar " << index;
        EXPECT_GT(inside, 0) << "bar " << index;
    }
}

}  // namespace
}  // namespace hmp::gantt::test
