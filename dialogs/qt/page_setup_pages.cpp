/*
 * Builds the three pages of the page setup sheet and moves the values of one data object in and
 * out of their controls. On a page CreateControls builds, ShowData fills, small handlers keep
 * dependent controls in step, and CopyControls writes back. ShowData also remembers what it
 * showed, since CopyControls falls back on it for values the controls can't hold in full. The
 * pages meet in one place: printing columns only turns the legend off, through a flag in the
 * controller that the legend page reads when it is filled or shown.
 */
#include "dialogs/qt/page_setup_pages.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/qt/property_sheet.h"
#include "dialogs/qt/spin_row.h"
#include "framework/kernel/application.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "platform/message_box.h"
#include "ui/controls/edit_base.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/spin_edit.h"

namespace ids = hmp::dialogs;
namespace texts = hmp::services::texts;

namespace {

constexpr uint32_t kErrorIcon = 0x10;

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Takes null because the pages hand over unique_ptr contents, which are null once DestroyControls
// has run.
void EnableSpin(CQLSpinEditNumber* edit, bool enable) {
    if (edit != nullptr) {
        edit->Enable(enable);
    }
}

double TodayOle() {
    return QLOleFromDate(QDateTime::currentDateTimeUtc().date());
}

// The date shown, keeping the stored time of day when the user left the day alone.
double DateOf(const QDateEdit* edit, double shown) {
    // An OLE date counts days, with the time as the fraction. If 45000.75 was shown and its day
    // still stands, 45000.75 comes back with its 18:00; if the next day was picked, the result is
    // that day without a time.
    const QDate date = edit->date();
    return date == QLDateFromOle(shown) ? shown : QLOleFromDate(date);
}

// The number as typed, before the edit brings it into its range; the edit's last value when the
// text holds none.
double TypedNumber(CQLSpinEditNumber& edit) {
    double typed = 0.0;
    return hmp::ui::ReadNumber(edit.GetText(), &typed) ? typed : edit.GetValue();
}

}  // namespace

// --- CMarginsView ------------------------------------------------------------------------------

CMarginsView::CMarginsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("marginsPreview"));
}

void CMarginsView::SetPreview(const hmp::dialogs::SQPMarginsPreview& preview) {
    preview_ = preview;
    // Only queues a repaint, so several changes in a row can be drawn at once. paintEvent then
    // draws from the copy kept in preview_.
    update();
}

void CMarginsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    CKVGdiPlusDraw graphics(&painter);
    ids::DrawMarginsPreview(graphics, preview_, 0, 0, width(), height());
}

// --- base --------------------------------------------------------------------------------------

CQPPageSetupDlgController* CQPPageSetupPageBase::Controller() const {
    // Null when the sheet has no controller or one of another kind, so callers test the result
    // before using it.
    return dynamic_cast<CQPPageSetupDlgController*>(GetSheetController());
}

// Null for a null object or one of another kind; ShowData then leaves the controls alone and
// CopyControls answers false.
CQPPageSetupDlgData* CQPPageSetupPageBase::SetupData(CQLDlgData* data) {
    return dynamic_cast<CQPPageSetupDlgData*>(data);
}

// --- Page --------------------------------------------------------------------------------------

CQPPageSetupPage::CQPPageSetupPage(QWidget* parent)
    : CQPPageSetupPageBase(QStringLiteral("Page"), parent) {}

