// The Qt hosts, offscreen: events from QTest and hand-made Qt events reach the views as the
// bridge's notifications; printing goes to PDF; drops and drags go through MIME data; the
// message box answers as its flags say.

#include "ui/qt/view_win.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "framework/services/clp_brd_format_manager.h"
#include "framework/services/ole_drag_drop.h"
#include "platform/clipboard.h"
#include "tests/ui/logging_probe_view.h"
#include "ui/graphics/graphics.h"
#include "ui/qt/mime_formats.h"
#include "ui/qt/qt_drag_drop.h"
#include "ui/qt/qt_message_box.h"
#include "ui/qt/wnd_win.h"
#include "ui/view/tool_tip_controller.h"
#include "ui/view/window_view.h"

namespace {

using hmp::test::Num;

// Colour of the 50 x 50 cell at view point (x, y) of the sample view.
QColor CellColor(int x, int y) {
    // Integer division gives all points of a cell the same indices, so Draw can pass a cell's
    // corner and a test a point inside it and get the same colour. Point (190, 140) is in cell (3,
    // 2): hue 3 * 37 + 2 * 11 = 133, saturation 90 + 26 = 116, value 235.
    const int cx = x / 50;
    const int cy = y / 50;
    return QColor::fromHsv((cx * 37 + cy * 11) % 360, 90 + (cy * 13) % 120, 235);
}

// A view over a 1000 x 800 sheet of coloured cells with their numbers; it logs what reaches it
// and prints a page count of its own.
class SampleView : public hmp::test::LoggingProbeView {
public:
    // GetPageCount reports this number, while the title in PrintPage has "of 3" as fixed text, so
    // a test that changes it gets titles that disagree.
    int32_t pages = 3;
    // Page numbers in the order PrintPage was called, so a test can check both the count and the
    // sequence.
    std::vector<int32_t> printed;
    std::u16string dropped;
    CZRPoint dropPoint;

