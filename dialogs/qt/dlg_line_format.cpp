/*
 * Lays out and runs a pane of colour pickers and pattern lists that edits the line format held by
 * a controller. The first show loads the values through UpdateFromController, and DataToControls
 * puts them into the controls. Each choice by the user goes straight back through ControlsToData,
 * so there is no separate save step. The pattern lists draw on the colours of the pickers in their
 * section, which is why they are repainted whenever those change. Titles, labels and fields are
 * placed by hand in Layout, which pairs them by index.
 */
#include "dialogs/qt/dlg_line_format.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "dialogs/line_dlg_controller.h"
#include "dialogs/qt/color_button.h"
#include "dialogs/qt/pattern_combo.h"

namespace {

using hmp::dialogs::QColorOfValue;
using hmp::dialogs::ValueOfQColor;

// Layout and RequiredHeight both build on these values, as does the minimum width; a changed step
// must keep the two height sums equal.
constexpr int kLeft = 7;
constexpr int kIndent = 14;
constexpr int kTop = 6;
constexpr int kRowHeight = 24;
constexpr int kRowStep = 28;
constexpr int kTitleStep = 22;
constexpr int kSectionGap = 10;
constexpr int kLabelGap = 8;
constexpr int kMinFieldWidth = 70;

}  // namespace

CQPDlgLineFormat::CQPDlgLineFormat(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormatPane"));
    // Adds one entry to titles_ and one to lines_ per call, so both share the section index that
    // Layout uses.
    auto title = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        titles_.push_back(label);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        lines_.push_back(line);
    };
    // Labels are collected in call order, which must match the order of fields in Layout: label 0
    // belongs to text_, label 3 to fill_pattern_.
    auto label = [this](const QString& text) { labels_.push_back(new QLabel(text, this)); };
    auto picker = [this](const QString& name) {
        auto* button = new CQLColorButton(this);
        button->setObjectName(name);
        return button;
    };
    title(tr("Text Format:"));
    label(tr("Text Color:"));
    text_ = picker(QStringLiteral("TextColor"));
    title(tr("Fill Format:"));
    label(tr("Foreground Color:"));
    fill_fore_ = picker(QStringLiteral("FillForeground"));
    label(tr("Background Color:"));
    fill_back_ = picker(QStringLiteral("FillBackground"));
    label(tr("Pattern:"));
    // The callback reads the pickers at the moment it is called, so the list keeps no colours of
    // its own that could go stale.
    fill_pattern_ =
        new CQLPatternCombo([this] { return SectionColors(fill_fore_, fill_back_); }, this);
    fill_pattern_->setObjectName(QStringLiteral("FillPattern"));
    title(tr("Complete Format:"));
    label(tr("Foreground Color:"));
    complete_fore_ = picker(QStringLiteral("CompleteForeground"));
    label(tr("Background Color:"));
    complete_back_ = picker(QStringLiteral("CompleteBackground"));
    label(tr("Pattern:"));
    complete_pattern_ =
        new CQLPatternCombo([this] { return SectionColors(complete_fore_, complete_back_); }, this);
    complete_pattern_->setObjectName(QStringLiteral("CompletePattern"));

    const QColor window = palette().color(QPalette::Base);
    // fromRgb ignores the alpha byte, so the constant gives an opaque colour although its top byte
    // is zero.
    const QColor desktop = QColor::fromRgb(kDesktopColor);
    text_->SetDefaultColor(window);
    fill_fore_->SetDefaultColor(window);
    complete_fore_->SetDefaultColor(window);
    fill_back_->SetDefaultColor(desktop);
    complete_back_->SetDefaultColor(desktop);

    connect(text_, &CQLColorButton::colorChosen, this, [this] { ControlsToData(); });
    for (CQLColorButton* button : {fill_fore_, fill_back_, complete_fore_, complete_back_}) {
        connect(button, &CQLColorButton::colorChosen, this, [this] {
            // The samples show these colours.
            fill_pattern_->update();
            complete_pattern_->update();
            ControlsToData();
        });
    }
    for (CQLPatternCombo* combo : {fill_pattern_, complete_pattern_}) {
        // activated is emitted for a choice by the user and not for setCurrentIndex, so loading
        // values in DataToControls does not write them back.
        connect(combo, &QComboBox::activated, this, [this] { ControlsToData(); });
    }
    setMinimumHeight(RequiredHeight());
    int labelWidth = 0;
    for (QLabel* label : labels_) {
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    // At this width Layout leaves the fields exactly kMinFieldWidth: the indent, label, gap and
    // right margin take up all the rest.
    setMinimumWidth(kIndent + labelWidth + kLabelGap + kMinFieldWidth + kRightMargin);
    Layout();
}