void CQPPageSetupPage::CreateControls() {
    auto* range = new QGroupBox(QStringLiteral("Print range"), this);
    all_ = new QRadioButton(QStringLiteral("All"), range);
    dates_ = new QRadioButton(QStringLiteral("Dates From:"), range);
    columns_ = new QRadioButton(QStringLiteral("Print Columns Only"), range);
    from_ = new QDateEdit(range);
    to_ = new QDateEdit(range);
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    all_->setObjectName(QStringLiteral("rangeAll"));
    dates_->setObjectName(QStringLiteral("rangeDates"));
    columns_->setObjectName(QStringLiteral("rangeColumns"));
    from_->setObjectName(QStringLiteral("from"));
    to_->setObjectName(QStringLiteral("to"));
    // The group keeps one radio checked at a time. CopyControls relies on that: it tests All, then
    // Dates, and takes whatever is left as columns only.
    auto* range_group = new QButtonGroup(range);
    range_group->addButton(all_);
    range_group->addButton(dates_);
    range_group->addButton(columns_);
    auto* range_layout = new QGridLayout(range);
    range_layout->addWidget(all_, 0, 0, 1, 4);
    range_layout->addWidget(dates_, 1, 0);
    range_layout->addWidget(from_, 1, 1);
    range_layout->addWidget(new QLabel(QStringLiteral("To:"), range), 1, 2);
    range_layout->addWidget(to_, 1, 3);
    range_layout->addWidget(columns_, 2, 0, 1, 4);
    range_layout->setColumnStretch(4, 1);

    auto* scaling = new QGroupBox(QStringLiteral("Scaling"), this);
    actual_ = new QRadioButton(QStringLiteral("Actual (100%)"), scaling);
    fit_ = new QRadioButton(QStringLiteral("Fit To:"), scaling);
    actual_->setObjectName(QStringLiteral("actual"));
    fit_->setObjectName(QStringLiteral("fit"));
    auto* scaling_group = new QButtonGroup(scaling);
    scaling_group->addButton(actual_);
    scaling_group->addButton(fit_);
    wide_ = std::make_unique<CQLSpinEditNumber>(scaling);
    tall_ = std::make_unique<CQLSpinEditNumber>(scaling);
    wide_->Widget()->setObjectName(QStringLiteral("pagesWide"));
    tall_->Widget()->setObjectName(QStringLiteral("pagesTall"));
    // Typed values stay as typed, so that the store can refuse those outside 1..1000 and keep
    // the old value; the spin buttons step within 1..1000.
    for (CQLSpinEditNumber* edit : {wide_.get(), tall_.get()}) {
        edit->SetPrintfFormat(u"%.0f");
        if (CQLSpinBut* button = edit->Button()) {
            // If a step up takes 1000 to 1001, the clamp puts 1000 back. The handler holds a plain
            // pointer to an edit that wide_ or tall_ owns, so it must not run after
            // DestroyControls.
            button->SetSpinHandler([edit](bool up) {
                edit->Spin(up);
                const double value = edit->Value();
                if (value < 1.0 || value > ids::kMaxFitPages) {
                    edit->SetValue(std::clamp(value, 1.0, double{ids::kMaxFitPages}));
                }
            });
        }
    }
    auto* scaling_layout = new QGridLayout(scaling);
    scaling_layout->addWidget(actual_, 0, 0, 1, 5);
    scaling_layout->addWidget(fit_, 1, 0);
    scaling_layout->addLayout(hmp::dialogs::SpinRow(*wide_, 48), 1, 1);
    scaling_layout->addWidget(new QLabel(QStringLiteral("page(s) wide by"), scaling), 1, 2);
    scaling_layout->addLayout(hmp::dialogs::SpinRow(*tall_, 48), 1, 3);
    scaling_layout->addWidget(new QLabel(QStringLiteral("tall"), scaling), 1, 4);
    scaling_layout->setColumnStretch(5, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(scaling);
    layout->addStretch();

    // clicked comes from the user and not from setChecked, so filling the page in ShowData doesn't
    // run these handlers. ShowData therefore sets the enabled state of the date edits itself and
    // calls EnableFit.
    for (QRadioButton* radio : {all_, dates_, columns_}) {
        connect(radio, &QRadioButton::clicked, this, [this] { OnRange(); });
    }
    for (QRadioButton* radio : {actual_, fit_}) {
        connect(radio, &QRadioButton::clicked, this, [this] { EnableFit(); });
    }
}

// Only the spin edits are held by unique_ptr and have to be released here. The other controls
// belong to their Qt parents.
void CQPPageSetupPage::DestroyControls() {
    wide_.reset();
    tall_.reset();
}

void CQPPageSetupPage::ShowData(CQLDlgData* data) {
    const CQPPageSetupDlgData* setup = SetupData(data);
    if (setup == nullptr) {
        return;
    }
    // The stored range mode is 2 for all, 1 for dates and 0 for columns only. CopyControls writes
    // the same numbers, so the two have to change together.
    all_->setChecked(setup->rangeMode == 2);
    dates_->setChecked(setup->rangeMode == 1);
    columns_->setChecked(setup->rangeMode == 0);
    from_->setEnabled(setup->rangeMode == 1);
    to_->setEnabled(setup->rangeMode == 1);
    const double today = TodayOle();
    // The date edits hold a day and no time. The full values stay in shownStart_ and shownEnd_,
    // where DateOf compares them with the edits when the page is stored.
    shownStart_ = ids::ShownRangeDate(setup->rangeStart, today);
    shownEnd_ = ids::ShownRangeDate(setup->rangeEnd, today);
    from_->setDate(QLDateFromOle(shownStart_));
    to_->setDate(QLDateFromOle(shownEnd_));
    actual_->setChecked(setup->scalingMode == 0);
    fit_->setChecked(setup->scalingMode == 1);
    wide_->SetValue(setup->pagesWide);
    tall_->SetValue(setup->pagesTall);
    EnableFit();
}

// Follows a click on a range radio: the date edits are usable only with the dates range, and
// columns only rules out a legend. The legend page may not have been built yet, so the second
// effect takes two routes, the controller's flag and, if need be, the data itself.
void CQPPageSetupPage::OnRange() {
    from_->setEnabled(dates_->isChecked());
    to_->setEnabled(dates_->isChecked());
    CQPPageSetupDlgController* controller = Controller();
    if (controller == nullptr) {
        return;
    }
    const bool columns = columns_->isChecked();
    // The legend page reads this flag in ApplyLegendFlag, so a page that already exists follows it
    // the next time it is shown.
    controller->SetLegendEnabled(!columns);
    auto* sheet = GetSheet();
    bool legend_created = false;
    // The legend page is found by its type, so its position in the sheet doesn't matter. Without a
    // sheet the loop doesn't run and the page counts as not created.
    for (int32_t i = 0; sheet != nullptr && i < sheet->GetPageCount(); ++i) {
        if (auto* legend = dynamic_cast<CQPPageSetupLegendPage*>(sheet->GetPage(i))) {
            legend_created = legend->IsCreated();
        }
    }
    // A page that isn't created has no None radio to check, so the mode is set to 0 (none)
    // straight in the data. A created page checks None itself.
    if (columns && !legend_created) {
        if (CQPPageSetupDlgData* setup = controller->GetPageSetupData()) {
            setup->legendMode = 0;
        }
    }
}

void CQPPageSetupPage::EnableFit() {
    const bool fit = fit_->isChecked();
    EnableSpin(wide_.get(), fit);
    EnableSpin(tall_.get(), fit);
}

bool CQPPageSetupPage::IsValid() const {
    // The date edits exist only on a created page; before that the base class answers.
    if (!IsCreated()) {
        return CQPPageSetupPageBase::IsValid();
    }
    // The same day in both edits is accepted, since only an end before the start is refused. The
    // message is shown from here, so a caller needn't add its own.
    if (to_->date() < from_->date()) {
        ShowMessageBox(hmp::dialogs::KeyedText(texts::MessageStartFinishDateError),
                       hmp::dialogs::KeyedText(texts::ApplicationName), kErrorIcon);
        return false;
    }
    return true;
}

bool CQPPageSetupPage::CopyControls(CQLDlgData* data) {
    CQPPageSetupDlgData* setup = SetupData(data);
    if (setup == nullptr) {
        return false;
    }
    setup->rangeMode = all_->isChecked() ? 2 : dates_->isChecked() ? 1 : 0;
    // Each date is compared with the value ShowData put in the same edit, so ShowData has to run
    // before this.
    setup->rangeStart = DateOf(from_, shownStart_);
    setup->rangeEnd = DateOf(to_, shownEnd_);
    setup->scalingMode = fit_->isChecked() ? 1 : 0;
    // The typed number is passed on without being forced into the range. Typing 5000 over a stored
    // 3 therefore reaches AcceptFitPages as 5000, and the old 3 goes along as the value to keep.
    setup->pagesWide = ids::AcceptFitPages(TypedNumber(*wide_), setup->pagesWide);
    setup->pagesTall = ids::AcceptFitPages(TypedNumber(*tall_), setup->pagesTall);
    return true;
}

// --- Margins -----------------------------------------------------------------------------------

CQPPageSetupMarginsPage::CQPPageSetupMarginsPage(QWidget* parent)
    : CQPPageSetupPageBase(QStringLiteral("Margins"), parent) {}

void CQPPageSetupMarginsPage::CreateControls() {
    // The preview sits at fixed client positions (landscape or portrait), so this page is
    // placed by hand.
    setMinimumSize(440, 290);
    struct Place {
        const char* label;
        const char* name;
        int x, y;
    };
    // The entries stand in the order of Side, because the loop below uses the side as index: top,
    // left, right, bottom. The value and opposite tables in ShowData follow the same order.
    const Place places[] = {
        {"Top:", "marginTop", 195, 14},
        {"Left:", "marginLeft", 56, 88},
        {"Right:", "marginRight", 330, 88},
        {"Bottom:", "marginBottom", 195, 150},
    };
    for (int side = kTop; side <= kBottom; ++side) {
        const Place& place = places[side];
        auto* label = new QLabel(QString::fromLatin1(place.label), this);
        // Everything in a row is placed from the edit's x. For the top margin, x = 195: the label
        // spans 143 to 191, the edit 195 to 245, its button 245 to 261, and the unit starts at
        // 265.
        label->setGeometry(place.x - 52, place.y + 2, 48, 20);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto& edit = margins_[static_cast<size_t>(side)];
        edit = std::make_unique<CQLSpinEditNumber>(this);
        edit->Widget()->setObjectName(QString::fromLatin1(place.name));
        edit->SetPrintfFormat(u"%.1f");
        edit->Widget()->setGeometry(place.x, place.y, 50, 24);
        if (CQLSpinBut* button = edit->Button()) {
            button->setGeometry(place.x + 50, place.y, 16, 24);
            button->show();
        }
        auto* unit = new QLabel(QStringLiteral("cm"), this);
        unit->setGeometry(place.x + 70, place.y + 2, 24, 20);
        // textChanged comes for text set by the program as well as for typing, which is why
        // OnMarginChange tests showing_. The side is captured by value, so each connection keeps
        // its own.
        connect(edit->Widget(), &QLineEdit::textChanged, this,
                [this, side] { OnMarginChange(static_cast<Side>(side)); });
    }
    preview_ = new CMarginsView(this);

    auto* borders = new QGroupBox(QStringLiteral("Borders around"), this);
    borders->setGeometry(10, 190, 420, 90);
    every_ = new QRadioButton(QStringLiteral("Every page"), borders);
    outer_ = new QRadioButton(QStringLiteral("Outer pages"), borders);
    none_ = new QRadioButton(QStringLiteral("None"), borders);
    every_->setObjectName(QStringLiteral("borderEvery"));
    outer_->setObjectName(QStringLiteral("borderOuter"));
    none_->setObjectName(QStringLiteral("borderNone"));
    auto* group = new QButtonGroup(borders);
    group->addButton(every_);
    group->addButton(outer_);
    group->addButton(none_);
    width_ = std::make_unique<CQLSpinEditNumber>(borders);
    width_->Widget()->setObjectName(QStringLiteral("borderWidth"));
    width_->SetPrintfFormat(u"%.1f");
    auto* layout = new QGridLayout(borders);
    layout->addWidget(every_, 0, 0);
    layout->addWidget(outer_, 0, 1);
    layout->addWidget(none_, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Width:"), borders), 1, 0);
    auto* width_row = hmp::dialogs::SpinRow(*width_, 50);
    // Index 2 puts the unit behind the first two items of the spin row.
    width_row->insertWidget(2, new QLabel(QStringLiteral("mm"), borders));
    layout->addLayout(width_row, 1, 1, 1, 2);
    for (QRadioButton* radio : {every_, outer_, none_}) {
        connect(radio, &QRadioButton::clicked, this, [this] { EnableWidth(); });
    }
    // Placed by hand on a page that is already showing: nothing shows them otherwise.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->show();
    }
}

void CQPPageSetupMarginsPage::DestroyControls() {
    for (auto& edit : margins_) {
        edit.reset();
    }
    width_.reset();
    // The preview is a Qt child, so only the pointer is dropped here. OnMarginChange takes null as
    // the sign that there is nothing to update.
    preview_ = nullptr;
}

void CQPPageSetupMarginsPage::ShowData(CQLDlgData* data) {
    const CQPPageSetupDlgData* setup = SetupData(data);
    if (setup == nullptr) {
        return;
    }
    // SetValue below changes the edits' text and so calls OnMarginChange. The flag makes those
    // calls return at once; without it they would change the preview and the ranges while only
    // some of the edits are filled. It is set after the early return above, so it can't stay on.
    showing_ = true;
    const ids::SQPPrintableSize size = ids::PrintableSizeCm(*GetZRApplication()->GetPrinterInfo());
    printableWidth_ = size.width;
    printableHeight_ = size.height;
    // The edits show centimetres and the data holds hundredths of them: a stored 250 is shown as
    // 2.5.
    const double values[] = {setup->topMargin / 100, setup->leftMargin / 100,
                             setup->rightMargin / 100, setup->bottomMargin / 100};
    // Indexed by side, this gives the facing margin: the entry for kLeft is kRight.
    const Side opposite[] = {kBottom, kRight, kLeft, kTop};
    for (int side = kTop; side <= kBottom; ++side) {
        const double extent = side == kLeft || side == kRight ? size.width : size.height;
        CQLSpinEditNumber& edit = *margins_[static_cast<size_t>(side)];
        // Left and right are measured against the printable width, top and bottom against the
        // height. The maximum also depends on the facing margin as stored, and the range is set
        // before the value so that the value meets its new limits.
        edit.SetRange(0.0, ids::MarginMaximum(extent, values[opposite[side]]));
        edit.SetValue(ids::ClampMargin(values[side], extent));
    }
    every_->setChecked(setup->borderMode == 1);
    outer_->setChecked(setup->borderMode == 2);
    none_->setChecked(setup->borderMode == 0);
    // The border width is shown in millimetres and stored in tenths: 20 is shown as 2.0.
    width_->SetValue(setup->borderWidth / 10);
    EnableWidth();

    ids::SQPMarginsPreview preview;
    preview.paperWidth = size.width;
    preview.paperHeight = size.height;
    // The preview gets the same clamped values as the edits, so the picture and the numbers agree
    // from the start.
    preview.left = ids::ClampMargin(values[kLeft], size.width);
    preview.right = ids::ClampMargin(values[kRight], size.width);
    preview.top = ids::ClampMargin(values[kTop], size.height);
    preview.bottom = ids::ClampMargin(values[kBottom], size.height);
    // The view is moved as well as refilled, because its place and size depend on the orientation.
    const ids::SQPPreviewPlace place = ids::MarginsPreviewPlace(setup->landscape != 0);
    preview_->setGeometry(place.x, place.y, place.width, place.height);
    preview_->SetPreview(preview);
    showing_ = false;
}

// Carries one changed margin into the preview and into the limit of the margin facing it. It runs
// on each change of the text, so the picture follows the typing.
void CQPPageSetupMarginsPage::OnMarginChange(Side side) {
    if (showing_ || preview_ == nullptr) {
        return;
    }
    CQLSpinEditNumber& edit = *margins_[static_cast<size_t>(side)];
    // Parse takes in the text first, so that Value gives the number just typed and not the one
    // before it.
    edit.Parse();
    const double value = edit.Value();
    // Works on a copy of the current preview, so the other three margins and the paper size stay
    // as they were.
    ids::SQPMarginsPreview preview = preview_->GetPreview();
    const bool across = side == kLeft || side == kRight;
    switch (side) {
        case kTop:
            preview.top = value;
            break;
        case kLeft:
            preview.left = value;
            break;
        case kRight:
            preview.right = value;
            break;
        case kBottom:
            preview.bottom = value;
            break;
    }
    preview_->SetPreview(preview);
    const Side opposite = side == kTop      ? kBottom
                          : side == kBottom ? kTop
                          : side == kLeft   ? kRight
                                            : kLeft;
    const double extent = across ? printableWidth_ : printableHeight_;
    // Only the facing edit gets a new range. A change to the left margin, for example, sets the
    // right margin's maximum from the printable width and the new left value.
    margins_[static_cast<size_t>(opposite)]->SetRange(0.0, ids::MarginMaximum(extent, value));
}

void CQPPageSetupMarginsPage::EnableWidth() {
    EnableSpin(width_.get(), !none_->isChecked());
}

bool CQPPageSetupMarginsPage::CopyControls(CQLDlgData* data) {
    CQPPageSetupDlgData* setup = SetupData(data);
    if (setup == nullptr) {
        return false;
    }
    // The factors undo the divisions in ShowData: 2.5 cm is stored as 250, and a border of 2.0 mm
    // as 20.
    setup->topMargin = margins_[kTop]->GetValue() * 100;
    setup->leftMargin = margins_[kLeft]->GetValue() * 100;
    setup->rightMargin = margins_[kRight]->GetValue() * 100;
    setup->bottomMargin = margins_[kBottom]->GetValue() * 100;
    setup->borderWidth = width_->GetValue() * 10;
    // Border modes are 1 for every page, 2 for outer pages and 0 for none, as ShowData reads them.
    setup->borderMode = every_->isChecked() ? 1 : outer_->isChecked() ? 2 : 0;
    return true;
}

// --- Headers && Footers ------------------------------------------------------------------------

CQPPageSetupLegendPage::CQPPageSetupLegendPage(QWidget* parent)
    : CQPPageSetupPageBase(QStringLiteral("Headers && Footers"), parent) {}

void CQPPageSetupLegendPage::CreateControls() {
    // One menu serves all six text fields. Its actions know their command but not the field;
    // OnTagButton notes that in target_ before the menu opens.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("tagMenu"));
    for (int32_t command : ids::kTagCommands) {
        if (command == ids::kTagClear) {
            menu_->addSeparator();
        }
        QAction* action = menu_->addAction(Q(ids::TagMenuText(command)));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { OnTagCommand(command); });
    }

    const char* labels[] = {"Left:", "Center:", "Right:"};
    const char* names[] = {"headerLeft", "headerCenter", "headerRight",
                           "footerLeft", "footerCenter", "footerRight"};
    auto* layout = new QVBoxLayout(this);
    for (int block = 0; block < 2; ++block) {
        auto* box =
            new QGroupBox(block == 0 ? QStringLiteral("Header") : QStringLiteral("Footer"), this);
        auto* grid = new QGridLayout(box);
        for (int row = 0; row < 3; ++row) {
            // Numbers the fields through both boxes: the footer's center field is 1 * 3 + 1 = 4.
            // The value tables in ShowData and CopyControls list the header and footer texts in
            // this order and have to keep it.
            const int index = block * 3 + row;
            auto* edit = new QLineEdit(box);
            edit->setObjectName(QString::fromLatin1(names[index]));
            auto* button = new QPushButton(QStringLiteral(">"), box);
            button->setObjectName(QString::fromLatin1(names[index]) + QStringLiteral("Tags"));
            button->setFixedWidth(24);
            // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a
            // text field could then press a tag button.
            button->setAutoDefault(false);
            grid->addWidget(new QLabel(QString::fromLatin1(labels[row]), box), row, 0);
            grid->addWidget(edit, row, 1);
            grid->addWidget(button, row, 2);
            texts_[static_cast<size_t>(index)] = edit;
            tagButtons_[static_cast<size_t>(index)] = button;
            connect(button, &QPushButton::clicked, this, [this, index] { OnTagButton(index); });
        }
        layout->addWidget(box);
    }

    auto* font_row = new QHBoxLayout;
    fonts_ = new QFontComboBox(this);
    fonts_->setObjectName(QStringLiteral("fontFace"));
    fonts_->view()->setMinimumWidth(200);
    sizes_ = new QComboBox(this);
    sizes_->setObjectName(QStringLiteral("fontSize"));
    for (int32_t size : ids::kFontSizeList) {
        sizes_->addItem(QString::number(size));
    }
    font_row->addWidget(new QLabel(QStringLiteral("Font:"), this));
    font_row->addWidget(fonts_, 1);
    font_row->addWidget(new QLabel(QStringLiteral("Size:"), this));
    font_row->addWidget(sizes_);
    layout->addLayout(font_row);
    // textActivated comes from a choice by the user, not from ShowData setting the combos. face_
    // and size_ thus keep the stored font until another is picked, even if the combos can't show
    // it, for example when the face isn't installed.
    connect(fonts_, &QComboBox::textActivated, this,
            [this](const QString& face) { face_ = face.toStdU16String(); });
    connect(sizes_, &QComboBox::textActivated, this,
            [this](const QString& text) { size_ = text.toInt(); });

    auto* bottom = new QHBoxLayout;
    auto* legend = new QGroupBox(QStringLiteral("Legend On"), this);
    every_ = new QRadioButton(QStringLiteral("Every page"), legend);
    legend_ = new QRadioButton(QStringLiteral("Legend page"), legend);
    none_ = new QRadioButton(QStringLiteral("None"), legend);
    every_->setObjectName(QStringLiteral("legendEvery"));
    legend_->setObjectName(QStringLiteral("legendPage"));
    none_->setObjectName(QStringLiteral("legendNone"));
    auto* legend_layout = new QHBoxLayout(legend);
    auto* group = new QButtonGroup(legend);
    for (QRadioButton* radio : {every_, legend_, none_}) {
        group->addButton(radio);
        legend_layout->addWidget(radio);
    }
    bottom->addWidget(legend, 1);
    bottom->addWidget(new QLabel(QStringLiteral("First page number:"), this));
    firstPage_ = new QLineEdit(this);
    firstPage_->setObjectName(QStringLiteral("firstPage"));
    // Lets through digits only, but also an empty field. For that reason CopyControls hands the
    // number last shown to ReadFirstPageNumber along with the text.
    firstPage_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), firstPage_));
    firstPage_->setFixedWidth(60);
    bottom->addWidget(firstPage_);
    layout->addLayout(bottom);
    layout->addStretch();
}

