#pragma once
// CWZRViewWin: the host of a document's view. A scroll area with a window bridge that also runs
// the print protocol for the bridge's views: printing to a printer or a PDF file, and a print
// preview. The application's document view derives from it.
//
// Views draw pages in screen pixels. On paper the printer works at screen resolution, so pages
// are not scaled; the preview renders at the printer's full resolution and scales the page by
// printer over screen resolution, so both come out the same size.

#include <QString>

#include "ui/qt/view_host_widget.h"

class QPrinter;

class CWZRViewWin : public hmp::qt::ViewHostWidget {
public:
    // The command ids of printing and print preview.
    static constexpr int kIdFilePrint = 57607;
    static constexpr int kIdFilePrintPreview = 57609;

    explicit CWZRViewWin(QWidget* parent = nullptr);
    ~CWZRViewWin() override;

    // Makes the bridge, sizes it and registers the drop target; also runs on the first show.
    void Create();

    IZRDocument* GetDocument() override { return document_; }
    void SetDocument(IZRDocument* document) { document_ = document; }

    // Print and print preview; false for other commands.
    bool OnCommand(int id);
    // Prints every page the views count onto the printer; false when nothing was printed.
    bool PrintTo(QPrinter& printer, bool preview);
    // Prints to a PDF file without asking anything.
    bool PrintToPdf(const QString& path);
    // Scrolls by (dx, dy) from the current scroll origin.
    bool OnScrollBy(double dx, double dy);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPrintDialog();
    void ShowPrintPreview();

    IZRDocument* document_ = nullptr;
};