    // Paints only the cells that r touches, so the same code serves window repaints and the part
    // of the sheet shown on a printed page.
    void Draw(IKVGraphics* g, CZRRect r) override {
        // Turns r into a half-open range of cells, held to the 20 columns and 16 rows of the
        // sheet. With r.left = 150 and r.right = 550, x0 is 3 and x1 is 12, so columns 3 to 11 are
        // painted. The + 1 takes in a cell that is only partly covered; an edge exactly on a cell
        // line costs one extra column or row.
        const int x0 = std::max(0, static_cast<int>(r.left) / 50);
        const int y0 = std::max(0, static_cast<int>(r.top) / 50);
        const int x1 = std::min(20, static_cast<int>(r.right) / 50 + 1);
        const int y1 = std::min(16, static_cast<int>(r.bottom) / 50 + 1);
        // White goes down over the whole of r first, so whatever part of r lies beyond the sheet
        // is painted too.
        const CKVBrush page(hmp::ui::kBrushSolid, 0xFFFFFF, 0xFFFFFF);
        g->BeginPath();
        g->AddRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
        g->FillPath(page);
        const CKVPen grid(KV_COLOR(0x404040), 1.0, hmp::ui::kPenSolid);
        const CKVFont font(u"Arial", 9.0);
        const CKVBrush ink(hmp::ui::kBrushSolid, 0x202020, 0x202020);
        for (int cy = y0; cy < y1; ++cy) {
            for (int cx = x0; cx < x1; ++cx) {
                const QColor c = CellColor(cx * 50, cy * 50);
                // The drawing interface takes colours with red in the lowest byte and blue in the
                // third, the reverse of QRgb, so the channels are packed by hand.
                const uint32_t rgb = static_cast<uint32_t>(c.red()) |
                                     (static_cast<uint32_t>(c.green()) << 8) |
                                     (static_cast<uint32_t>(c.blue()) << 16);
                g->BeginPath();
                g->AddRectangle(cx * 50, cy * 50, 50, 50);
                g->FillAndStrokePath(grid, CKVBrush(hmp::ui::kBrushSolid, rgb, rgb));
                // A letter for the column and one digit for the row. Columns run from A to T, but
                // rows 10 to 15 repeat the digits 0 to 5: cell (3, 12) is labelled D2, as is cell
                // (3, 2).
                const std::u16string label =
                    std::u16string(1, u'A' + cx % 26) + static_cast<char16_t>(u'0' + cy % 10);
                g->DrawTextAt(cx * 50 + 6, cy * 50 + 6, label.c_str(),
                              static_cast<int32_t>(label.size()), font, &ink, nullptr);
            }
        }
    }
    // The area matches the 20 x 16 cells that Draw paints and is larger than the 400 x 300 fixture
    // window both ways, so both scroll bars have somewhere to go. The tests' expected scroll
    // limits are worked out from its 800 height.
    void OnAttachedHook() override { SetScrollArea(CZRRect(0, 0, 1000, 800)); }
    void OnMoveUp(uint32_t) override { log.push_back("MoveUp"); }
    int32_t OnMouseLeave(double, double, uint32_t) override {
        log.push_back("Leave");
        return 1;
    }
    // The flags are logged here but not in OnLButtonUp, so tests can check modifiers only on the
    // press.
    int32_t OnLButtonDown(double x, double y, uint32_t f) override {
        log.push_back("LDown(" + Num(x) + "," + Num(y) + "," + Num(f) + ")");
        return 1;
    }
    int32_t OnLButtonUp(double x, double y, uint32_t) override {
        log.push_back("LUp(" + Num(x) + "," + Num(y) + ")");
        return 1;
    }
    int32_t OnLButtonDblClk(double x, double y, uint32_t) override {
        log.push_back("LDbl(" + Num(x) + "," + Num(y) + ")");
        return 1;
    }
    int32_t OnMButtonUp(double, double, uint32_t) override {
        log.push_back("MUp");
        return 1;
    }
    void GetPageCount(int32_t& n) override { n = pages; }
    // Pages are numbered from 1. The title takes the last digit of the number, and the sheet is
    // drawn with its origin moved to (20, 60), below the title. The push and pop keep that shift
    // from outlasting the call. Draw rounds up to whole cells, so a 400 x 300 request paints 9
    // columns and 7 rows.
    void PrintPage(int32_t page, IKVGraphics* g) override {
        printed.push_back(page);
        const CKVFont font(u"Arial", 20.0);
        const CKVBrush ink(hmp::ui::kBrushSolid, 0x000000, 0x000000);
        const std::u16string title = u"Page " + std::u16string(1, u'0' + page % 10) + u" of 3";
        g->DrawTextAt(20, 16, title.c_str(), static_cast<int32_t>(title.size()), font, &ink,
                      nullptr);
        g->PushTransform();
        g->Translate(20, 60);
        Draw(g, CZRRect(0, 0, 400, 300));
        g->PopTransform();
    }
    // Picks the Unicode text format wherever it stands in the offered list, and returns 0 when it
    // is not there.
    int32_t ChooseDropFormat(const int32_t* formats, int32_t count, IZRView*) override {
        for (int32_t i = 0; i < count; ++i) {
            if (formats[i] == g_cfZRUnicodeString) {
                return formats[i];
            }
        }
        return 0;
    }
    bool CanAcceptDrag(const int32_t*, int32_t, CZRPoint*, IZRView*) override { return true; }
    bool CanDropAt(CZRPoint*, IZRView*) override { return true; }
    // Copies the point as well as the text, because p is only a pointer handed in by the caller.
    void OnDropText(const std::u16string& text, CZRPoint* p, IZRView*) override {
        dropped = text;
        dropPoint = *p;
    }
};

// Counts middle presses as they arrive at the host's own virtual method, then passes them to the
// base class. Without that call the override would replace the host's handling, which the panning
// tests rely on.
class MiddleCountingHost : public CWZRViewWin {
public:
    int32_t middle = 0;
    int32_t OnMButtonDown(double x, double y, uint32_t flags) override {
        ++middle;
        return CWZRViewWin::OnMButtonDown(x, y, flags);
    }
};

// Shows a real 400 x 300 host with a SampleView listening. The view is declared after the host and
// so is destroyed first, which is why TearDown must take it off the bridge's listeners.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts the Qt drag and drop system in place before the host's window is created. The
        // system is process-wide, so TearDown has to put the in-process one back for tests that
        // run later.
        hmp::qt::InstallQtDragDrop();
        host_.resize(400, 300);
        host_.Create();
        host_.GetView()->AddListener(&view_);
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
        // Empties the log of whatever creation and showing put there. Take hands over the entries
        // and clears them, so each check sees only what happened since the last one.
        view_.Take();
    }
    void TearDown() override {
        host_.GetView()->RemoveListener(&view_);
        host_.hide();
        // Revoked while the Qt drag and drop system is still installed; the exchange on the next
        // line must come after it.
        host_.GetView()->RevokeDropTarget();
        hmp::platform::SetDragDropSystem(std::make_unique<hmp::platform::InProcessDragDrop>());
    }
    // Mouse, wheel and drag events are sent to the viewport, key events to the host itself.
    // Positions in the tests are therefore viewport positions, without frame or scroll bars.
    QWidget* Client() { return host_.viewport(); }

    MiddleCountingHost host_;
    SampleView view_;
};