void CQPPageSetupLegendPage::DestroyControls() {
    texts_.fill(nullptr);
    tagButtons_.fill(nullptr);
    menu_ = nullptr;
    // With no target, OnTagCommand does nothing until a tag button is pressed again.
    target_ = -1;
}

void CQPPageSetupLegendPage::ShowData(CQLDlgData* data) {
    const CQPPageSetupDlgData* setup = SetupData(data);
    if (setup == nullptr) {
        return;
    }
    const std::u16string* values[] = {&setup->headerLeft,   &setup->headerCenter,
                                      &setup->headerRight,  &setup->footerLeft,
                                      &setup->footerCenter, &setup->footerRight};
    // Relies on the value table having as many entries as texts_, in the same order.
    for (size_t i = 0; i < texts_.size(); ++i) {
        texts_[i]->setText(Q(*values[i]));
    }
    every_->setChecked(setup->legendMode == 1);
    legend_->setChecked(setup->legendMode == 2);
    none_->setChecked(setup->legendMode == 0);
    shownFirstPage_ = setup->firstPageNumber;
    firstPage_->setText(QString::number(setup->firstPageNumber));
    face_ = setup->faceName;
    size_ = setup->fontSize;
    fonts_->setCurrentFont(QFont(Q(face_)));
    sizes_->setCurrentIndex(ids::FontSizeEntry(size_));
    // Comes after the radios are set from the stored mode, since it may have to replace that
    // choice with None.
    ApplyLegendFlag();
}

