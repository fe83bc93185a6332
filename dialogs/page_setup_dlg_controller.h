#pragma once
// The page setup sheet's model side (dialog 18): a plain record of a document's print settings
// (section 150 and the default font the printing uses), loaded from the document and written
// back when the sheet is confirmed. The record keeps no field states: every value goes back.
//
// Apply writes the range dates before the range mode (setting a date switches the mode to
// "Dates From:"), and the face and the two font builds last. A confirmation that changes
// anything marks the document modified, since all of it is saved with the document.
//
// Beside it, the sheet's arithmetic that needs no window: margin ranges from the printable
// page, the margins preview, the header and footer tags, and the readers of the page's edits.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/dialog.h"

class IKVGraphics;
class IQPViewDocument;
struct CZRPrinterInfo;

class CQPPageSetupDlgData : public CQLDlgData {
public:
    int32_t scalingMode = 0;  // 0 "Actual (100%)", 1 "Fit To:"
    int32_t landscape = 0;    // read only: places the margins preview
    int32_t pagesWide = 1;
    int32_t pagesTall = 1;
    // Hundredths of a centimetre.
    double leftMargin = 0.0;
    double topMargin = 0.0;
    double rightMargin = 0.0;
    double bottomMargin = 0.0;
    int32_t rangeMode = 2;  // 2 "All", 1 "Dates From:", 0 "Print Columns Only"
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    std::u16string faceName;
    int32_t fontSize = 8;
    std::u16string headerLeft;
    std::u16string headerCenter;
    std::u16string headerRight;
    std::u16string footerLeft;
    std::u16string footerCenter;
    std::u16string footerRight;
    int32_t legendMode = 1;  // 1 "Every page", 2 "Legend page", 0 "None"
    int32_t firstPageNumber = 1;
    int32_t borderMode = 0;    // 1 "Every page", 2 "Outer pages", 0 "None"
    double borderWidth = 0.0;  // tenths of a millimetre
};

class CQPPageSetupDlgController : public CQLDialogController {
public:
    std::unique_ptr<CQLDlgData> CreateData() override;
    // Remembers the document (not owned) and fills the data from it; nothing more without a
    // data object or a document.
    void LoadFromDocument(IQPViewDocument* document);
    // Writes the data into the remembered document; nothing without one.
    void Apply() override;

    CQPPageSetupDlgData* GetPageSetupData() const;
    IQPViewDocument* GetDocument() const { return document_; }

    // "Print Columns Only" turns the legend off; it lasts across runs.
    bool IsLegendEnabled() const { return legendEnabled_; }
    void SetLegendEnabled(bool enabled) { legendEnabled_ = enabled; }

private:
    IQPViewDocument* document_ = nullptr;
    bool legendEnabled_ = true;
};

namespace hmp::dialogs {

inline constexpr double kCentimetresPerInch = 0.39370078740157477;
inline constexpr int32_t kMaxFitPages = 1000;

// The printable page in centimetres from the printer information; 0 for a side whose
// resolution is not known.
struct SQPPrintableSize {
    double width = 0.0;
    double height = 0.0;
};
SQPPrintableSize PrintableSizeCm(const CZRPrinterInfo& info);

// The largest margin a side accepts: the extent less the opposite margin, within [0, extent].
double MarginMaximum(double extent, double opposite);
// A margin in centimetres brought into [0, extent].
double ClampMargin(double margin, double extent);

// The preview's dotted inner rectangle for a paper and its margins (centimetres), inside the
// item rectangle: 5 pixels in from each edge, then the margins' share of the rest, truncated.
struct SQPMarginsPreview {
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
};
struct SQPPreviewCorners {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    bool operator==(const SQPPreviewCorners&) const = default;
};
SQPPreviewCorners MarginsPreviewCorners(const SQPMarginsPreview& preview, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom);
// Paints the paper (white, then a black outline) and the dotted margins.
void DrawMarginsPreview(IKVGraphics& graphics, const SQPMarginsPreview& preview, int32_t left,
                        int32_t top, int32_t right, int32_t bottom);

// Where the preview sits on the margins page, in client pixels.
struct SQPPreviewPlace {
    int32_t x, y, width, height;
};
SQPPreviewPlace MarginsPreviewPlace(bool landscape);

// A fit value read from its edit: kept when within 1..1000, else the previous value.
int32_t AcceptFitPages(double value, int32_t previous);

// The first page number: the digits from the first digit on (base 10), or `fallback` when the
// text holds no digit.
int32_t ReadFirstPageNumber(std::u16string_view text, int32_t fallback);

// The date a picker shows: a stored date of 0 shows `today`.
double ShownRangeDate(double stored, double today);

// The header and footer tag menu's commands.
inline constexpr int32_t kTagClear = 32965;
inline constexpr std::array<int32_t, 11> kTagCommands{32953, 32956, 32954, 32962, 32966,    32958,
                                                      32959, 32967, 32961, 32978, kTagClear};
// The menu text of a tag command; empty for another id.
std::u16string TagMenuText(int32_t command);
// An edit's text after a tag command: the tag appended, or empty for "Clear"; unchanged for
// another id.
std::u16string ApplyTagCommand(const std::u16string& text, int32_t command);

// The size list of the headers and footers font (no 11).
inline constexpr std::array<int32_t, 14> kFontSizeList{8,  9,  10, 12, 14, 16, 18,
                                                       20, 22, 24, 26, 28, 36, 48};
// The list entry of a size; -1 when the list has none.
int32_t FontSizeEntry(int32_t size);

}  // namespace hmp::dialogs
