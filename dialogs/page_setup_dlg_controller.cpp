/*
 * Copies a document's print settings and default font into the page setup data and, on Apply,
 * writes them back, marking the document modified if a value really differs. The data has to exist
 * before LoadFromDocument, which also remembers the document that Apply will write to. The free
 * functions in hmp::dialogs hold the rules for single inputs: margin limits, the margins preview,
 * page counts, dates, header and footer tags and font sizes. They work on their arguments and keep
 * no state between calls.
 */
#include "dialogs/page_setup_dlg_controller.h"

#include <algorithm>
#include <cmath>

#include "framework/kernel/application.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/numeric.h"
#include "framework/services/string_manager.h"
#include "ui/graphics/brush.h"
#include "ui/graphics/graphics.h"
#include "ui/graphics/pen.h"
#include "views/font_data_manager.h"
#include "views/printing_properties.h"
#include "views/view_document.h"

namespace texts = hmp::services::texts;

namespace {

// A handle without text gives an empty string, so ApplyTagCommand then appends nothing.
std::u16string Keyed(int32_t handle) {
    const char16_t* text = GetStringManager()->GetText(handle);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// The keyed handle is read through its pointer when a command is applied, not when the table is
// set up.
struct TagEntry {
    int32_t command;
    const char16_t* menu;
    const int32_t* keyed;  // null for "Clear"
};

const TagEntry kTags[] = {
    {32953, u"Page #", &texts::HeaderFooterTagStringPage},
    {32956, u"Page # of #", &texts::HeaderFooterTagStringPageOfPage},
    {32954, u"Project name", &texts::HeaderFooterTagStringProjectName},
    {32962, u"Author", &texts::HeaderFooterTagStringAuthor},
    {32966, u"Company name", &texts::HeaderFooterTagStringCompanyName},
    {32958, u"Start date", &texts::HeaderFooterTagStringStartDate},
    {32959, u"Finish date", &texts::HeaderFooterTagStringFinishDate},
    {32967, u"Current date (long)", &texts::HeaderFooterTagStringCurrentDateLong},
    {32961, u"Current date (short)", &texts::HeaderFooterTagStringCurrentDateShort},
    {32978, u"View title", &texts::HeaderFooterTagStringViewTitle},
    {hmp::dialogs::kTagClear, u"Clear", nullptr},
};

const TagEntry* FindTag(int32_t command) {
    for (const TagEntry& tag : kTags) {
        if (tag.command == command) {
            return &tag;
        }
    }
    return nullptr;
}

// The flag is set but never cleared here, so one flag can gather the result of a whole run of
// calls.
template <class T>
void Write(T& target, const T& value, bool& changed) {
    if (!(target == value)) {
        target = value;
        changed = true;
    }
}

}  // namespace

std::unique_ptr<CQLDlgData> CQPPageSetupDlgController::CreateData() {
    // No listener is attached, so edits stay in the data until Apply copies them out.
    return std::make_unique<CQPPageSetupDlgData>();
}

CQPPageSetupDlgData* CQPPageSetupDlgController::GetPageSetupData() const {
    return dynamic_cast<CQPPageSetupDlgData*>(GetData());
}

void CQPPageSetupDlgController::LoadFromDocument(IQPViewDocument* document) {
    // Stored before the checks, so loading with null also makes a later Apply do nothing.
    document_ = document;
    CQPPageSetupDlgData* data = GetPageSetupData();
    if (data == nullptr || document == nullptr) {
        return;
    }
    // Without printing properties the data keeps the values it had, and the font is still read.
    if (CQPPrintingProperties* print = document->GetPrintingProperties()) {
        data->scalingMode = print->scaling_mode;
        data->landscape = print->landscape;
        data->pagesWide = print->pages_wide;
        data->pagesTall = print->pages_tall;
        data->leftMargin = print->left_margin;
        data->topMargin = print->top_margin;
        data->rightMargin = print->right_margin;
        data->bottomMargin = print->bottom_margin;
        data->rangeMode = print->GetTimescaleRange();
        data->rangeStart = print->GetRangeStart();
        data->rangeEnd = print->GetRangeFinish();
        data->headerLeft = print->GetHeaderLeft();
        data->headerCenter = print->GetHeaderCenter();
        data->headerRight = print->GetHeaderRight();
        data->footerLeft = print->GetFooterLeft();
        data->footerCenter = print->GetFooterCenter();
        data->footerRight = print->GetFooterRight();
        data->legendMode = print->GetLegendMode();
        data->firstPageNumber = print->GetFirstPageNumber();
        data->borderMode = print->GetBorderMode();
        data->borderWidth = print->GetBorderWidth();
    }
    if (CQPFontDataManager* fonts = document->GetFontDataManager()) {
        const CZRFontDataSrc& font = fonts->GetDefaultFont();
        data->faceName = font.GetFaceName();
        // Apply cuts the size to a whole number in the same way before comparing. A font of size
        // 10.5 loads as 10 and, left alone, does not count as a change.
        data->fontSize = static_cast<int32_t>(font.GetSize(false));
    }
}

void CQPPageSetupDlgController::Apply() {
    CQPPageSetupDlgData* data = GetPageSetupData();
    if (data == nullptr || document_ == nullptr) {
        return;
    }
    bool changed = false;
    if (CQPPrintingProperties* print = document_->GetPrintingProperties()) {
        Write(print->scaling_mode, data->scalingMode, changed);
        Write(print->landscape, data->landscape, changed);
        Write(print->pages_wide, data->pagesWide, changed);
        Write(print->pages_tall, data->pagesTall, changed);
        Write(print->left_margin, data->leftMargin, changed);
        Write(print->top_margin, data->topMargin, changed);
        Write(print->right_margin, data->rightMargin, changed);
        Write(print->bottom_margin, data->bottomMargin, changed);
        // The dates print only in the date mode; the page stores the dates it shows (today for
        // none) in every mode, which alone is no change.
        const bool dates = data->rangeMode == CQPPrintingProperties::kRangeDates;
        // Compared before the setters below, which would make both sides equal. If the mode is not
        // the date mode and no start date is stored, the data may hold today's date; the dates
        // then differ, but only a new mode counts as a change.
        changed = changed || print->GetTimescaleRange() != data->rangeMode ||
                  (dates && (print->GetStoredRangeStart() != data->rangeStart ||
                             print->GetStoredRangeFinish() != data->rangeEnd));
        // A date sets the mode to 1 on its own, so the mode goes last.
        print->SetRangeStart(data->rangeStart);
        print->SetRangeFinish(data->rangeEnd);
        print->SetTimescaleRange(data->rangeMode);
        // These comparisons also have to come before their setters, or no edit to a header,
        // footer, legend or border would be noticed.
        changed = changed || print->GetHeaderLeft() != data->headerLeft ||
                  print->GetHeaderCenter() != data->headerCenter ||
                  print->GetHeaderRight() != data->headerRight ||
                  print->GetFooterLeft() != data->footerLeft ||
                  print->GetFooterCenter() != data->footerCenter ||
                  print->GetFooterRight() != data->footerRight ||
                  print->GetLegendMode() != data->legendMode ||
                  print->GetFirstPageNumber() != data->firstPageNumber ||
                  print->GetBorderMode() != data->borderMode ||
                  print->GetBorderWidth() != data->borderWidth;
        print->SetHeaderLeft(data->headerLeft);
        print->SetHeaderCenter(data->headerCenter);
        print->SetHeaderRight(data->headerRight);
        print->SetFooterLeft(data->footerLeft);
        print->SetFooterCenter(data->footerCenter);
        print->SetFooterRight(data->footerRight);
        print->SetLegendMode(data->legendMode);
        print->SetFirstPageNumber(data->firstPageNumber);
        print->SetBorderMode(data->borderMode);
        print->SetBorderWidth(data->borderWidth);
    }
    if (CQPFontDataManager* fonts = document_->GetFontDataManager()) {
        CZRFontDataSrc& font = fonts->GetDefaultFont();
        changed = changed || font.GetFaceName() != data->faceName ||
                  static_cast<int32_t>(font.GetSize(false)) != data->fontSize;
        // The reference leads to the manager's own default font, so the new face and size take
        // effect in place. Both font sets are built for the same size, whether or not it changed.
        font.SetFaceName(data->faceName);
        font.BuildFontsForSize(data->fontSize);
        font.BuildSecondFontsForSize(data->fontSize);
    }
    // Applying an untouched dialog ends here without marking the document.
    if (changed) {
        document_->SetDocumentModified();
    }
}

namespace hmp::dialogs {

SQPPrintableSize PrintableSizeCm(const CZRPrinterInfo& info) {
    SQPPrintableSize size;
    // Each direction is checked on its own. A resolution of zero or less leaves that side at its
    // initial value instead of being divided by.
    if (info.printer_dpi_x > 0.0) {
        size.width = info.printable_width_pixels / (info.printer_dpi_x * kCentimetresPerInch);
    }
    if (info.printer_dpi_y > 0.0) {
        size.height = info.printable_height_pixels / (info.printer_dpi_y * kCentimetresPerInch);
    }
    return size;
}

// The largest margin that still leaves room for the opposite one. With an extent of 20 and an
// opposite margin of 3 it is 17; an opposite margin of 25 gives -5, which is raised to 0.
double MarginMaximum(double extent, double opposite) {
    return ClampMargin(extent - opposite, extent);
}

double ClampMargin(double margin, double extent) {
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed. A negative extent therefore gives 0 for any ordinary margin.
    return std::clamp(margin, 0.0, std::max(extent, 0.0));
}

SQPPreviewCorners MarginsPreviewCorners(const SQPMarginsPreview& preview, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom) {
    // Five pixels are kept free on each side, and the margins are scaled to what remains. With
    // left 0 and right 110, w is 100; margins of 5 on paper 20 wide take a share of 0.25, so x1 is
    // 0 + 5 + 25 = 30 and x2 is 110 - 5 - 25 = 80.
    const double w = right - left - 10;
    const double h = bottom - top - 10;
    auto share = [](double margin, double paper) {
        // A missing margin or paper size counts as no margin, which also avoids dividing by zero.
        return margin > 0.0 && paper > 0.0 ? margin / paper : 0.0;
    };
    SQPPreviewCorners corners;
    corners.x1 = static_cast<int32_t>(left + 5 + share(preview.left, preview.paperWidth) * w);
    corners.y1 = static_cast<int32_t>(top + 5 + share(preview.top, preview.paperHeight) * h);
    corners.y2 = static_cast<int32_t>(bottom - 5 - share(preview.bottom, preview.paperHeight) * h);
    corners.x2 = static_cast<int32_t>(right - 5 - share(preview.right, preview.paperWidth) * w);
    return corners;
}

void DrawMarginsPreview(IKVGraphics& graphics, const SQPMarginsPreview& preview, int32_t left,
                        int32_t top, int32_t right, int32_t bottom) {
    graphics.BeginPath();
    graphics.AddRectangle(left, top, right - left, bottom - top);
    graphics.FillPath(CKVBrush(hmp::ui::kBrushSolid, KV_COLOR(0xFFFFFFFFu), KV_COLOR(0xFFFFFFFFu)));
    graphics.BeginPath();
    // The half-pixel offset centres the one-pixel line on a pixel row or column, and the size is
    // one less so that the border stays inside the filled area.
    graphics.AddRectangle(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    graphics.StrokePath(CKVPen(KV_COLOR(0xFF000000u), 1.0, hmp::ui::kPenSolid));
    const SQPPreviewCorners c = MarginsPreviewCorners(preview, left, top, right, bottom);
    // The first corner is repeated at the end because a polyline does not close itself.
    const CZRPoint points[] = {{c.x1 + 0.5, c.y1 + 0.5},
                               {c.x1 + 0.5, c.y2 + 0.5},
                               {c.x2 + 0.5, c.y2 + 0.5},
                               {c.x2 + 0.5, c.y1 + 0.5},
                               {c.x1 + 0.5, c.y1 + 0.5}};
    graphics.BeginPath();
    graphics.AddPolyline(points, 5);
    graphics.StrokePath(CKVPen(KV_COLOR(0xFF323232u), 1.0, hmp::ui::kPenDot));
}

SQPPreviewPlace MarginsPreviewPlace(bool landscape) {
    return landscape ? SQPPreviewPlace{155, 70, 110, 50} : SQPPreviewPlace{180, 51, 63, 85};
}

// The fraction is dropped before the range test, so 3.7 becomes 3, while 0.9 becomes 0 and is
// refused in favour of the previous count. Infinity and NaN are refused first, and the cast is
// reached with values known to fit.
int32_t AcceptFitPages(double value, int32_t previous) {
    if (!std::isfinite(value)) {
        return previous;
    }
    const double whole = std::trunc(value);
    return whole >= 1.0 && whole <= kMaxFitPages ? static_cast<int32_t>(whole) : previous;
}

// Takes the first run of ASCII digits and ignores what surrounds it: "Page 12 of 30" gives 12 and
// "-5" gives 5. Text without a digit gives the fallback.
int32_t ReadFirstPageNumber(std::u16string_view text, int32_t fallback) {
    size_t i = 0;
    while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9')) {
        ++i;
    }
    if (i == text.size()) {
        return fallback;
    }
    int64_t number = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Saturates rather than wrapping on absurdly long input.
        number = std::min<int64_t>(number * 10 + (text[i] - u'0'), INT32_MAX);
    }
    return static_cast<int32_t>(number);
}

// A stored date of about zero means that none was set. The tolerance spares the caller an exact
// comparison of doubles.
double ShownRangeDate(double stored, double today) {
    return hmp::framework::NearlyZero(stored) ? today : stored;
}

std::u16string TagMenuText(int32_t command) {
    const TagEntry* tag = FindTag(command);
    return tag != nullptr ? std::u16string(tag->menu) : std::u16string();
}

// A tag goes at the end of the text, Clear empties it, and an unknown command returns it
// unchanged.
std::u16string ApplyTagCommand(const std::u16string& text, int32_t command) {
    const TagEntry* tag = FindTag(command);
    if (tag == nullptr) {
        return text;
    }
    if (tag->keyed == nullptr) {
        return {};
    }
    return text + Keyed(*tag->keyed);
}

// Gives the position of an exact match in the list, or -1 for a size the list does not offer.
int32_t FontSizeEntry(int32_t size) {
    const auto* found = std::find(kFontSizeList.begin(), kFontSizeList.end(), size);
    return found != kFontSizeList.end() ? static_cast<int32_t>(found - kFontSizeList.begin()) : -1;
}

}  // namespace hmp::dialogs
