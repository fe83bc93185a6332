/*
 * Assembles a three-page property sheet and adds one button of its own beside those of the base
 * class. Show and resize events go to the base class first, and the button is then lined up with
 * OK. A press applies the pages, accepts the sheet and hands a command number to the sender
 * callback, if one is set.
 */
#include "dialogs/qt/page_setup_sheet.h"

#include <QPushButton>
#include <QScreen>

#include "dialogs/property_sheet_logic.h"
#include "dialogs/qt/page_setup_pages.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"

namespace ids = hmp::dialogs;

CQPPageSetupSheet::CQPPageSetupSheet(QWidget* parent)
    : CQPPropertySheet(QStringLiteral("Page Setup"), false, parent) {
    setObjectName(QStringLiteral("pageSetupSheet"));
    if (QPushButton* apply = GetButton(ids::kIdApplyNow)) {
        apply->hide();
    }
    page_ = new CQPPageSetupPage;
    margins_ = new CQPPageSetupMarginsPage;
    legend_ = new CQPPageSetupLegendPage;
    AddPage(page_);
    AddPage(margins_);
    AddPage(legend_);
    const char16_t* caption = GetStringManager()->GetText(hmp::services::texts::CaptionForPreview);
    preview_ = new QPushButton(
        caption != nullptr ? QString::fromStdU16String(caption) : QStringLiteral("Preview..."),
        this);
    preview_->setObjectName(QStringLiteral("preview"));
    // Push buttons in a Qt dialog are auto-default unless told otherwise, so this one could take
    // Enter while it has the focus.
    preview_->setAutoDefault(false);
    connect(preview_, &QPushButton::clicked, this, [this] { OnPreview(); });
}

void CQPPageSetupSheet::SelectStartPage() {
    SetActivePage(0);
}

void CQPPageSetupSheet::OnPreview() {
    // A failed apply leaves the sheet open and sends nothing.
    if (!ApplyPages()) {
        return;
    }
    accept();
    if (sender_) {
        sender_(kPrintPreviewCommand);
    }
}

void CQPPageSetupSheet::PlacePreview() {
    const QPushButton* ok = GetButton(ids::kIdOk);
    if (ok == nullptr || preview_ == nullptr) {
        return;
    }
    const QScreen* shown_on = screen();
    const double dpi = shown_on != nullptr ? shown_on->logicalDotsPerInchX() : 96.0;
    const QRect at(ok->mapTo(this, QPoint(0, 0)), ok->size());
    preview_->setFont(ok->font());
    // The left gap is 6 pixels at 96 dpi and grows with the screen, to 9 at 144 dpi.
    preview_->setGeometry(static_cast<int>(6 * dpi / 96.0), at.top(), at.width(), at.height());
    preview_->raise();
}

void CQPPageSetupSheet::resizeEvent(QResizeEvent* event) {
    CQPPropertySheet::resizeEvent(event);
    PlacePreview();
}

void CQPPageSetupSheet::showEvent(QShowEvent* event) {
    CQPPropertySheet::showEvent(event);
    PlacePreview();
}
