/*
 * Passes Qt events on the viewport to the bridge returned by GetView, and carries out the bridge's
 * window requests on the viewport and the two scroll bars. Painting is a round trip: paintEvent
 * hands the dirty rectangles to WindowPaint, and PresentOffscreen copies the off-screen image to
 * the screen while that call runs. Scrolling is decided by the bridge, so the Qt bars send it
 * action codes and are then set to the position it reports. Most event handlers do nothing until
 * HasView is true, and the size that arrives before then is made up for by AttachBridge. Drops go
 * to the target registered under Handle, whose effect decides whether Qt accepts them.
 */
#include "ui/qt/view_host_widget.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <vector>

#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/mime_formats.h"
#include "ui/qt/qt_drag_drop.h"
#include "ui/view/window_view.h"

namespace hmp::qt {
namespace {

using hmp::view::kHorizontalBar;
using hmp::view::kVerticalBar;
using hmp::view::ScrollBarId;

// Packs red into the lowest byte, then green, then blue, and drops alpha: red 255, green 128, blue
// 0 gives 0x000080FF. QColor::rgb() has red and blue the other way round, so it can't be used in
// its place.
uint32_t ColorRef(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// ZRIntRect excludes its right and bottom edges, while a QRect built from two points includes
// both. Left 0 and right 10 become the columns 0 to 9, which is still a width of 10.
QRect ToQRect(const ZRIntRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// What a key produces: its first character, unless it produces none (or only DEL, which
// Windows keyboards do not type).
char16_t CharacterOf(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || text.at(0).unicode() == 0x7F) {
        return 0;
    }
    return static_cast<char16_t>(text.at(0).unicode());
}

// The local point must be in the coordinates of client, which for drops is the viewport and not
// the scroll area around it. It is rounded to whole pixels before it is mapped.
hmp::platform::POINTL ScreenPoint(QWidget* client, const QPointF& local) {
    const QPoint global = client->mapToGlobal(local.toPoint());
    return {global.x(), global.y()};
}

using DataStep = hmp::platform::HRESULT (hmp::platform::IDropTarget::*)(hmp::platform::IDataObject*,
                                                                        uint32_t,
                                                                        hmp::platform::POINTL,
                                                                        uint32_t*);

// The target's answer to the event's data through `step` (DragEnter or Drop); no effect
// without a target or without data it can read.
uint32_t OfferData(hmp::platform::IDropTarget* target, QDropEvent* event, QWidget* client,
                   DataStep step) {
    hmp::platform::IDataObject* data = DataObjectFromMimeData(event->mimeData());
    // The effect goes in as the one on offer, a copy, and the target overwrites it with its
    // answer. The step's result code is not read, so the effect alone decides.
    uint32_t effect = hmp::platform::DROPEFFECT_COPY;
    if (target != nullptr && data != nullptr) {
        (target->*step)(data, KeyStateOf(event->buttons(), event->modifiers()),
                        ScreenPoint(client, event->position()), &effect);
    } else {
        effect = hmp::platform::DROPEFFECT_NONE;
    }
    // This gives back the reference obtained above, also when there was data but no target to take
    // it.
    if (data != nullptr) {
        data->Release();
    }
    return effect;
}

// A copy is accepted; any other effect refuses the drop.
void AnswerDrop(QDropEvent* event, uint32_t effect) {
    // This is a bit test, so an effect that combines copy with another bit is also accepted, and
    // as a copy.
    if (effect & hmp::platform::DROPEFFECT_COPY) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace

uint32_t ModifierFlags(Qt::KeyboardModifiers modifiers) {
    uint32_t flags = 0;
    if (modifiers & Qt::ShiftModifier) {
        flags |= kZRShift;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= kZRCtrl;
    }
    if (modifiers & Qt::AltModifier) {
        flags |= kZRAlt;
    }
    return flags;
}

// Letters, digits and function keys are mapped by their offset, since Qt numbers each of these
// groups consecutively: Key_C gives 'A' + 2 and Key_F5 gives kVkF1 + 4. Punctuation ends up as 0,
// but its character still reaches the bridge beside the code.
int32_t VirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return 'A' + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return '0' + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return kVkF1 + (key - Qt::Key_F1);
    }
    switch (key) {
        case Qt::Key_Backspace:
            return kVkBack;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Key_Backtab. Both become the same code, and the bridge tells
        // them apart by the shift flag from ModifierFlags.
        case Qt::Key_Backtab:
            return kVkTab;
        // Key_Return is the main key and Key_Enter the one on the keypad.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Shift:
            return kVkShift;
        case Qt::Key_Control:
            return kVkControl;
        case Qt::Key_Alt:
            return kVkMenu;
        case Qt::Key_Escape:
            return kVkEscape;
        case Qt::Key_Space:
            return kVkSpace;
        case Qt::Key_PageUp:
            return kVkPrior;
        case Qt::Key_PageDown:
            return kVkNext;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_Insert:
            return kVkInsert;
        case Qt::Key_Delete:
            return kVkDelete;
        default:
            return 0;
    }
}

ViewHostWidget::ViewHostWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt would send moves only while a button is held, and the bridge would not
    // see the pointer hover.
    viewport()->setMouseTracking(true);
    // Qt does not erase the viewport before a paint event, which avoids flicker, so the copied
    // image has to cover whatever was dirty.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (ScrollBarId bar : {kHorizontalBar, kVerticalBar}) {
        QScrollBar* scroll = Bar(bar);
        // The bars are widgets of their own and get the wheel before the scroll area does;
        // eventFilter takes it from them.
        scroll->installEventFilter(this);
        connect(scroll, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnScrollAction(bar, action); });
        // Letting go of the thumb raises no slider action, so the end of a drag is reported here.
        // The bar is synced afterwards because the bridge may settle on another position than the
        // last tracked one.
        connect(scroll, &QAbstractSlider::sliderReleased, this, [this, bar] {
            if (HasView()) {
                GetView()->WindowScrollBar(bar, kSbEndScroll, 0);
                SyncScrollBar(bar);
            }
        });
    }
    RegisterClientWidget(Handle(), viewport());
}