// The range may have been changed on the first page while this one was hidden, so the flag is read
// again at each show.
void CQPPageSetupLegendPage::showEvent(QShowEvent* event) {
    CQPPageSetupPageBase::showEvent(event);
    ApplyLegendFlag();
}

void CQPPageSetupLegendPage::ApplyLegendFlag() {
    // A show event can arrive before the controls are built; ShowData applies the flag once they
    // are.
    if (!IsCreated() || every_ == nullptr) {
        return;
    }
    CQPPageSetupDlgController* controller = Controller();
    // Without a controller nothing can forbid the legend, so the radios stay usable.
    const bool enabled = controller == nullptr || controller->IsLegendEnabled();
    for (QRadioButton* radio : {every_, legend_, none_}) {
        radio->setEnabled(enabled);
    }
    // Checking None replaces the earlier choice for good: when the legend is allowed again the
    // radios are enabled, but None stays checked until the user picks another.
    if (!enabled) {
        none_->setChecked(true);
    }
}

void CQPPageSetupLegendPage::OnTagButton(int32_t index) {
    // Set before exec, which returns only after the menu has closed; a chosen action calls
    // OnTagCommand before that and needs the target.
    target_ = index;
    QAbstractButton* button = tagButtons_[static_cast<size_t>(index)];
    menu_->exec(button->mapToGlobal(button->rect().topRight()));
}

