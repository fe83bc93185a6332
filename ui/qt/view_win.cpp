#include "ui/qt/view_win.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "framework/kernel/application.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/view/window_view.h"

CWZRViewWin::CWZRViewWin(QWidget* parent) : hmp::qt::ViewHostWidget(parent) {}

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

bool CWZRViewWin::OnCommand(int id) {
    if (id == kIdFilePrint) {
        ShowPrintDialog();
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
    if (info.printer_dpi_x > 0 && info.printer_dpi_y > 0) {
        info.printable_width_inches = page.width() / info.printer_dpi_x;
        info.printable_height_inches = page.height() / info.printer_dpi_y;
    }
    const int32_t pages = bridge->PreparePrinting(info);
    printer.setFromTo(1, pages);

    CKVGdiPlusDraw graphics(&printer, true);
    bridge->BeginPrinting();
    for (int32_t p = 1; p <= pages; ++p) {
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

bool CWZRViewWin::PrintToPdf(const QString& path) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintTo(printer, false);
}

void CWZRViewWin::ShowPrintDialog() {
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        PrintTo(printer, false);
    }
}

void CWZRViewWin::ShowPrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintTo(*target, true); });
    dialog.exec();
}
