// The month calendar in its dialog host, drawn offscreen into calendar.png under the build
// folder for a person to look at: March 2009 with day kinds 1-3 and a selected range. The
// colours of a few cells are checked by their pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include "framework/services/date_time.h"
#include "ui/qt/wnd_win.h"
#include "ui/view/calendar_ctrl.h"
#include "ui/view/window_view.h"

namespace {

double Ole(int32_t year, int32_t month, int32_t day) {
    CZRDateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    return d.ToOleDate();
}

// Weekends are kind 2 (non-working), 16-20 March kind 3 (an exception), the rest kind 1.
class KindsListener : public IZRCalendarCtrlListener {
public:
    int32_t GetDayKind(CZRCalendarCtrl*, double date) override {
        CZRDateTime d;
        d.FromOleDate(date);
        if (d.dayOfWeek == 0 || d.dayOfWeek == 6) {
            return 2;
        }
        if (date >= Ole(2009, 3, 16) && date <= Ole(2009, 3, 20)) {
            return 3;
        }
        return 1;
    }
};

QRgb PixelAtCell(const QImage& image, const CZRCalendarCtrl& cal, int column, int row) {
    const CZRRect r = cal.CellRect(column, row);
    return image.pixel(static_cast<int>(r.left + 4), static_cast<int>(r.top + 4));
}

TEST(CalendarPictureTest, MarchWithDayKindsAndASelection) {
    CWZRWndWin host;
    host.resize(224, 172);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    CZRCalendarCtrl cal;
    KindsListener listener;
    cal.SetListener(&listener);
    host.GetView()->AddListener(&cal);
    cal.SetDate(Ole(2009, 3, 10));
    // Click 10 March, Shift-click 12 March: 10 to 12 March selected.
    const CZRRect from = cal.CellRect(2, 2);
    cal.OnLButtonDown(from.left + 5, from.top + 5, 0);
    cal.OnLButtonUp(from.left + 5, from.top + 5, 0);
    const CZRRect to = cal.CellRect(4, 2);
    cal.OnLButtonDown(to.left + 5, to.top + 5, kZRShift);
    cal.OnLButtonUp(to.left + 5, to.top + 5, 0);
    std::vector<double> dates;
    cal.GetSelectedDates(dates);
    ASSERT_EQ(dates.size(), 3u);

    const QImage image = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral("pictures"));
    const QString path = QDir(QStringLiteral("pictures")).absoluteFilePath("calendar.png");
    ASSERT_TRUE(image.save(path));

    const QRgb highlight = host.palette().color(QPalette::Highlight).rgb();
    EXPECT_EQ(PixelAtCell(image, cal, 3, 2), highlight);            // 11 March, selected
    EXPECT_EQ(PixelAtCell(image, cal, 1, 2), qRgb(255, 255, 255));  // 9 March, kind 1
    EXPECT_EQ(PixelAtCell(image, cal, 0, 1), qRgb(155, 155, 155));  // 1 March, a Sunday
    EXPECT_EQ(PixelAtCell(image, cal, 2, 3), qRgb(200, 200, 200));  // 17 March, kind 3
    EXPECT_EQ(PixelAtCell(image, cal, 1, 0), qRgb(255, 255, 255));  // 23 February, kind 1
    host.GetView()->RemoveListener(&cal);
}

}  // namespace