ViewHostWidget::~ViewHostWidget() {
    // The view goes first, while the scroll bars, the image and the handle's registration still
    // exist for anything it does on its way out.
    DestroyView();
    UnregisterClientWidget(Handle());
}

void ViewHostWidget::AttachBridge() {
    CWZRView* bridge = GetView();
    // resizeEvent forwards nothing while there is no view, so the bridge is told the current size
    // here. GetView must return a bridge at this point; there is no HasView check as in the event
    // handlers.
    bridge->WindowSize(ClientWidth(), ClientHeight());
    bridge->RegisterDropTarget();
}

int32_t ViewHostWidget::ClientWidth() const {
    return viewport()->width();
}

int32_t ViewHostWidget::ClientHeight() const {
    return viewport()->height();
}

QScrollBar* ViewHostWidget::Bar(ScrollBarId bar) const {
    return bar == kHorizontalBar ? horizontalScrollBar() : verticalScrollBar();
}

void ViewHostWidget::SetScrollInfo(ScrollBarId bar, const hmp::view::ScrollInfo& info, bool) {
    QScrollBar* scroll = Bar(bar);
    // QAbstractScrollArea listens to its bars' range and value signals, so changes that come from
    // the bridge are made silently.
    const QSignalBlocker blocker(scroll);
    // The maximum is inclusive and counts the page, as in Windows, whereas Qt's maximum is the
    // last position itself. With minimum 0, maximum 999 and page 100 the last position is 900,
    // which shows 900 to 999. A page larger than the whole range would give a value below the
    // minimum, so the minimum is used.
    const int32_t last = std::max(info.minimum, info.maximum - info.page + 1);
    scroll->setRange(info.minimum, last);
    scroll->setPageStep(std::max(1, info.page));
    scroll->setSingleStep(10);
    // The value comes after the range because Qt clamps it to the range in force: position 900
    // would be cut to 500 if the old range still ended there.
    scroll->setValue(info.position);
}

void ViewHostWidget::ShowScrollBar(ScrollBarId bar, bool show) {
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == kHorizontalBar) {
        // Setting a policy lays the area out again and can resize the viewport, which comes back
        // to the bridge through resizeEvent. An unchanged policy is therefore left alone.
        if (horizontalScrollBarPolicy() != policy) {
            setHorizontalScrollBarPolicy(policy);
        }
    } else if (verticalScrollBarPolicy() != policy) {
        setVerticalScrollBarPolicy(policy);
    }
}

