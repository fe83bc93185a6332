#pragma once
// The document commands' windows on Qt: QFontDialog for Font, QPageSetupDialog for Print Setup,
// over the application's default printer settings.

#include <QPrinter>

#include "app/document_commands.h"

class QWidget;

class CQPQtDocumentCommandUi : public IQPDocumentCommandUi {
public:
    explicit CQPQtDocumentCommandUi(QWidget* parent) : parent_(parent) {}

    bool ChooseFont(const std::u16string& face, int32_t size, int32_t min_size, int32_t max_size,
                    SQPChosenFont* chosen) override;
    void SetPrinterOrientation(bool landscape) override;
    bool RunPrintSetup(CZRPrinterInfo* info, bool* landscape) override;

    QPrinter& Printer() { return printer_; }
    // The measures of a printer as the printing code reads them.
    static void ReadPrinterInfo(QPrinter& printer, CZRPrinterInfo* info);

private:
    QWidget* parent_;
    QPrinter printer_;
};
