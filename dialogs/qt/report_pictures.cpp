/*
 * Paints the pictures of the report list and the wizard at run time with QPainter. Both public
 * functions map a number to a Motif and a tint and hand them to Draw, which fills a transparent
 * pixmap with a rounded gradient card and lets DrawMotif paint the motif on top. Most measures are
 * fractions of the rectangle passed in, so one motif can serve several sizes. Pen and brush stay
 * set on the shared painter from one step to the next, so the order of the set and draw calls
 * matters.
 */
#include "dialogs/qt/report_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "dialogs/report_wizard_dlg_controller.h"
#include "reports/report_param.h"

namespace hmp::dialogs_qt {
namespace {

// What is drawn, independent of size and tint, so several ids can share one value. The switch in
// DrawMotif has no default: a new value without a case there would leave an empty card.
enum class Motif {
    kTasks,
    kUnstarted,
    kCompleted,
    kInProgress,
    kTopLevel,
    kPeople,
    kPeopleTime,
    kCosts,
    kOverview,
    kOverload,
    kColumns,
    kProjects,
    kDates,
    kInterval,
    kLevels,
    kFinish,
    kPage,
};

// Shared palette. Outlines and pale fills are derived from these with darker() and lighter(), so
// changing one base colour moves its shades along with it.
const QColor kInk(60, 72, 96);
const QColor kBar(79, 129, 189);
const QColor kDone(84, 160, 92);
const QColor kWarn(200, 64, 56);
const QColor kGold(222, 172, 48);

// The card under a motif: a diagonal gradient from white at the top left to the tint at the bottom
// right, edged with a darker shade of the same tint.
void Background(QPainter& p, const QRectF& r, const QColor& tint) {
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0.0, Qt::white);
    fill.setColorAt(1.0, tint);
    p.setPen(QPen(tint.darker(130), 1.0));
    p.setBrush(fill);
    // A pen of width 1 is centred on the outline, so the rectangle is pulled in by half a pixel.
    // For a width of 185 the edge runs from 0.5 to 184.5 and its stroke ends exactly at 0 and 185
    // instead of being cut off.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Bars of a Gantt chart in the box; `fill` of each bar done (0..1), negative for hollow.
void Bars(QPainter& p, const QRectF& box, const std::vector<std::pair<double, double>>& spans,
          const std::vector<double>& fill, const QColor& colour) {
    // Each span gets an equal row and its bar fills the middle half of it: in a box 100 high, four
    // spans give rows of 25 and the first bar lies between 6.25 and 18.75. The loop reads `fill`
    // with the same index, so it needs at least as many entries as `spans`.
    const double row = box.height() / static_cast<double>(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const QRectF bar(box.left() + spans[i].first * box.width(),
                         box.top() + row * static_cast<double>(i) + row * 0.25,
                         (spans[i].second - spans[i].first) * box.width(), row * 0.5);
        p.setPen(QPen(colour.darker(140), 1.0));
        // Zero is not hollow: it gives a pale bar without a done part, while a negative value
        // gives a white one.
        p.setBrush(fill[i] < 0 ? QBrush(Qt::white) : QBrush(colour.lighter(150)));
        p.drawRect(bar);
        // The done part is laid over the left of the pale bar in full colour: 0.8 of a bar 50 wide
        // covers 40.
        if (fill[i] > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRect(QRectF(bar.left(), bar.top(), bar.width() * fill[i], bar.height()));
        }
    }
}

// Draws a head and shoulders around the point `at`, not below it. The head reaches 0.83 of `size`
// above the point (0.55 plus the radius 0.28) and the body ends 0.45 below it, so the figure is
// 1.28 times `size` high; callers must place it with that in mind.
void Person(QPainter& p, QPointF at, double size, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at + QPointF(0, -size * 0.55), size * 0.28, size * 0.28);
    QPainterPath body;
    body.moveTo(at + QPointF(-size * 0.45, size * 0.45));
    // The two curves meet at the neck and use the upper outer corners as control points, which
    // rounds the shoulders; closing the path adds the straight lower edge.
    body.quadTo(at + QPointF(-size * 0.45, -size * 0.2), at + QPointF(0, -size * 0.2));
    body.quadTo(at + QPointF(size * 0.45, -size * 0.2), at + QPointF(size * 0.45, size * 0.45));
    body.closeSubpath();
    p.drawPath(body);
}

void PageWithLines(QPainter& p, const QRectF& page, int lines) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(kInk.lighter(160), 2.0));
    // Dividing by one more than the number of lines keeps the first and last line off the page's
    // edges: five lines on a page 60 high are 10 apart, from 10 to 50.
    const double step = page.height() / (lines + 1);
    for (int i = 1; i <= lines; ++i) {
        const double y = page.top() + step * i;
        // Every third line is shorter, like the end of a paragraph. With the factor 0.9 below, a
        // long line runs from 10 to 82 percent of the page's width and a short one from 10 to 59.5
        // percent.
        const double w = (i % 3 == 0 ? 0.55 : 0.8) * page.width();
        p.drawLine(QPointF(page.left() + page.width() * 0.1, y),
                   QPointF(page.left() + page.width() * 0.1 + w * 0.9, y));
    }
}