void CQPPageSetupLegendPage::OnTagCommand(int32_t command) {
    // target_ keeps its value after the menu closes, so the test covers the time before the first
    // press and after DestroyControls.
    if (target_ < 0 || !IsCreated()) {
        return;
    }
    QLineEdit* edit = texts_[static_cast<size_t>(target_)];
    // The command works on the field's whole text, and the result replaces it.
    edit->setText(Q(ids::ApplyTagCommand(edit->text().toStdU16String(), command)));
}

bool CQPPageSetupLegendPage::CopyControls(CQLDlgData* data) {
    CQPPageSetupDlgData* setup = SetupData(data);
    if (setup == nullptr) {
        return false;
    }
    std::u16string* values[] = {&setup->headerLeft, &setup->headerCenter, &setup->headerRight,
                                &setup->footerLeft, &setup->footerCenter, &setup->footerRight};
    for (size_t i = 0; i < texts_.size(); ++i) {
        *values[i] = texts_[i]->text().toStdU16String();
    }
    // Legend modes are 1 for every page, 2 for a legend page and 0 for none, matching ShowData.
    // With the legend forbidden None is checked, so 0 is stored.
    setup->legendMode = every_->isChecked() ? 1 : legend_->isChecked() ? 2 : 0;
    setup->firstPageNumber =
        ids::ReadFirstPageNumber(firstPage_->text().toStdU16String(), shownFirstPage_);
    // Taken from the members and not from the combos, so a font the user didn't touch goes back as
    // it was stored.
    setup->faceName = face_;
    setup->fontSize = size_;
    return true;
}