CQPDlgLineFormat::~CQPDlgLineFormat() = default;

int CQPDlgLineFormat::RequiredHeight() {
    // Sums to 6 + 3 * 32 + 7 * 28 + 6 = 304. The 7 is the number of field rows, 1 + 3 + 3, and the
    // last kTop is the bottom margin.
    return kTop + 3 * (kTitleStep + kSectionGap) + 7 * kRowStep + kTop;
}

std::pair<uint32_t, uint32_t> CQPDlgLineFormat::SectionColors(const CQLColorButton* fore,
                                                              const CQLColorButton* back) const {
    const QColor face = palette().color(QPalette::Button);
    return {ValueOfQColor(fore->isEnabled() ? fore->GetColor() : face),
            ValueOfQColor(back->isEnabled() ? back->GetColor() : face)};
}

void CQPDlgLineFormat::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads the data; the flag is set before the call so that a nested show
    // cannot start a second load.
    if (!shown_) {
        shown_ = true;
        UpdateFromController();
    }
}

void CQPDlgLineFormat::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CQPDlgLineFormat::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The same palette colour stands in for a disabled picker in SectionColors.
    painter.fillRect(rect(), palette().color(QPalette::Button));
}

void CQPDlgLineFormat::Layout() {
    int labelWidth = 0;
    for (QLabel* label : labels_) {
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    const int fieldLeft = kIndent + labelWidth + kLabelGap;
    const int right = width() - kRightMargin;
    const int fieldWidth = std::max(right - fieldLeft, 0);
    // The row counter runs on across the sections, so this order must follow the label order set
    // up in the constructor.
    QWidget* const fields[] = {text_,          fill_fore_,     fill_back_,       fill_pattern_,
                               complete_fore_, complete_back_, complete_pattern_};
    // Rows per section: 1, 3, 3.
    const int sectionRows[] = {1, 3, 3};
    int y = kTop;
    size_t row = 0;
    for (size_t section = 0; section < 3; ++section) {
        QLabel* title = titles_[section];
        title->setGeometry(kLeft, y, std::max(right - kLeft, 20), title->sizeHint().height());
        // The two steps here and the one after the rows add 18 + 8 + 6 = 32, which is kTitleStep +
        // kSectionGap as RequiredHeight counts it. The first title is at 6, its row at 32, and the
        // second title at 66.
        y += kTitleStep - 4;
        lines_[section]->setGeometry(kLeft, y, std::max(right - kLeft, 20), 2);
        y += 8;
        for (int i = 0; i < sectionRows[section]; ++i, ++row) {
            QLabel* label = labels_[row];
            label->setGeometry(kIndent, y, labelWidth, kRowHeight);
            fields[row]->setGeometry(fieldLeft, y, fieldWidth, kRowHeight);
            y += kRowStep;
        }
        y += kSectionGap - 4;
    }
}

bool CQPDlgLineFormat::ControlsToData() {
    CQLDialogController* controller = GetController();
    auto* data =
        controller != nullptr ? dynamic_cast<CQPLineDlgData*>(controller->GetData()) : nullptr;
    // Having nothing to write to counts as success, so callers see true here as well.
    if (data == nullptr || !data->IsValid()) {
        return true;
    }
    // A picker showing the colour held keeps the value held: styles store their colours with
    // alpha bytes of their own, which the pickers do not show.
    auto color = [](const CQLColorButton* picker, uint32_t held) {
        const uint32_t value = ValueOfQColor(picker->GetColor());
        // Only the low 24 bits are compared. With 0x80FF0000 held and a picker showing red,
        // 0x80FF0000 stays; a picker showing blue gives the picker's own value.
        return (value & 0xFFFFFFu) == (held & 0xFFFFFFu) ? held : value;
    };
    // One choice sends all fields, not just the changed one; the colours the user left alone come
    // back as the held values.
    data->SetTextColor(color(text_, data->textColor.GetValue()));
    data->SetFillForeground(color(fill_fore_, data->fillForeground.GetValue()));
    data->SetFillBackground(color(fill_back_, data->fillBackground.GetValue()));
    data->SetFillPattern(fill_pattern_->currentIndex());
    // Disabled complete controls show nothing of the selection: reading them back would write
    // what they happened to hold.
    if (data->HasComplete()) {
        data->SetCompleteForeground(color(complete_fore_, data->completeForeground.GetValue()));
        data->SetCompleteBackground(color(complete_back_, data->completeBackground.GetValue()));
        data->SetCompletePattern(complete_pattern_->currentIndex());
    }
    return true;
}

void CQPDlgLineFormat::EnableControls(bool enable) {
    // This has to come before DataToControls below, which reads text_->isEnabled(). Enabling turns
    // on the completed-part controls too; a following DataToControls switches them off again if
    // the data has no completed part.
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        widget->setEnabled(enable);
    }
    if (!enable) {
        const CQPLineDlgData defaults;
        // The object is const, so DataToControls must go on only reading from its argument.
        DataToControls(const_cast<CQPLineDlgData*>(&defaults));
        for (QWidget* widget :
             {static_cast<QWidget*>(complete_fore_), static_cast<QWidget*>(complete_back_),
              static_cast<QWidget*>(complete_pattern_)}) {
            widget->setEnabled(false);
        }
    }
    update();
}

