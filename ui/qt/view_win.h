#pragma once
// CWZRViewWin: the host of a document's view. A scroll area with a window bridge that also runs
// the print protocol for the bridge's views: printing to a printer or a PDF file, and a print
// preview. The application's document view derives from it.
//
// Views draw pages in screen pixels. On paper the printer works at screen resolution, so pages
// are not scaled; the preview renders at the printer's full resolution and scales the page by
// printer over screen resolution, so both come out the same size.
//
// Middle-button panning: a middle press anchors the view at the press point. While the pointer
// is further from the anchor than the dead zone, a timer scrolls the view towards the pointer,
// faster the further away it is. Another press or any key ends it (and goes no further), as
// does releasing the middle button once the pointer has left the dead zone (the button was held
// to drag). The views see neither the pointer's moves nor the ending press meanwhile.

#include <QCursor>
#include <QPoint>
#include <QString>
#include <QTimer>

#include "ui/qt/view_host_widget.h"

class QPrinter;

class CWZRViewWin : public hmp::qt::ViewHostWidget {
public:
    // The command ids of printing and print preview.
    static constexpr int kIdFilePrint = 57607;
    static constexpr int kIdFilePrintDirect = 57608;
    static constexpr int kIdFilePrintPreview = 57609;

    explicit CWZRViewWin(QWidget* parent = nullptr);
    ~CWZRViewWin() override;

    // Makes the bridge, sizes it and registers the drop target; also runs on the first show.
    void Create();

    IZRDocument* GetDocument() override { return document_; }
    void SetDocument(IZRDocument* document) { document_ = document; }

    // Print (asks for the printer), direct print (the default printer, asking nothing) and
    // print preview; false for other commands.
    bool OnCommand(int id);
    // Prints every page the views count onto the printer; false when nothing was printed. A
    // printer that cannot start gets a message (not in a preview) and nothing is printed; a view
    // that counts no pages starts no print job.
    bool PrintTo(QPrinter& printer, bool preview);
    // The text shown when a printer cannot start.
    static const char16_t* PrintFailedText();
    // Prints to a PDF file without asking anything.
    bool PrintToPdf(const QString& path);
    // Direct print without windows (the command line's): to the printer named, or the default
    // printer when none is. Nothing is asked and no message shows; false with the reason in
    // *error when nothing was printed.
    bool PrintQuietly(const QString& printer_name, QString* error);
    // Scrolls by (dx, dy) from the current scroll origin.
    bool OnScrollBy(double dx, double dy);

    // Starts panning at the press point; answers 1.
    int32_t OnMButtonDown(double x, double y, uint32_t flags) override;
    bool IsPanning() const { return panning_; }
    QPoint PanAnchor() const { return anchor_; }
    // One step of the panning timer: per axis, a quarter of the pointer's distance beyond the
    // dead zone, at least one pixel.
    void PanStep();
    void EndPanning();

    static constexpr int kPanDeadZone = 8;
    static constexpr int kPanIntervalMs = 30;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The page orientation of the document's page setup, when there is a document.
    void PreparePrinter(QPrinter& printer) const;
    void ShowPrintDialog();
    void PrintDirect();
    void ShowPrintPreview();

    // The anchor mark's rectangle in window pixels.
    QRect AnchorRect() const;
    bool PointerLeftDeadZone() const;

    IZRDocument* document_ = nullptr;
    // A printer that cannot start is then reported by the caller, not by a message box.
    bool quiet_ = false;
    bool panning_ = false;
    QPoint anchor_;
    QPoint pointer_;
    bool leftDeadZone_ = false;
    // The release of the press that ended panning is not passed on either.
    Qt::MouseButton swallowRelease_ = Qt::NoButton;
    int swallowKeyRelease_ = 0;
    bool hadCursor_ = false;
    QCursor cursorBefore_;
    QTimer panTimer_;
};