void Coins(QPainter& p, const QRectF& box) {
    // Five column widths for four bars: the last bar ends at 4.2 widths, which leaves some room at
    // the right.
    const double w = box.width() / 5.0;
    const double heights[] = {0.35, 0.6, 0.45, 0.85};
    for (int i = 0; i < 4; ++i) {
        const double h = box.height() * heights[i];
        p.setPen(QPen(kBar.darker(140), 1.0));
        p.setBrush(kBar);
        p.drawRect(QRectF(box.left() + w * (i + 0.5), box.bottom() - h, w * 0.7, h));
    }
    p.setPen(QPen(kGold.darker(150), 1.5));
    p.setBrush(kGold);
    // The coin's centre lies 1.2 radii from the top and right edges, so a gap of 0.2 radii
    // remains. The text rectangle further down is the square around that circle, which centres the
    // sign on the coin.
    const double r = box.height() * 0.16;
    p.drawEllipse(QPointF(box.right() - r * 1.2, box.top() + r * 1.2), r, r);
    p.setPen(QPen(kGold.darker(170), 2.0));
    p.drawText(QRectF(box.right() - r * 2.2, box.top() + r * 0.2, r * 2, r * 2), Qt::AlignCenter,
               QStringLiteral("$"));
}

// A month sheet: a red header over the top fifth, then five rows of seven cells in the remaining
// 80 percent.
void Calendar(QPainter& p, const QRectF& box) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setBrush(kWarn);
    p.drawRect(QRectF(box.left(), box.top(), box.width(), box.height() * 0.2));
    const double cw = box.width() / 7.0;
    const double ch = box.height() * 0.8 / 5.0;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 7; ++col) {
            // Two pixels are taken off each side of a cell, so neighbours are 4 pixels apart
            // without any grid lines.
            const QRectF cell(box.left() + col * cw + 2,
                              box.top() + box.height() * 0.2 + row * ch + 2, cw - 4, ch - 4);
            // Cells are counted row by row from 0. The marked period runs from 9 (second row,
            // third cell) to 19 (third row, sixth cell), 11 cells in all, so it visibly wraps over
            // a week's end.
            const bool in_period = row * 7 + col >= 9 && row * 7 + col <= 19;
            p.setPen(Qt::NoPen);
            p.setBrush(in_period ? kBar.lighter(140) : QColor(230, 232, 238));
            p.drawRect(cell);
        }
    }
}