void ViewHostWidget::SyncScrollBar(ScrollBarId bar) {
    if (HasView()) {
        SetScrollInfo(bar, GetView()->GetScrollInfo(bar), true);
    }
}

void ViewHostWidget::OnScrollAction(ScrollBarId bar, int action) {
    if (!HasView()) {
        return;
    }
    QScrollBar* scroll = Bar(bar);
    // -1 means that the action has no code. The bridge is then not called, but the slider is still
    // put back to its position below.
    int32_t code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = kSbLineUp;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = kSbLineDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = kSbPageUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = kSbPageDown;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = kSbTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = kSbBottom;
            break;
        case QAbstractSlider::SliderMove:
            code = kSbThumbTrack;
            break;
        default:
            break;
    }
    if (code >= 0) {
        // Qt raises actionTriggered when the slider position has already moved but the value has
        // not, so sliderPosition is the position asked for.
        GetView()->WindowScrollBar(bar, code, scroll->sliderPosition());
    }
    // The slider takes the bridge's position, not its own idea of the step.
    const QSignalBlocker blocker(scroll);
    // After this signal Qt copies the slider position into the value, so what is set here wins. If
    // a single step moved the slider from 100 to 110 but the bridge scrolled to 120, the bar ends
    // at 120.
    scroll->setSliderPosition(GetView()->GetScrollInfo(bar).position);
}

void ViewHostWidget::ScrollPixels(int32_t dx, int32_t dy) {
    // Shifts the pixels already on the viewport and leaves Qt to repaint only the uncovered strip.
    // The off-screen image is not moved.
    viewport()->scroll(dx, dy);
}

void ViewHostWidget::Invalidate(const ZRIntRect& rect) {
    if (rect.right > rect.left && rect.bottom > rect.top) {
        // The update is only queued, and Qt may merge several into one paint event; RedrawNow
        // paints before it returns.
        viewport()->update(ToQRect(rect));
    }
}

void ViewHostWidget::RedrawNow(const ZRIntRect& rect) {
    if (rect.right > rect.left && rect.bottom > rect.top) {
        // This runs paintEvent, and so WindowPaint, before returning. A call made from within
        // WindowPaint would recurse.
        viewport()->repaint(ToQRect(rect));
    }
}

void ViewHostWidget::UpdateNow() {
    viewport()->repaint();
}

void ViewHostWidget::SetCursorShape(int32_t kind) {
    switch (kind) {
        case kZRCursorArrow:
            viewport()->setCursor(Qt::ArrowCursor);
            break;
        case kZRCursorProgram1:
            viewport()->setCursor(Qt::SplitHCursor);
            break;
        case kZRCursorProgram2:
            viewport()->setCursor(Qt::SplitVCursor);
            break;
        case kZRCursorSizeAll:
            viewport()->setCursor(Qt::SizeAllCursor);
            break;
        case kZRCursorHand:
            viewport()->setCursor(Qt::PointingHandCursor);
            break;
        case kZRCursorIBeam:
            viewport()->setCursor(Qt::IBeamCursor);
            break;
        default:
            // Any other kind drops the viewport's own cursor, so it shows the one inherited from
            // its parent.
            viewport()->unsetCursor();
            break;
    }
}

bool ViewHostWidget::MoveCursorTo(int32_t x, int32_t y) {
    QCursor::setPos(viewport()->mapToGlobal(QPoint(x, y)));
    return true;
}

uint32_t ViewHostWidget::SystemColor(hmp::view::SystemColorId which) const {
    const QPalette& p = palette();
    switch (which) {
        case hmp::view::kColorWindow:
            return ColorRef(p.color(QPalette::Base));
        case hmp::view::kColorHighlight:
            return ColorRef(p.color(QPalette::Highlight));
        case hmp::view::kColorWindowText:
            return ColorRef(p.color(QPalette::Text));
        case hmp::view::kColorHighlightText:
            return ColorRef(p.color(QPalette::HighlightedText));
        case hmp::view::kColorButtonFace:
            return ColorRef(p.color(QPalette::Button));
    }
    return 0;
}