TEST_F(HostTest, KeysWithTextGiveTheCharacterThenKeyDown) {
    QTest::keyClick(&host_, Qt::Key_A);
    // Made by hand because QTest::keyClick with a modifier also sends the modifier key itself.
    // Only a press is sent, so the expected log has no KeyUp for B. For keys with text, KeyDown
    // carries the character's code: 97 for a, not the Windows key code 65.
    QKeyEvent shiftB(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"));
    QApplication::sendEvent(&host_, &shiftB);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"Char(97,0)", "KeyDown(97,0)", "KeyUp(97)",
                                                      "Char(66,1)", "KeyDown(66,1)"}));
    // Modifier keys come down and up as keys of their own, as on Windows.
    QTest::keyClick(&host_, Qt::Key_Left, Qt::ControlModifier);
    // Keys without text report Windows virtual key codes: 37 and 38 for the arrows, 46 for Delete,
    // 113 for F2. Arrows also give a move notification, and it comes before their KeyDown.
    QTest::keyClick(&host_, Qt::Key_Up);
    QTest::keyClick(&host_, Qt::Key_Delete);
    QTest::keyClick(&host_, Qt::Key_F2);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{
                                "KeyDown(17,2)", "MoveLeft", "KeyDown(37,2)", "KeyUp(37)",
                                "KeyUp(17)", "MoveUp", "KeyDown(38,0)", "KeyUp(38)",
                                "KeyDown(46,0)", "KeyUp(46)", "KeyDown(113,0)", "KeyUp(113)"}));
}

TEST_F(HostTest, MouseEntersAgainAfterALeaveAndKeepsNegativeCoordinates) {
    // The left button is given as held but not as the cause of the event, which is how Qt
    // describes a drag. sendEvent delivers at once, so the log is complete when the call returns.
    auto move = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, Client()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(Client(), &e);
    };
    move(QPointF(10, 12));
    move(QPointF(11, 12));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Client(), &leave);
    move(QPointF(-30, 5));  // a drag out of the window to the left
    // Enter is made up by the bridge side from the first move, and again from the first move after
    // a Leave. The second move gives no Enter, and -30 arrives unchanged, neither clamped nor
    // wrapped.
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"Enter(10,12)", "Move(10,12)", "Move(11,12)",
                                                      "Leave", "Enter(-30,5)", "Move(-30,5)"}));

    QTest::mousePress(Client(), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 50));
    QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(-5, -7));
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"LDown(40,50,1)", "LUp(-5,-7)"}));
}

TEST_F(HostTest, TheMiddlePressIsHandledAndReachesTheHost) {
    QTest::mousePress(Client(), Qt::MiddleButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseRelease(Client(), Qt::MiddleButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(host_.middle, 1);
    const std::vector<std::string> log = view_.Take();
    // Only the first and last entries are fixed; what may come between them is left open.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "MDown(30,40)");
    EXPECT_EQ(log.back(), "MUp");
}

// Middle-button panning: the pointer's offset from the anchor beyond the 8-pixel dead zone,
// over 4, is one step of the panning timer.
class PanTest : public HostTest {
protected:
    // With no buttons held this is the move after a middle click; the test that keeps the button
    // down passes Qt::MiddleButton instead.
    void MoveTo(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), Client()->mapToGlobal(QPointF(p)),
                      Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Client(), &e);
    }
    CZRPoint Origin() { return host_.GetView()->GetScrollOrigin(); }
};

