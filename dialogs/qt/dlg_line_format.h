#pragma once
// The Format pane (dialog 6): text colour, fill and completed-part fill of the selection in
// three titled sections. A colour or pattern the user chooses is copied into the controller's
// data at once, which writes it to the selected objects.

#include <QWidget>
#include <utility>
#include <vector>

#include "dialogs/dialog.h"

class QFrame;
class QLabel;
class CQLColorButton;
class CQLPatternCombo;

class CQPDlgLineFormat : public QWidget, public CQLDialog {
    Q_OBJECT

public:
    // The desktop colour offered as a background default (Qt has no desktop colour).
    static constexpr unsigned kDesktopColor = 0x3A6EA5;
    static constexpr int kRightMargin = 15;

    explicit CQPDlgLineFormat(QWidget* parent = nullptr);
    ~CQPDlgLineFormat() override;

    bool ControlsToData() override;
    void EnableControls(bool enable) override;
    void DataToControls(CQLDlgData* data) override;

    CQLColorButton* TextColor() const { return text_; }
    CQLColorButton* FillForeground() const { return fill_fore_; }
    CQLColorButton* FillBackground() const { return fill_back_; }
    CQLPatternCombo* FillPattern() const { return fill_pattern_; }
    CQLColorButton* CompleteForeground() const { return complete_fore_; }
    CQLColorButton* CompleteBackground() const { return complete_back_; }
    CQLPatternCombo* CompletePattern() const { return complete_pattern_; }
    // The height all three sections need.
    static int RequiredHeight();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A section's sample colours; a disabled picker gives the button face instead.
    std::pair<uint32_t, uint32_t> SectionColors(const CQLColorButton* fore,
                                                const CQLColorButton* back) const;
    void Layout();

    CQLColorButton* text_ = nullptr;
    CQLColorButton* fill_fore_ = nullptr;
    CQLColorButton* fill_back_ = nullptr;
    CQLPatternCombo* fill_pattern_ = nullptr;
    CQLColorButton* complete_fore_ = nullptr;
    CQLColorButton* complete_back_ = nullptr;
    CQLPatternCombo* complete_pattern_ = nullptr;
    std::vector<QLabel*> titles_;
    std::vector<QFrame*> lines_;
    std::vector<QLabel*> labels_;
    bool shown_ = false;
};