void ViewHostWidget::ResizeOffscreen(int32_t width, int32_t height) {
    // Each side is at least 1 because a QImage with a zero side is null, and
    // CreateOffscreenPainter would then return nothing. The former picture is not kept; the new
    // one starts out white.
    offscreen_ =
        QImage(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    offscreen_.fill(Qt::white);
}

std::unique_ptr<IKVGraphics> ViewHostWidget::CreateOffscreenPainter() {
    // The image is null until the first ResizeOffscreen, so callers have to expect a null painter
    // before that.
    if (offscreen_.isNull()) {
        return nullptr;
    }
    return std::make_unique<CKVGdiPlusDraw>(&offscreen_);
}

void ViewHostWidget::PresentOffscreen(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Qt does not allow a QPainter on a widget outside its paint event. paintEvent raises this
    // flag around WindowPaint, and calls at other times are dropped.
    if (!presenting_) {
        return;  // only inside the viewport's paint event
    }
    QPainter painter(viewport());
    // The source always starts at the image's top left corner, whatever the target. With x 40, y
    // 10, width 200 and height 50, the image's first 200 by 50 pixels land at (40, 10), so the
    // bridge has to draw the dirty part at the image's origin.
    painter.drawImage(QPoint(x, y), offscreen_, QRect(0, 0, width, height));
}

void ViewHostWidget::SetToolTipText(const std::u16string& text) {
    viewport()->setToolTip(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

hmp::platform::WindowHandle ViewHostWidget::Handle() const {
    // The handle is the widget's own address, used as a key for the client widget and the drop
    // target. It is not a native window id.
    return reinterpret_cast<hmp::platform::WindowHandle>(this);
}

bool ViewHostWidget::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        if (HasView()) {
            GetView()->WindowMouseLeave();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ViewHostWidget::paintEvent(QPaintEvent* event) {
    if (!HasView()) {
        return;
    }
    std::vector<CZRRect> region;
    for (const QRect& r : event->region()) {
        // QRect's right and bottom name the last pixel inside, so 1 is added to get excluded
        // edges, the reverse of ToQRect: columns 0 to 9 become 0 to 10.
        region.emplace_back(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    presenting_ = true;
    GetView()->WindowPaint(&region);
    presenting_ = false;
}

void ViewHostWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (!HasView()) {
        return;
    }
    // Showing or hiding a scroll bar resizes the viewport again; settle it in a loop.
    if (resizing_) {
        // WindowSize below has changed a scroll bar and caused this nested resize. It is only
        // noted, and the outer call repeats with the new size.
        resizeAgain_ = true;
        return;
    }
    resizing_ = true;
    int rounds = 0;
    do {
        resizeAgain_ = false;
        // The flag is cleared before the call so that a nested resize can raise it again. At most
        // four calls are made, which ends the case where showing a bar makes it needless and
        // hiding it makes it needed again.
        GetView()->WindowSize(ClientWidth(), ClientHeight());
    } while (resizeAgain_ && ++rounds < 4);
    resizing_ = false;
}

void ViewHostWidget::keyPressEvent(QKeyEvent* event) {
    if (!HasView()) {
        return;
    }
    GetView()->WindowKeyDown(VirtualKeyOf(event->key()), CharacterOf(event),
                             ModifierFlags(event->modifiers()));
    event->accept();
}

void ViewHostWidget::keyReleaseEvent(QKeyEvent* event) {
    // Qt sends a release for every repeat of a held key. These are skipped, so the bridge sees
    // repeated key-downs and one final key-up, as on Windows.
    if (!HasView() || event->isAutoRepeat()) {
        return;
    }
    GetView()->WindowKeyUp(VirtualKeyOf(event->key()), CharacterOf(event),
                           ModifierFlags(event->modifiers()));
    event->accept();
}

void ViewHostWidget::mouseMoveEvent(QMouseEvent* event) {
    if (HasView()) {
        GetView()->WindowMouseMove(event->position().x(), event->position().y(),
                                   ModifierFlags(event->modifiers()));
    }
}

bool ViewHostWidget::ForwardMouseButton(QMouseEvent* event) {
    if (!HasView()) {
        return false;
    }
    // Only the left button has a double click of its own; the others press again.
    struct ButtonKinds {
        Qt::MouseButton button;
        int32_t press;
        int32_t release;
        int32_t doubleClick;
    };
    static constexpr ButtonKinds kKinds[] = {
        {Qt::LeftButton, CZRNotificationMouse::kLButtonDown, CZRNotificationMouse::kLButtonUp,
         CZRNotificationMouse::kLButtonDblClk},
        {Qt::RightButton, CZRNotificationMouse::kRButtonDown, CZRNotificationMouse::kRButtonUp,
         CZRNotificationMouse::kRButtonDown},
        {Qt::MiddleButton, CZRNotificationMouse::kMButtonDown, CZRNotificationMouse::kMButtonUp,
         CZRNotificationMouse::kMButtonDown},
    };
    for (const ButtonKinds& k : kKinds) {
        if (k.button != event->button()) {
            continue;
        }
        // Qt sends press, release, double click, release for a double click. The left button
        // therefore gives down, up, double click, up, and the right one down, up, down, up.
        // Buttons outside the table are not forwarded and return false.
        int32_t kind = k.press;
        if (event->type() == QEvent::MouseButtonRelease) {
            kind = k.release;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            kind = k.doubleClick;
        }
        return GetView()->WindowMouseButton(kind, event->position().x(), event->position().y(),
                                            ModifierFlags(event->modifiers()));
    }
    return false;
}

void ViewHostWidget::mousePressEvent(QMouseEvent* event) {
    if (ForwardMouseButton(event)) {
        event->accept();
    }
}

void ViewHostWidget::mouseReleaseEvent(QMouseEvent* event) {
    ForwardMouseButton(event);
}

void ViewHostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    ForwardMouseButton(event);
}

void ViewHostWidget::wheelEvent(QWheelEvent* event) {
    if (!HasView()) {
        return;
    }
    const QPoint delta = event->angleDelta();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // The vertical turn wins when both are present. The second argument selects the horizontal
    // axis: (0, -120) without Shift passes -120 and false, while a sideways (120, 0) passes 120
    // and true.
    if (delta.y() != 0) {
        GetView()->WindowMouseWheel(delta.y(), shift);
    } else if (delta.x() != 0) {
        GetView()->WindowMouseWheel(delta.x(), true);
    }
    SyncScrollBar(kHorizontalBar);
    SyncScrollBar(kVerticalBar);
    event->accept();
}

bool ViewHostWidget::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over a scroll bar turns that bar's axis.
    if (event->type() == QEvent::Wheel && HasView() &&
        (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const int d = delta.y() != 0 ? delta.y() : delta.x();
        // A wheel event can carry no turn at all; it is not forwarded but is still consumed.
        if (d != 0) {
            GetView()->WindowMouseWheel(
                d, watched == horizontalScrollBar() || (wheel->modifiers() & Qt::ShiftModifier));
        }
        SyncScrollBar(kHorizontalBar);
        SyncScrollBar(kVerticalBar);
        // Returning true keeps the event from the QScrollBar, which would otherwise scroll by its
        // own step on top of the bridge's.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ViewHostWidget::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrop(event, OfferData(DropTargetOf(Handle()), event, viewport(),
                                &hmp::platform::IDropTarget::DragEnter));
}

void ViewHostWidget::dragMoveEvent(QDragMoveEvent* event) {
    hmp::platform::IDropTarget* target = DropTargetOf(Handle());
    uint32_t effect = hmp::platform::DROPEFFECT_COPY;
    if (target != nullptr) {
        // DragOver carries no data object, so the target has to judge by what it learned in
        // DragEnter.
        target->DragOver(KeyStateOf(event->buttons(), event->modifiers()),
                         ScreenPoint(viewport(), event->position()), &effect);
    } else {
        effect = hmp::platform::DROPEFFECT_NONE;
    }
    AnswerDrop(event, effect);
}

void ViewHostWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    // Qt sends this only when a drag goes away without a drop; after a drop, Drop itself is the
    // target's last call.
    if (hmp::platform::IDropTarget* target = DropTargetOf(Handle())) {
        target->DragLeave();
    }
    event->accept();
}

void ViewHostWidget::dropEvent(QDropEvent* event) {
    // The data is wrapped anew from the drop event, since the object offered at DragEnter was
    // released when that call ended.
    AnswerDrop(event, OfferData(DropTargetOf(Handle()), event, viewport(),
                                &hmp::platform::IDropTarget::Drop));
}

}  // namespace hmp::qt