TEST_F(PanTest, AMiddleClickPansTowardsThePointerUntilTheNextPress) {
    // Press and release fall on the same point, which leaves panning switched on. PanStep is then
    // called directly, so the test decides how many steps are taken instead of depending on the
    // timer's speed.
    QTest::mouseClick(Client(), Qt::MiddleButton, Qt::NoModifier, QPoint(200, 150));
    ASSERT_TRUE(host_.IsPanning());
    EXPECT_EQ(host_.PanAnchor(), QPoint(200, 150));
    EXPECT_EQ(Client()->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"MDown(200,150)", "MUp"}));

    MoveTo(QPoint(200, 198));  // 48 below: 40 beyond the dead zone
    // 40 over 4 moves the view down by 10. The horizontal offset is 0, so x stays put.
    host_.PanStep();
    EXPECT_EQ(Origin().x, 0);
    EXPECT_EQ(Origin().y, 10);
    EXPECT_EQ(host_.verticalScrollBar()->value(), 10);
    MoveTo(QPoint(207, 143));  // inside the dead zone
    // The offsets are 7 and -7, both under 8, so a step changes nothing.
    host_.PanStep();
    EXPECT_EQ(Origin().y, 10);
    MoveTo(QPoint(100, 90));  // left and up: the left edge holds, up goes back to the top
    // The offsets are -100 and -60, which make steps of (8 - 100) / 4 = -23 and (8 - 60) / 4 =
    // -13. From (0, 10) both would go below zero, and the origin is held at 0 on each axis.
    host_.PanStep();
    EXPECT_EQ(Origin().x, 0);
    EXPECT_EQ(Origin().y, 0);
    MoveTo(QPoint(300, 151));
    // 100 to the right is 92 beyond the dead zone, or 23 a step, so two steps reach 46. The one
    // pixel downwards does not count.
    host_.PanStep();
    host_.PanStep();
    EXPECT_EQ(Origin().x, 46);
    EXPECT_EQ(Origin().y, 0);
    // The views saw none of the pointer's moves.
    EXPECT_TRUE(view_.Take().empty());

    // The next press only ends panning; its release goes no further either.
    QTest::mouseClick(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    EXPECT_FALSE(host_.IsPanning());
    EXPECT_NE(Client()->cursor().shape(), Qt::SizeAllCursor);
    // A step after panning has ended must do nothing, even though the pointer is still away from
    // the old anchor.
    host_.PanStep();
    EXPECT_EQ(Origin().x, 46);
    EXPECT_TRUE(view_.Take().empty());
    QTest::mouseClick(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    // In view coordinates: the view stays scrolled 46 to the right.
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"LDown(96,60,0)", "LUp(96,60)"}));
}

TEST_F(PanTest, HoldingTheMiddleButtonPansUntilItsRelease) {
    QTest::mousePress(Client(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    MoveTo(QPoint(100, 160), Qt::MiddleButton);
    // 60 below the anchor is 52 beyond the dead zone, or 13 a step, giving 26 after two. A release
    // away from the anchor ends panning, unlike the release on the anchor in a plain click.
    host_.PanStep();
    host_.PanStep();
    EXPECT_EQ(Origin().y, 26);
    QTest::mouseRelease(Client(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 160));
    EXPECT_FALSE(host_.IsPanning());
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"MDown(100,100)", "MUp"}));
}

TEST_F(PanTest, AKeyEndsPanningAndGoesNoFurther) {
    QTest::mouseClick(Client(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    view_.Take();
    // The press ends panning and its release is swallowed as well, or a stray KeyUp(27) would show
    // in the log. The second Escape arrives in full.
    QTest::keyClick(&host_, Qt::Key_Escape);
    EXPECT_FALSE(host_.IsPanning());
    EXPECT_TRUE(view_.Take().empty());
    QTest::keyClick(&host_, Qt::Key_Escape);
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{"Char(27,0)", "KeyDown(27,0)", "KeyUp(27)"}));
}

