/*
 * Runs a set of pages in one dialog, either under tabs or as a step-by-step wizard, the mode being
 * fixed at construction. The widgets of the other mode stay null, so code shared by both branches
 * on wizard_ or tests the pointer. pages_ keeps the order in which pages were added to the tab or
 * stack widget, which lets one index serve both. OK, Apply and Finish go through ApplyPages while
 * the page controls still exist; closing then leads to done, which releases them.
 */
#include "dialogs/qt/property_sheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/property_sheet_logic.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/property_page.h"

namespace ids = hmp::dialogs;

CQPPropertySheet::CQPPropertySheet(const QString& caption, bool wizard, QWidget* parent)
    : QDialog(parent), wizard_(wizard) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    buttons_ = new QDialogButtonBox(this);
    if (wizard_) {
        stack_ = new QStackedWidget(this);
        layout->addWidget(stack_);
        // ActionRole gives these buttons no accept or reject meaning in the box, so their clicks
        // are wired one by one below.
        back_ = buttons_->addButton(tr("< Back"), QDialogButtonBox::ActionRole);
        next_ = buttons_->addButton(tr("Next >"), QDialogButtonBox::ActionRole);
        finish_ = buttons_->addButton(tr("Finish"), QDialogButtonBox::ActionRole);
        cancel_ = buttons_->addButton(QDialogButtonBox::Cancel);
        connect(back_, &QPushButton::clicked, this, &CQPPropertySheet::OnBack);
        connect(next_, &QPushButton::clicked, this, &CQPPropertySheet::OnNext);
        connect(finish_, &QPushButton::clicked, this, &CQPPropertySheet::OnFinish);
    } else {
        tabs_ = new QTabWidget(this);
        layout->addWidget(tabs_);
        ok_ = buttons_->addButton(QDialogButtonBox::Ok);
        cancel_ = buttons_->addButton(QDialogButtonBox::Cancel);
        apply_ = buttons_->addButton(QDialogButtonBox::Apply);
        ok_->setDefault(true);
        // OK goes to OnOk and not straight to accept, because a refusing page must keep the sheet
        // open.
        connect(ok_, &QPushButton::clicked, this, &CQPPropertySheet::OnOk);
        connect(apply_, &QPushButton::clicked, this, &CQPPropertySheet::OnApply);
    }
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons_);
}

CQPPropertySheet::~CQPPropertySheet() = default;

void CQPPropertySheet::AddPage(CQPPropertyPage* page) {
    if (page == nullptr) {
        return;
    }
    // Set first, since ShowPage below calls OnSetActive on this very page when it is the first one
    // added.
    page->sheet_ = this;
    pages_.push_back(page);
    if (wizard_) {
        // Each addition changes which page is last, so all positions are set again. The test for
        // last comes before the test for first: one page is Last, two are First and Last, three
        // are First, Middle and Last.
        for (size_t i = 0; i < pages_.size(); ++i) {
            pages_[i]->SetWizardPosition(i + 1 == pages_.size() ? ids::kWizardLast
                                         : i == 0               ? ids::kWizardFirst
                                                                : ids::kWizardMiddle);
        }
        stack_->addWidget(page);
        // The buttons follow the page count (Next once a page follows).
        ShowPage(stack_->currentIndex() < 0 ? 0 : stack_->currentIndex());
    } else {
        tabs_->addTab(page, page->GetTitle());
    }
}

void CQPPropertySheet::RemoveAllPages() {
    for (CQPPropertyPage* page : pages_) {
        page->Release();
        if (wizard_) {
            stack_->removeWidget(page);
        } else {
            tabs_->removeTab(tabs_->indexOf(page));
        }
        page->sheet_ = nullptr;
        page->hide();
        // A page's control may be handling the event that ended the run.
        page->deleteLater();
    }
    pages_.clear();
}

