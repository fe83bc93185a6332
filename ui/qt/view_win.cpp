/*
 * Hosts a document's view in a scroll area and adds printing and middle-button panning to it.
 * Panning starts when a middle press reaches OnMButtonDown and then runs on panTimer_: mouse moves
 * only record pointer_, and each PanStep turns its distance from anchor_ into a scroll. EndPanning
 * closes the session, and the handler of the ending press or key remembers it so that its release
 * is held back too. The printing entry points set up a QPrinter and hand it to PrintTo, which
 * needs an attached view and has it count its pages before the print job opens.
 */
#include "ui/qt/view_win.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/kernel/application.h"
#include "framework/kernel/document.h"
#include "framework/kernel/printing_properties.h"
#include "platform/message_box.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/view/window_view.h"

namespace {

constexpr int kAnchorRadius = 12;

// The pixels one panning step moves along an axis for the pointer's offset from the anchor.
int PanSpeed(int offset) {
    // With a dead zone of 8, an offset of 8 gives 0, 9 gives 1 (a quarter would round down to 0),
    // 28 gives 5 and -28 gives -5.
    const int beyond = std::abs(offset) - CWZRViewWin::kPanDeadZone;
    if (beyond <= 0) {
        return 0;
    }
    const int step = std::max(1, beyond / 4);
    return offset < 0 ? -step : step;
}

}  // namespace

CWZRViewWin::CWZRViewWin(QWidget* parent) : hmp::qt::ViewHostWidget(parent) {
    panTimer_.setInterval(kPanIntervalMs);
    connect(&panTimer_, &QTimer::timeout, this, [this] { PanStep(); });
}

CWZRViewWin::~CWZRViewWin() = default;

void CWZRViewWin::Create() {
    if (!HasView()) {
        AttachBridge();
    }
}

void CWZRViewWin::showEvent(QShowEvent* event) {
    Create();
    hmp::qt::ViewHostWidget::showEvent(event);
}

void CWZRViewWin::hideEvent(QHideEvent* event) {
    // A hidden widget receives no press or key that could end panning, so the timer would keep
    // scrolling it.
    EndPanning();
    hmp::qt::ViewHostWidget::hideEvent(event);
}

void CWZRViewWin::focusOutEvent(QFocusEvent* event) {
    EndPanning();
    hmp::qt::ViewHostWidget::focusOutEvent(event);
}

int32_t CWZRViewWin::OnMButtonDown(double x, double y, uint32_t /*flags*/) {
    // Starting again would save the panning cursor as the one to restore.
    if (panning_) {
        return 1;
    }
    panning_ = true;
    // Floor rather than a plain cast, so -0.5 becomes pixel -1 and not 0.
    anchor_ = QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    pointer_ = anchor_;
    leftDeadZone_ = false;
    QWidget* client = viewport();
    // The attribute tells a cursor set on the viewport itself from one inherited from its parent;
    // EndPanning restores the first and unsets the second.
    hadCursor_ = client->testAttribute(Qt::WA_SetCursor);
    cursorBefore_ = client->cursor();
    client->setCursor(Qt::SizeAllCursor);
    client->update(AnchorRect());
    panTimer_.start();
    return 1;
}

void CWZRViewWin::EndPanning() {
    if (!panning_) {
        return;
    }
    panning_ = false;
    panTimer_.stop();
    QWidget* client = viewport();
    if (hadCursor_) {
        client->setCursor(cursorBefore_);
    } else {
        client->unsetCursor();
    }
    // anchor_ keeps its value, so this still names the mark's place; the repaint finds panning_
    // false and leaves the mark out.
    client->update(AnchorRect());
}

bool CWZRViewWin::PointerLeftDeadZone() const {
    // Each axis is tested alone, so the zone is a square: (8, 8) is still inside, (9, 0) is not.
    // PanSpeed has the same limit, so the pointer is outside exactly when a step would scroll.
    return std::abs(pointer_.x() - anchor_.x()) > kPanDeadZone ||
           std::abs(pointer_.y() - anchor_.y()) > kPanDeadZone;
}

QRect CWZRViewWin::AnchorRect() const {
    // One pixel more than the ring on each side, for the pen and the smoothed edge. For an anchor
    // at x = 100 it covers pixels 87 to 113, while the ring with its 1.2 pen reaches from 87.9 to
    // 113.1.
    return QRect(anchor_.x() - kAnchorRadius - 1, anchor_.y() - kAnchorRadius - 1,
                 2 * kAnchorRadius + 3, 2 * kAnchorRadius + 3);
}