TEST_F(PanTest, TheTimerScrollsWhileThePointerStaysAway) {
    QTest::mouseClick(Client(), Qt::MiddleButton, Qt::NoModifier, QPoint(150, 100));
    MoveTo(QPoint(230, 200));
    // The pointer is 80 right and 100 below, so a step is 18 by 23 and three steps reach (54, 69),
    // past both limits. The test compares with >= because the timer may take more steps before the
    // condition is looked at again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Origin().x >= 40 && Origin().y >= 50; }, 10000));

    // The anchor mark sits over the view while panning and leaves with it; nothing else
    // changes.
    QTest::qWait(1);
    ASSERT_TRUE(host_.grab().save(QStringLiteral("view-layer-pan.png")));
    const QImage panning = Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(qGray(panning.pixel(150, 100)), 80);  // the centre dot
    // Nothing runs the event loop between the two grabs, so the timer cannot scroll the view in
    // between and the mark is the only expected difference.
    host_.EndPanning();
    const QImage after = Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A 27 x 27 square centred on the anchor, covering 137 to 163 across and 87 to 113 down.
    const QRect mark(150 - 13, 100 - 13, 27, 27);
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (panning.pixel(x, y) != after.pixel(x, y)) {
                // The conditional yields the chosen counter itself, not a copy, so the increment
                // applies to it.
                ++(mark.contains(x, y) ? changedInside : changedOutside);
            }
        }
    }
    EXPECT_GT(changedInside, 200);
    EXPECT_EQ(changedOutside, 0);
}

TEST_F(HostTest, OneLinePerWheelEventWhateverItsDelta) {
    // The delta goes in as the angle delta, where 120 is one notch of an ordinary wheel; the pixel
    // delta is left empty.
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(100, 100), Client()->mapToGlobal(QPointF(100, 100)), QPoint(), delta,
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Client(), &e);
    };
    CWZRView* bridge = host_.GetView();
    wheel(QPoint(0, -120), Qt::NoModifier);
    // Eight notches in one event still scroll one line of 10, so the position is 20 after two
    // events. The 40 below is a third of a notch and also moves a full line, back to 10.
    wheel(QPoint(0, -960), Qt::NoModifier);
    EXPECT_EQ(bridge->GetScrollInfo(hmp::view::kVerticalBar).position, 20);
    EXPECT_EQ(host_.verticalScrollBar()->value(), 20);
    wheel(QPoint(0, 40), Qt::NoModifier);
    EXPECT_EQ(bridge->GetScrollInfo(hmp::view::kVerticalBar).position, 10);
    // Shift turns a vertical wheel into a horizontal scroll, and a sideways wheel does the same
    // without it. Each adds one line, so the horizontal bar ends at 20 while the vertical one
    // stays at 10.
    wheel(QPoint(0, -120), Qt::ShiftModifier);
    wheel(QPoint(-120, 0), Qt::NoModifier);
    EXPECT_EQ(bridge->GetScrollInfo(hmp::view::kHorizontalBar).position, 20);
    EXPECT_EQ(bridge->GetScrollInfo(hmp::view::kVerticalBar).position, 10);
    EXPECT_EQ(view_.Take(),
              (std::vector<std::string>{"OnVScroll(1,10)", "OnVScroll(1,20)", "OnVScroll(1,10)",
                                        "OnHScroll(1,10)", "OnHScroll(1,20)"}));
}

TEST_F(HostTest, ScrollBarActionsGoThroughTheBridge) {
    QScrollBar* v = host_.verticalScrollBar();
    ASSERT_TRUE(v->isVisible());
    // Read at run time because the height left for the viewport depends on the style's scroll bar.
    // At a height of 285, say, the maximum would be 800 - 285 + 1 = 516.
    const int page = host_.viewport()->height();
    EXPECT_EQ(v->maximum(), 800 - page + 1);
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v->value(), 10);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v->value(), 10 + page);
    v->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(v->value(), 800 - page + 1);
    EXPECT_EQ(host_.GetView()->GetScrollInfo(hmp::view::kVerticalBar).position, v->value());
    const std::vector<std::string> log = view_.Take();
    ASSERT_EQ(log.size(), 3u);
    // The first number tells the kind of scroll: 1 for a line, 2 for a page. The second is the
    // position reached.
    EXPECT_EQ(log[0], "OnVScroll(1,10)");
    EXPECT_EQ(log[1], "OnVScroll(2," + Num(10 + page) + ")");
}

