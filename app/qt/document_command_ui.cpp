/*
 * Runs the font and page setup dialogs and translates between Qt's values and the plain structures
 * of the document commands. Both dialogs are modal over the parent widget, and their results are
 * written out only after the user accepts. The page orientation lives in the one printer object,
 * which SetPrinterOrientation changes, the setup dialog edits and ReadPrinterInfo then measures.
 */
#include "app/qt/document_command_ui.h"

#include <QFontDialog>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QScreen>
#include <algorithm>

#include "framework/kernel/application.h"

bool CQPQtDocumentCommandUi::ChooseFont(const std::u16string& face, int32_t size, int32_t min_size,
                                        int32_t max_size, SQPChosenFont* chosen) {
    QFont initial(QString::fromStdU16String(face));
    // std::clamp needs min_size to be no greater than max_size.
    initial.setPointSize(std::clamp(size, min_size, max_size));
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, initial, parent_, QString(), QFontDialog::DontUseNativeDialog);
    if (!ok) {
        return false;
    }
    // QFontDialog has no size range of its own: the range is kept here.
    const int points =
        std::clamp(font.pointSize() > 0 ? font.pointSize() : size, min_size, max_size);
    chosen->face = font.family().toStdU16String();
    // A point is 20 twips, so 12 points are stored as 240.
    chosen->size_twips = points * 20;
    chosen->bold = font.bold();
    chosen->italic = font.italic();
    return true;
}

void CQPQtDocumentCommandUi::SetPrinterOrientation(bool landscape) {
    printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void CQPQtDocumentCommandUi::ReadPrinterInfo(QPrinter& printer, CZRPrinterInfo* info) {
    const double dpi_x = printer.logicalDpiX();
    const double dpi_y = printer.logicalDpiY();
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    QScreen* screen = QGuiApplication::primaryScreen();
    info->printer_dpi_x = dpi_x;
    info->printer_dpi_y = dpi_y;
    info->screen_dpi_x = screen ? screen->logicalDotsPerInchX() : 96.0;
    info->screen_dpi_y = screen ? screen->logicalDotsPerInchY() : 96.0;
    // The offset is the unprintable margin in printer pixels: a full page starting at 0 and a
    // paint area starting at 100 give 100.
    info->physical_offset_x = paint.left() - full.left();
    info->physical_offset_y = paint.top() - full.top();
    info->printable_width_pixels = paint.width();
    info->printable_height_pixels = paint.height();
    // A resolution of zero gives a width of 0.0 and no division; otherwise 4800 pixels at 600 dpi
    // are 8.0 inches.
    info->printable_width_inches = dpi_x > 0 ? paint.width() / dpi_x : 0.0;
    info->printable_height_inches = dpi_y > 0 ? paint.height() / dpi_y : 0.0;
}

bool CQPQtDocumentCommandUi::RunPrintSetup(CZRPrinterInfo* info, bool* landscape) {
    QPageSetupDialog dialog(&printer_, parent_);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    ReadPrinterInfo(printer_, info);
    *landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
    return true;
}