CQPPropertyPage* CQPPropertySheet::GetPage(int32_t index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int32_t CQPPropertySheet::GetActiveIndex() const {
    return wizard_ ? stack_->currentIndex() : tabs_->currentIndex();
}

void CQPPropertySheet::SetActivePage(int32_t index) {
    if (index < 0 || index >= GetPageCount()) {
        return;
    }
    if (wizard_) {
        ShowPage(index);
    } else {
        tabs_->setCurrentIndex(index);
    }
}

int32_t CQPPropertySheet::DoModal() {
    SelectStartPage();
    return ids::RunModal(*this);
}

void CQPPropertySheet::DataToControls(CQLDlgData* data) {
    for (CQPPropertyPage* page : pages_) {
        page->DataToControls();
    }
}

bool CQPPropertySheet::ApplyPages() {
    // ApplySheetPages takes the page interface, so the pointers are converted into a second vector
    // in the same order. A refusal index is therefore valid for pages_ too; a negative answer
    // means that no page refused.
    std::vector<IQPSheetPage*> pages(pages_.begin(), pages_.end());
    const int32_t refused = ApplySheetPages(GetController(), pages);
    if (refused >= 0) {
        SetActivePage(refused);
        return false;
    }
    return true;
}

QPushButton* CQPPropertySheet::GetButton(int32_t id) const {
    switch (id) {
        case ids::kIdOk:
            return ok_;
        case ids::kIdCancel:
            return cancel_;
        case ids::kIdApplyNow:
            return apply_;
        case ids::kIdWizardBack:
            return back_;
        case ids::kIdWizardNext:
            return next_;
        case ids::kIdWizardFinish:
            return finish_;
        default:
            return nullptr;
    }
}

void CQPPropertySheet::SetWizardButtons(bool back, bool next, bool finish) {
    if (!wizard_) {
        return;
    }
    back_->setEnabled(back);
    next_->setEnabled(next);
    finish_->setEnabled(finish);
    // The enabled states must be set before this call, because the choice reads them. With Next
    // off and Finish on, asking for Next ends at Finish.
    SetDefaultButton(ids::kIdWizardNext);
}

int32_t CQPPropertySheet::SetDefaultButton(int32_t requested) {
    const int32_t chosen = ChooseWizardDefaultButton(requested, [this](int32_t id) {
        // isHidden reports only an explicit hide, so a button can qualify before the dialog is on
        // screen, when isVisible would still be false.
        const QPushButton* button = GetButton(id);
        return button != nullptr && !button->isHidden() && button->isEnabled();
    });
    for (int32_t id : {ids::kIdWizardBack, ids::kIdWizardNext, ids::kIdWizardFinish, ids::kIdCancel,
                       ids::kIdOk, ids::kIdApplyNow}) {
        if (QPushButton* button = GetButton(id)) {
            button->setDefault(id == chosen);
        }
    }
    QPushButton* button = GetButton(chosen);
    const QWidget* focus = QApplication::focusWidget();
    if (button != nullptr && (focus == nullptr || !focus->isEnabled())) {
        button->setFocus();
    }
    return chosen;
}

void CQPPropertySheet::done(int result) {
    // Both accept and reject come through here, so the controls are released whether the run was
    // confirmed or cancelled.
    QDialog::done(result);
    // Page controls live for one run; the next run makes them afresh from the data.
    for (CQPPropertyPage* page : pages_) {
        page->Release();
    }
}

void CQPPropertySheet::OnOk() {
    if (ApplyPages()) {
        accept();
    }
}

void CQPPropertySheet::OnApply() {
    // The answer is not needed: a refusal has already brought up the refusing page, and the sheet
    // stays open either way.
    ApplyPages();
}

void CQPPropertySheet::OnFinish() {
    if (ApplyPages()) {
        accept();
    }
}

void CQPPropertySheet::OnBack() {
    ShowPage(GetActiveIndex() - 1);
}

void CQPPropertySheet::OnNext() {
    ShowPage(GetActiveIndex() + 1);
}

void CQPPropertySheet::ShowPage(int32_t index) {
    // OnBack and OnNext pass the neighbouring index unchecked; -1 from the first page, or the page
    // count from the last, ends here with nothing changed.
    if (!wizard_ || index < 0 || index >= GetPageCount()) {
        return;
    }
    stack_->setCurrentIndex(index);
    // This also runs when the index stays the same, which is how AddPage lets the current page
    // react to its new position.
    pages_[static_cast<size_t>(index)]->OnSetActive();
}