void CQPDlgLineFormat::DataToControls(CQLDlgData* data) {
    auto* line = dynamic_cast<CQPLineDlgData*>(data);
    if (line == nullptr) {
        return;
    }
    // An index outside the list, such as -1 or kPatternCount, shows the first pattern instead of
    // clearing the choice.
    auto pattern = [](int32_t value) {
        return value >= 0 && value < hmp::dialogs::kPatternCount ? value : 0;
    };
    text_->SetColor(QColorOfValue(line->textColor.GetValue()));
    fill_fore_->SetColor(QColorOfValue(line->fillForeground.GetValue()));
    fill_back_->SetColor(QColorOfValue(line->fillBackground.GetValue()));
    fill_pattern_->setCurrentIndex(pattern(line->fillPattern.GetValue()));
    const bool complete = line->HasComplete();
    // text_ stands for the state of the whole pane, so loading data into a disabled pane does not
    // wake these three controls.
    complete_fore_->setEnabled(complete && text_->isEnabled());
    complete_back_->setEnabled(complete && text_->isEnabled());
    complete_pattern_->setEnabled(complete && text_->isEnabled());
    // Without a completed part the old colours stay in the disabled controls; ControlsToData skips
    // them under the same HasComplete test.
    if (complete) {
        complete_fore_->SetColor(QColorOfValue(line->completeForeground.GetValue()));
        complete_back_->SetColor(QColorOfValue(line->completeBackground.GetValue()));
        complete_pattern_->setCurrentIndex(pattern(line->completePattern.GetValue()));
    }
    // The samples depend on the pickers' colours and enabled states, which can change while the
    // chosen index stays the same.
    fill_pattern_->update();
    complete_pattern_->update();
}