void CWZRViewWin::PanStep() {
    if (!panning_ || !HasView()) {
        return;
    }
    const int dx = PanSpeed(pointer_.x() - anchor_.x());
    const int dy = PanSpeed(pointer_.y() - anchor_.y());
    if (dx == 0 && dy == 0) {
        return;
    }
    const CZRPoint before = GetView()->GetScrollOrigin();
    OnScrollBy(dx, dy);
    const CZRPoint after = GetView()->GetScrollOrigin();
    // The scroll carried the mark along with the picture; paint both places again.
    const QPoint moved(static_cast<int>(after.x - before.x), static_cast<int>(after.y - before.y));
    if (!moved.isNull()) {
        // When the origin really grew by 5, the picture with the old mark moved 5 pixels left,
        // hence the negative shift.
        viewport()->update(AnchorRect().translated(-moved));
        viewport()->update(AnchorRect());
    }
}

void CWZRViewWin::paintEvent(QPaintEvent* event) {
    hmp::qt::ViewHostWidget::paintEvent(event);
    if (!panning_) {
        return;
    }
    // The anchor: a ring with an arrow head on each side.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(anchor_.x() + 0.5, anchor_.y() + 0.5);
    painter.setPen(QPen(QColor(40, 40, 40), 1.2));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(c, kAnchorRadius, kAnchorRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(c, 2.0, 2.0);
    const double tip = kAnchorRadius - 2.5;
    const double base = 4.5;
    const double half = 3.5;
    for (int side = 0; side < 4; ++side) {
        QPainterPath arrow;
        arrow.moveTo(tip, 0);
        arrow.lineTo(base, -half);
        arrow.lineTo(base, half);
        arrow.closeSubpath();
        QTransform t;
        t.translate(c.x(), c.y());
        // The rotation applies to the path before the translation, so the one arrow, drawn
        // pointing right, turns about the anchor in quarter turns.
        t.rotate(90.0 * side);
        painter.drawPath(t.map(arrow));
    }
}

void CWZRViewWin::keyPressEvent(QKeyEvent* event) {
    if (panning_) {
        swallowKeyRelease_ = event->key();
        EndPanning();
        event->accept();
        return;
    }
    hmp::qt::ViewHostWidget::keyPressEvent(event);
}

void CWZRViewWin::keyReleaseEvent(QKeyEvent* event) {
    // Releases made by auto-repeat do not use up the remembered key; the real one does.
    if (swallowKeyRelease_ != 0 && event->key() == swallowKeyRelease_ && !event->isAutoRepeat()) {
        swallowKeyRelease_ = 0;
        event->accept();
        return;
    }
    hmp::qt::ViewHostWidget::keyReleaseEvent(event);
}

void CWZRViewWin::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        pointer_ = event->position().toPoint();
        // Once set this stays set, so a drag that leaves the zone and returns still counts as a
        // drag at the release.
        leftDeadZone_ = leftDeadZone_ || PointerLeftDeadZone();
        return;
    }
    hmp::qt::ViewHostWidget::mouseMoveEvent(event);
}

void CWZRViewWin::mousePressEvent(QMouseEvent* event) {
    if (panning_) {
        swallowRelease_ = event->button();
        EndPanning();
        event->accept();
        return;
    }
    hmp::qt::ViewHostWidget::mousePressEvent(event);
}

void CWZRViewWin::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt reports a quick second press as a double click instead of a press, so panning must end
    // from here too.
    if (panning_) {
        swallowRelease_ = event->button();
        EndPanning();
        event->accept();
        return;
    }
    hmp::qt::ViewHostWidget::mouseDoubleClickEvent(event);
}

void CWZRViewWin::mouseReleaseEvent(QMouseEvent* event) {
    if (swallowRelease_ != Qt::NoButton && event->button() == swallowRelease_) {
        swallowRelease_ = Qt::NoButton;
        event->accept();
        return;
    }
    // The views saw the middle press that started panning, so they see its release too.
    hmp::qt::ViewHostWidget::mouseReleaseEvent(event);
    if (panning_ && event->button() == Qt::MiddleButton) {
        // The release can lie further out than the last move, so its own position is tested. If
        // the pointer never left the zone, the press was a click and panning goes on until another
        // press or a key.
        pointer_ = event->position().toPoint();
        if (leftDeadZone_ || PointerLeftDeadZone()) {
            EndPanning();
        }
    }
}

bool CWZRViewWin::OnCommand(int id) {
    if (id == kIdFilePrint) {
        ShowPrintDialog();
        return true;
    }
    if (id == kIdFilePrintDirect) {
        PrintDirect();
        return true;
    }
    if (id == kIdFilePrintPreview) {
        ShowPrintPreview();
        return true;
    }
    return false;
}