void DrawMotif(QPainter& p, Motif motif, const QRectF& r) {
    // The margin is 12 percent at each side and 14 percent above and below: a picture of 185 by
    // 140 leaves 140.6 by 100.8 for the motif.
    const QRectF inner =
        r.adjusted(r.width() * 0.12, r.height() * 0.14, -r.width() * 0.12, -r.height() * 0.14);
    // Staggered start and end shares for the four plain task motifs, which differ just in fill and
    // colour.
    const std::vector<std::pair<double, double>> spans{
        {0.0, 0.45}, {0.2, 0.6}, {0.35, 0.9}, {0.55, 1.0}};
    switch (motif) {
        case Motif::kTasks:
            Bars(p, inner, spans, {0.0, 0.0, 0.0, 0.0}, kBar);
            break;
        case Motif::kUnstarted:
            Bars(p, inner, spans, {-1, -1, -1, -1}, kBar);
            break;
        case Motif::kCompleted:
            Bars(p, inner, spans, {1, 1, 1, 1}, kDone);
            break;
        case Motif::kInProgress:
            Bars(p, inner, spans, {0.8, 0.5, 0.3, 0.1}, kBar);
            break;
        case Motif::kTopLevel: {
            // Two bars end to end, the second starting where the first stops, in a greyer colour
            // than ordinary tasks.
            Bars(p, inner, {{0.0, 0.5}, {0.5, 1.0}}, {0.0, 0.0}, kInk.lighter(140));
            break;
        }
        case Motif::kPeople:
        case Motif::kPeopleTime: {
            const double size = inner.height() * 0.38;
            Person(p, QPointF(inner.left() + size * 0.6, inner.top() + size * 0.8), size, kBar);
            Person(p, QPointF(inner.left() + size * 0.6, inner.bottom() - size * 0.5), size, kDone);
            const QRectF bars(inner.left() + size * 1.4, inner.top(), inner.width() - size * 1.4,
                              inner.height());
            // The two motifs differ in the done share alone: half of each bar for kPeopleTime,
            // none for kPeople.
            Bars(p, bars, {{0.0, 0.6}, {0.3, 1.0}},
                 motif == Motif::kPeopleTime ? std::vector<double>{0.5, 0.5}
                                             : std::vector<double>{0.0, 0.0},
                 kBar);
            break;
        }
        case Motif::kCosts:
            Coins(p, inner);
            break;
        case Motif::kOverview:
        case Motif::kPage:
            // The page's width comes from the height (0.76 of it) and is centred, so a wide
            // picture does not stretch the sheet.
            PageWithLines(p,
                          QRectF(inner.center().x() - inner.height() * 0.38, inner.top(),
                                 inner.height() * 0.76, inner.height()),
                          motif == Motif::kOverview ? 8 : 5);
            if (motif == Motif::kOverview) {
                p.setPen(Qt::NoPen);
                p.setBrush(kGold);
                // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three
                // o'clock, so 270 * 16 is three quarters of a circle.
                p.drawPie(QRectF(inner.right() - inner.height() * 0.45, inner.top(),
                                 inner.height() * 0.4, inner.height() * 0.4),
                          0, 270 * 16);
            }
            break;
        case Motif::kOverload: {
            const double size = inner.height() * 0.45;
            Person(p, QPointF(inner.left() + size * 0.6, inner.center().y()), size, kWarn);
            const QRectF chart(inner.left() + size * 1.4, inner.top(), inner.width() - size * 1.4,
                               inner.height());
            const double heights[] = {0.5, 0.9, 0.4, 1.0};
            const double w = chart.width() / 4.0;
            // The limit lies at 60 percent of the chart's height. Since y grows downwards, a bar
            // is over the limit when its top is smaller than `limit`: the bars of 0.9 and 1.0 turn
            // red, those of 0.5 and 0.4 stay blue.
            const double limit = chart.bottom() - chart.height() * 0.6;
            for (int i = 0; i < 4; ++i) {
                const double h = chart.height() * heights[i];
                p.setPen(Qt::NoPen);
                p.setBrush(chart.bottom() - h < limit ? kWarn : kBar);
                p.drawRect(QRectF(chart.left() + w * i + 2, chart.bottom() - h, w - 4, h));
            }
            // Drawn after the bars so that the dashed limit stays visible across the tall ones.
            p.setPen(QPen(kInk, 1.5, Qt::DashLine));
            p.drawLine(QPointF(chart.left(), limit), QPointF(chart.right(), limit));
            break;
        }
        case Motif::kColumns: {
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(inner);
            p.setBrush(kBar.lighter(150));
            p.drawRect(QRectF(inner.left(), inner.top(), inner.width(), inner.height() * 0.18));
            for (int c = 1; c < 3; ++c) {
                const double x = inner.left() + inner.width() * c / 3.0;
                p.drawLine(QPointF(x, inner.top()), QPointF(x, inner.bottom()));
            }
            // Five lines split the 82 percent below the header into six equal rows; the first line
            // lies at about 0.317 of the height.
            for (int row = 1; row < 6; ++row) {
                const double y = inner.top() + inner.height() * (0.18 + 0.82 * row / 6.0);
                p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
            }
            break;
        }
        case Motif::kProjects:
            // Painted from back to front, so that folder 0 covers the others. Each one further
            // back is shifted 8 percent right and up and is 15 points lighter; lighter(100) leaves
            // the front one's colour as it is.
            for (int i = 2; i >= 0; --i) {
                const QRectF folder(inner.left() + i * inner.width() * 0.08,
                                    inner.top() + inner.height() * (0.25 - i * 0.08),
                                    inner.width() * 0.8, inner.height() * 0.6);
                p.setPen(QPen(kGold.darker(150), 1.2));
                p.setBrush(kGold.lighter(100 + i * 15));
                p.drawRect(folder);
                p.drawRect(QRectF(folder.left(), folder.top() - inner.height() * 0.07,
                                  folder.width() * 0.35, inner.height() * 0.07));
            }
            break;
        case Motif::kDates:
            // The height is taken from the width and centred, because the wizard's picture is tall
            // and narrow. At 110 by 260 the calendar is 83.6 by about 75.2, which makes its cells
            // nearly square, about 12 by 12.
            Calendar(p, QRectF(inner.left(), inner.center().y() - inner.width() * 0.45,
                               inner.width(), inner.width() * 0.9));
            break;
        case Motif::kInterval: {
            p.setPen(QPen(kInk, 1.5));
            const double y = inner.center().y();
            p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
            for (int i = 0; i <= 8; ++i) {
                const double x = inner.left() + inner.width() * i / 8.0;
                // Ticks 0, 4 and 8 are the long ones. They reach 14 pixels below the axis, so the
                // bars starting at 20 stay clear of them.
                const double h = i % 4 == 0 ? 14 : 7;
                p.drawLine(QPointF(x, y - h), QPointF(x, y + h));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(kBar.lighter(140));
            p.drawRect(QRectF(inner.left(), y + 20, inner.width() * 0.5, 14));
            p.setBrush(kBar);
            p.drawRect(QRectF(inner.left() + inner.width() * 0.5, y + 20, inner.width() * 0.5, 14));
            break;
        }
        case Motif::kLevels: {
            p.setPen(QPen(kInk, 1.5));
            const double step = inner.height() / 6.0;
            // An outline going two levels down and back up. Each level indents by 18 percent of
            // the width: a bar at depth 2 starts at 36 percent and ends at 86 percent. The colour
            // follows the depth as well.
            const int depth[] = {0, 1, 2, 2, 1, 0};
            for (int i = 0; i < 6; ++i) {
                const double x = inner.left() + depth[i] * inner.width() * 0.18;
                const double y = inner.top() + step * (i + 0.5);
                p.setBrush(depth[i] == 0 ? kInk : depth[i] == 1 ? kBar : kBar.lighter(150));
                p.drawRect(QRectF(x, y - step * 0.25, inner.width() * 0.5, step * 0.5));
            }
            break;
        }
        case Motif::kFinish: {
            PageWithLines(p,
                          QRectF(inner.left(), inner.top() + inner.height() * 0.15,
                                 inner.width() * 0.8, inner.height() * 0.7),
                          6);
            // The tick comes after the page so that it lies over its lower right corner. It runs
            // from 60 to 90 percent of the width, while the page ends at 80.
            p.setPen(QPen(kDone, 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            const QPointF c(inner.right() - inner.width() * 0.25,
                            inner.bottom() - inner.height() * 0.2);
            tick.moveTo(c + QPointF(-inner.width() * 0.15, 0));
            tick.lineTo(c + QPointF(-inner.width() * 0.05, inner.height() * 0.08));
            tick.lineTo(c + QPointF(inner.width() * 0.15, -inner.height() * 0.12));
            p.drawPath(tick);
            break;
        }
    }
}

QPixmap Draw(Motif motif, QSize size, const QColor& tint) {
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined until filled. The transparent fill also keeps the
    // corners outside the rounded card see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    Background(p, r, tint);
    DrawMotif(p, motif, r);
    return pixmap;
}

// Ids 1134 to 1137 and 1138 to 1141 give the same four motifs in the same order; the tint chosen
// in ReportPicture is what tells the two rows apart.
Motif MotifOfBitmap(int32_t id) {
    switch (id) {
        case 1134:
        case 1143:
            return Motif::kTasks;
        case 1135:
        case 1139:
            return Motif::kUnstarted;
        case 1136:
        case 1140:
            return Motif::kCompleted;
        case 1137:
        case 1141:
            return Motif::kInProgress;
        case 1138:
            return Motif::kTasks;
        case 1142:
            return Motif::kTopLevel;
        case 1144:
        case 1145:
            return Motif::kPeople;
        case 1150:
            return Motif::kPeopleTime;
        case 1146:
        case 1147:
        case 1151:
            return Motif::kCosts;
        case 1148:
        case 1149:
            return Motif::kOverview;
        case 1152:
            return Motif::kOverload;
        default:
            return Motif::kPage;
    }
}

}  // namespace

QPixmap ReportPicture(int32_t bitmap_id, QSize size) {
    // Reports over a period get a warmer tint than their all-time twins.
    const bool period = bitmap_id >= 1138 && bitmap_id <= 1141;
    const bool group =
        bitmap_id == 1143 || bitmap_id == 1144 || bitmap_id == 1146 || bitmap_id == 1148;
    // The group ids lie outside the period range, so the order of the two tests does not matter.
    // For example 1136 and 1140 both show completed bars, the first on the greenish default and
    // the second on the warm tint, while 1143 shows plain tasks on the bluish one.
    const QColor tint = group    ? QColor(214, 222, 236)
                        : period ? QColor(240, 226, 204)
                                 : QColor(222, 234, 226);
    return Draw(MotifOfBitmap(bitmap_id), size, tint);
}

QPixmap ReportWizardPicture(int32_t page_kind, QSize size) {
    // The start value serves the Finish page and any kind without a case below, so a new parameter
    // kind shows the tick until it gets its own motif.
    Motif motif = Motif::kFinish;
    switch (page_kind) {
        case kParamColumns:
            motif = Motif::kColumns;
            break;
        case kParamProjects:
            motif = Motif::kProjects;
            break;
        case kParamResources:
            motif = Motif::kPeople;
            break;
        case kParamDatePeriod:
            motif = Motif::kDates;
            break;
        case kParamTimeInterval:
            motif = Motif::kInterval;
            break;
        case kParamLevelTasks:
            motif = Motif::kLevels;
            break;
        default:
            break;
    }
    return Draw(motif, size, QColor(214, 222, 236));
}

}  // namespace hmp::dialogs_qt