TEST_F(HostTest, TextDroppedOnTheHostReachesTheViewInViewCoordinates) {
    // Scrolling first makes window and view coordinates differ: a drop at (50, 20) must arrive at
    // (50 + 120, 20 + 70) = (170, 90). At the origin a missing conversion would go unnoticed.
    host_.GetView()->ScrollTo(120, 70);
    QMimeData mime;
    mime.setText(QStringLiteral("Design review"));
    const QPoint at(50, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Client(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Client(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(view_.dropped, u"Design review");
    EXPECT_EQ(view_.dropPoint.x, 170);
    EXPECT_EQ(view_.dropPoint.y, 90);
}

TEST_F(HostTest, AHostedViewAfterScrollingPaintsTheRightCells) {
    QScrollBar* h = host_.horizontalScrollBar();
    QScrollBar* v = host_.verticalScrollBar();
    // A single step is 10, so 15 and 10 of them scroll to (150, 100). The assertions below stop
    // the test if that fails, as the colour checks rest on this offset.
    for (int i = 0; i < 15; ++i) {
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    for (int i = 0; i < 10; ++i) {
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    ASSERT_EQ(host_.GetView()->GetScrollOrigin().x, 150);
    ASSERT_EQ(host_.GetView()->GetScrollOrigin().y, 100);
    const QImage shot = host_.grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral("view-layer.png")));

    // Cell interiors away from the grid lines and labels: window (x, y) shows view (x + 150,
    // y + 100).
    const QImage client = host_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The points show view positions (190, 140), (380, 240) and (480, 340), in cells (3, 2), (7,
    // 4) and (9, 6), each at least 10 pixels from a cell edge.
    for (const QPoint& p : {QPoint(40, 40), QPoint(230, 140), QPoint(330, 240)}) {
        const QColor want = CellColor(p.x() + 150, p.y() + 100);
        const QColor got = client.pixelColor(p);
        EXPECT_NEAR(got.red(), want.red(), 2) << p.x() << "," << p.y();
        EXPECT_NEAR(got.green(), want.green(), 2) << p.x() << "," << p.y();
        EXPECT_NEAR(got.blue(), want.blue(), 2) << p.x() << "," << p.y();
    }
    EXPECT_GE(host_.GetView()->OffscreenWidth(), client.width());
}

TEST_F(HostTest, ThreePagesMakeAThreePagePdf) {
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("view-layer-print.pdf"));
    // A file left by an earlier run must not pass for this run's output.
    QFile::remove(pdf);
    ASSERT_TRUE(host_.PrintToPdf(pdf));
    EXPECT_EQ(view_.printed, (std::vector<int32_t>{1, 2, 3}));
    QProcess info;
    // Needs pdfinfo on the path; if it cannot start, waitForFinished returns false and the test
    // fails. The \b in the pattern keeps 3 from matching 30.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))))
        << out.toStdString();

    QProcess page;
    // At 72 dots per inch one pixel is one PDF point. The -singlefile option keeps the page number
    // out of the output name, so the image read below has exactly the name given here.
    page.start(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
         QStringLiteral("-singlefile"), pdf, QStringLiteral("view-layer-print-page1")});
    ASSERT_TRUE(page.waitForFinished(20000));
    QImage png(QStringLiteral("view-layer-print-page1.png"));
    ASSERT_FALSE(png.isNull());
    // The first cell's colour appears near the page's top-left corner.
    const QColor want = CellColor(25, 25);
    // Searches the corner instead of one fixed pixel, so the test does not depend on the exact
    // margins. The wanted colour is about (235, 152, 152); the cell below it is about (235, 157,
    // 140), whose blue is 12 away and so outside the tolerance of 8.
    bool found = false;
    for (int y = 0; y < 120 && !found; ++y) {
        for (int x = 0; x < 120 && !found; ++x) {
            const QColor c = png.pixelColor(x, y);
            found = std::abs(c.red() - want.red()) < 8 && std::abs(c.green() - want.green()) < 8 &&
                    std::abs(c.blue() - want.blue()) < 8;
        }
    }
    EXPECT_TRUE(found) << "the first cell is on page 1";
}

TEST(ViewHosts, WithoutAPrintingDelegateOnePageIsPrinted) {
    CWZRViewWin host;
    host.resize(200, 100);
    host.Create();
    // Declared after the host and destroyed before it, so it has to be removed from the listeners
    // at the end of the test. It overrides nothing, which leaves the page count to the defaults.
    CZRView plain;
    host.GetView()->AddListener(&plain);
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("view-layer-one.pdf"));
    ASSERT_TRUE(host.PrintToPdf(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    host.GetView()->RemoveListener(&plain);
}

TEST(ViewHosts, TheDialogHostMakesItsBridgeWithTheWindow) {
    CWZRWndWin host;
    // No Create call is made here: the bridge is absent until the window is shown.
    EXPECT_FALSE(host.HasView());
    host.resize(120, 80);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(host.HasView());
    EXPECT_EQ(host.GetView()->GetClientRect().right, host.viewport()->width());
    host.GetView()->SetCursorKind(6);
    EXPECT_EQ(host.viewport()->cursor().shape(), Qt::IBeamCursor);
    const QColor base = host.palette().color(QPalette::Base);
    // COLORREF keeps red in the lowest byte, so the palette colour is packed by hand before
    // comparing.
    const COLORREF expected =
        static_cast<COLORREF>(base.red() | (base.green() << 8) | (base.blue() << 16));
    EXPECT_EQ(host.GetView()->GetSystemColor(0), expected);

    CZRView view;
    host.GetView()->AddListener(&view);
    // The text is set for the view, not for the window, so the view must already listen to this
    // host's bridge for the tool tip to land on its viewport.
    GetToolTipController()->SetToolTip(u"Pick a day", &view);
    EXPECT_EQ(host.viewport()->toolTip(), QStringLiteral("Pick a day"));
    GetToolTipController()->RemoveToolTip(&view);
    EXPECT_TRUE(host.viewport()->toolTip().isEmpty());
    host.GetView()->RemoveListener(&view);
}

TEST(MimeFormats, TypesOfFormatsAndBack) {
    // Registration comes first because the MIME type of a private format is built from its
    // registered name.
    const uint32_t task = hmp::platform::SystemClipboard().RegisterFormat(u"CBF_QP_Resource");
    EXPECT_EQ(hmp::qt::MimeTypeOfFormat(hmp::platform::kCfUnicodeText), "text/plain");
    EXPECT_EQ(hmp::qt::MimeTypeOfFormat(hmp::platform::kCfDib), "application/x-qt-image");
    EXPECT_EQ(hmp::qt::MimeTypeOfFormat(task), "application/x-halvermoore-CBF_QP_Resource");
    // An empty string means the format has no MIME type; in the other direction 0 means the type
    // has no format. A private prefix with no name after it also gives 0.
    EXPECT_EQ(hmp::qt::MimeTypeOfFormat(hmp::platform::kCfEnhMetafile), "");
    EXPECT_EQ(hmp::qt::MimeTypeOfFormat(0xFFF0), "") << "a number nobody registered";
    EXPECT_EQ(hmp::qt::FormatOfMimeType("application/x-halvermoore-CBF_QP_Resource"), task);
    EXPECT_EQ(hmp::qt::FormatOfMimeType("text/plain"), hmp::platform::kCfUnicodeText);
    EXPECT_EQ(hmp::qt::FormatOfMimeType("text/html"), 0u);
    EXPECT_EQ(hmp::qt::FormatOfMimeType("application/x-halvermoore-"), 0u);
}

TEST(MimeFormats, ADataObjectTravelsAsMimeDataAndBack) {
    const uint32_t task = hmp::platform::SystemClipboard().RegisterFormat(u"CBF_QP_TASK");
    QMimeData mime;
    mime.setText(QStringLiteral("Kick-off"));
    // Two different pixels, so the check on the second one shows that the width and the column
    // order survive the trip.
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, 0xFF112233);
    picture.setPixel(1, 0, 0xFF445566);
    mime.setImageData(picture);
    mime.setData(QStringLiteral("application/x-halvermoore-CBF_QP_TASK"),
                 QByteArray("\x01\x02", 2));
    // An entry without bytes, which must be gone after the round trip.
    mime.setData(QStringLiteral("application/x-halvermoore-empty"), QByteArray());

    hmp::platform::IDataObject* data = hmp::qt::DataObjectFromMimeData(&mime);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<QMimeData> back(hmp::qt::MimeDataFromDataObject(data));
    // The MIME data is built while the reference is still held. The checks that follow run after
    // the release, so the result must not lean on the test's reference.
    data->Release();
    EXPECT_EQ(back->text(), QStringLiteral("Kick-off"));
    const QImage image = qvariant_cast<QImage>(back->imageData());
    ASSERT_EQ(image.width(), 2);
    EXPECT_EQ(image.pixel(1, 0), 0xFF445566u);
    EXPECT_EQ(back->data(QStringLiteral("application/x-halvermoore-CBF_QP_TASK")),
              QByteArray("\x01\x02", 2));
    EXPECT_FALSE(back->hasFormat(QStringLiteral("application/x-halvermoore-empty")));
    (void)task;
}

TEST(MimeFormats, ADamagedPictureIsNotOffered) {
    // Twelve bytes cannot hold the 40 bytes of a BITMAPINFOHEADER, so no picture can be read from
    // them.
    const uint8_t junk[] = {40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
    hmp::platform::FORMATETC f;
    f.cfFormat = hmp::platform::kCfDib;
    hmp::platform::STGMEDIUM m;
    m.tymed = hmp::platform::TYMED_HGLOBAL;
    m.hGlobal = std::make_shared<const std::vector<uint8_t>>(std::begin(junk), std::end(junk));
    hmp::platform::IDataObject* data = nullptr;
    // Creating the object succeeds with the damaged bytes; the picture is left out only when the
    // object is turned into MIME data.
    ASSERT_EQ(CreateOleDataObject(&f, &m, 1, &data), hmp::platform::S_OK);
    std::unique_ptr<QMimeData> mime(hmp::qt::MimeDataFromDataObject(data));
    data->Release();
    EXPECT_FALSE(mime->hasImage());
}

// One row of the message box table: the flags passed in, the buttons and icon they must give, the
// button the test clicks and the number ShowMessageBox must then return.
struct BoxCase {
    uint32_t flags;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton press;
    int32_t answer;
};

// The low byte picks the buttons and the next one the icon: 0x204 gives Yes and No with the
// question icon. Answers are 0 for OK, 1 for Cancel, 2 for Yes and 3 for No, whatever the icon.
const BoxCase kBoxes[] = {
    {0, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, 0},
    {2, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Cancel, 1},
    {2, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Ok, 0},
    {9, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::No, 3},
    {9, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::Yes, 2},
    {0x101, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok, 0},
    {0x204, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::Yes, 2},
    {0x300, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok, 0},
    {0x410, QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical, QMessageBox::No, 3},
};

TEST(QtMessageBoxes, ButtonsIconsAndAnswers) {
    QWidget mainWindow;
    mainWindow.show();
    hmp::qt::QtMessageBox* installed = hmp::qt::InstallQtMessageBox(&mainWindow);
    for (const BoxCase& c : kBoxes) {
        // Buttons and icon are checked on a box that is built but not shown; the second half of
        // the loop then goes through ShowMessageBox.
        std::unique_ptr<QMessageBox> made =
            hmp::qt::MakeMessageBox(u"Text", u"Caption", c.flags, &mainWindow);
        EXPECT_EQ(made->standardButtons(), c.buttons) << "flags " << c.flags;
        EXPECT_EQ(made->icon(), c.icon) << "flags " << c.flags;

        QString seenText;
        QString seenTitle;
        // Queued before ShowMessageBox because that call does not return until the box is closed.
        // The timer fires inside the box's own event loop, reads the texts and clicks the button
        // that ends it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenTitle = box->windowTitle();
            box->button(c.press)->click();
        });
        EXPECT_EQ(
            ShowMessageBox(u"Save the changes to Project1?", u"Halvermoore Project 3", c.flags),
            c.answer)
            << "flags " << c.flags;
        EXPECT_EQ(seenText, QStringLiteral("Save the changes to Project1?"));
        EXPECT_EQ(seenTitle, QStringLiteral("Halvermoore Project 3"));
    }
    installed->SetMainWindow(nullptr);
    EXPECT_EQ(ShowMessageBox(u"Nobody sees this", u"", 0), 1) << "no main window, nothing shown";
    // The service is process-wide, so it is cleared before the main window goes out of scope and
    // before other tests run.
    hmp::platform::SetMessageBoxService(nullptr);
}

}  // namespace