bool CWZRViewWin::OnScrollBy(double dx, double dy) {
    if (HasView()) {
        const CZRPoint origin = GetView()->GetScrollOrigin();
        GetView()->ScrollTo(origin.x + dx, origin.y + dy);
    }
    return true;
}

bool CWZRViewWin::PrintTo(QPrinter& printer, bool preview) {
    if (!HasView()) {
        return false;
    }
    CWZRView* bridge = GetView();
    CZRPrinterInfo info;
    info.printer_dpi_x = printer.logicalDpiX();
    info.printer_dpi_y = printer.logicalDpiY();
    info.screen_dpi_x = logicalDpiX();
    info.screen_dpi_y = logicalDpiY();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    info.physical_offset_x = page.left() - paper.left();
    info.physical_offset_y = page.top() - paper.top();
    info.printable_width_pixels = page.width();
    info.printable_height_pixels = page.height();
    // Inches need a resolution to divide by: 768 pixels at 96 dpi are 8 inches. Otherwise both
    // fields keep their defaults.
    if (info.printer_dpi_x > 0 && info.printer_dpi_y > 0) {
        info.printable_width_inches = page.width() / info.printer_dpi_x;
        info.printable_height_inches = page.height() / info.printer_dpi_y;
    }
    // The pages are counted before the painter begins, because beginning it already opens the job.
    const int32_t pages = bridge->PreparePrinting(info);
    // A layout that refused the view (it said why) prints nothing.
    if (pages <= 0) {
        return false;
    }
    printer.setFromTo(1, pages);

    QPainter painter;
    if (!painter.begin(&printer)) {
        if (!preview && !quiet_) {
            ShowMessageBox(PrintFailedText(), u"", 0);
        }
        return false;
    }
    CKVGdiPlusDraw graphics(&painter, true);
    bridge->BeginPrinting(&graphics);
    for (int32_t p = 1; p <= pages; ++p) {
        // Beginning the painter already supplies page one, so three pages take two calls.
        if (p > 1) {
            printer.newPage();
        }
        graphics.PushTransform();
        bridge->PrintOnePage(&graphics, p, preview, !preview);
        graphics.PopTransform();
    }
    bridge->EndPrinting();
    return true;
}

const char16_t* CWZRViewWin::PrintFailedText() {
    return u"Failed to start print job.";
}

void CWZRViewWin::PreparePrinter(QPrinter& printer) const {
    CZRPrintingProperties* properties =
        document_ != nullptr ? document_->GetPrintingProperties() : nullptr;
    if (properties != nullptr) {
        printer.setPageOrientation(properties->landscape == 1 ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    }
}

void CWZRViewWin::PrintDirect() {
    QPrinter printer(QPrinter::ScreenResolution);
    PreparePrinter(printer);
    PrintTo(printer, false);
}

bool CWZRViewWin::PrintToPdf(const QString& path) {
    QPrinter printer(QPrinter::ScreenResolution);
    // Set explicitly, so the file is a PDF whatever suffix the path has.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PreparePrinter(printer);
    return PrintTo(printer, false);
}

bool CWZRViewWin::PrintQuietly(const QString& printer_name, QString* error) {
    const QPrinterInfo target = printer_name.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                       : QPrinterInfo::printerInfo(printer_name);
    if (target.isNull()) {
        *error = printer_name.isEmpty()
                     ? QStringLiteral("there is no default printer")
                     : QStringLiteral("there is no printer named \"%1\"").arg(printer_name);
        return false;
    }
    QPrinter printer(target, QPrinter::ScreenResolution);
    PreparePrinter(printer);
    // Set around this one call and cleared on either result, so later prints show their message
    // again.
    quiet_ = true;
    const bool printed = PrintTo(printer, false);
    quiet_ = false;
    if (!printed) {
        *error = QString::fromStdU16String(PrintFailedText());
    }
    return printed;
}

void CWZRViewWin::ShowPrintDialog() {
    QPrinter printer(QPrinter::ScreenResolution);
    // Before the dialog, so this is only the starting value and an orientation chosen there is
    // kept.
    PreparePrinter(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        PrintTo(printer, false);
    }
}

void CWZRViewWin::ShowPrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, this);
    // The dialog asks again when it has to rebuild its pages, for instance after a page setup
    // change, and each request runs the whole of PrintTo. Connected before exec, since the first
    // request comes as the dialog opens.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintTo(*target, true); });
    dialog.exec();
}
