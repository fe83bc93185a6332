#pragma once
// The page setup sheet's pages: Page (print range and scaling), Margins (four margins with a
// preview, borders) and Headers && Footers (six texts with a tag menu, their font, the legend
// and the first page number). Each shows the sheet's data when its controls are made and copies
// them back when the sheet is confirmed; a page never shown copies nothing.

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "dialogs/page_setup_dlg_controller.h"
#include "dialogs/qt/property_page.h"

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QFontComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class CQLSpinEditNumber;
class CQPPageSetupDlgController;

// The paper with its margins, dotted.
class CMarginsView : public QWidget {
public:
    explicit CMarginsView(QWidget* parent = nullptr);
    void SetPreview(const hmp::dialogs::SQPMarginsPreview& preview);
    const hmp::dialogs::SQPMarginsPreview& GetPreview() const { return preview_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    hmp::dialogs::SQPMarginsPreview preview_;
};

class CQPPageSetupPageBase : public CQPPropertyPage {
public:
    using CQPPropertyPage::CQPPropertyPage;

protected:
    CQPPageSetupDlgController* Controller() const;
    static CQPPageSetupDlgData* SetupData(CQLDlgData* data);
};

class CQPPageSetupPage : public CQPPageSetupPageBase {
public:
    explicit CQPPageSetupPage(QWidget* parent = nullptr);

    // Refuses (with its message) an end date before the start date.
    bool IsValid() const override;

    QRadioButton* GetAll() const { return all_; }
    QRadioButton* GetDates() const { return dates_; }
    QRadioButton* GetColumnsOnly() const { return columns_; }
    QDateEdit* GetFrom() const { return from_; }
    QDateEdit* GetTo() const { return to_; }
    QRadioButton* GetActual() const { return actual_; }
    QRadioButton* GetFit() const { return fit_; }
    CQLSpinEditNumber* GetWide() const { return wide_.get(); }
    CQLSpinEditNumber* GetTall() const { return tall_.get(); }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;

private:
    void OnRange();
    void EnableFit();

    QRadioButton* all_ = nullptr;
    QRadioButton* dates_ = nullptr;
    QRadioButton* columns_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QRadioButton* actual_ = nullptr;
    QRadioButton* fit_ = nullptr;
    std::unique_ptr<CQLSpinEditNumber> wide_;
    std::unique_ptr<CQLSpinEditNumber> tall_;
    double shownStart_ = 0.0;
    double shownEnd_ = 0.0;
};

class CQPPageSetupMarginsPage : public CQPPageSetupPageBase {
public:
    enum Side { kTop, kLeft, kRight, kBottom };

    explicit CQPPageSetupMarginsPage(QWidget* parent = nullptr);

    CQLSpinEditNumber* GetMargin(Side side) const { return margins_[side].get(); }
    CQLSpinEditNumber* GetBorderWidth() const { return width_.get(); }
    QRadioButton* GetEveryPage() const { return every_; }
    QRadioButton* GetOuterPages() const { return outer_; }
    QRadioButton* GetNone() const { return none_; }
    CMarginsView* GetPreview() const { return preview_; }

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;

private:
    void OnMarginChange(Side side);
    void EnableWidth();

    std::array<std::unique_ptr<CQLSpinEditNumber>, 4> margins_;
    std::unique_ptr<CQLSpinEditNumber> width_;
    QRadioButton* every_ = nullptr;
    QRadioButton* outer_ = nullptr;
    QRadioButton* none_ = nullptr;
    CMarginsView* preview_ = nullptr;
    double printableWidth_ = 0.0;
    double printableHeight_ = 0.0;
    bool showing_ = false;
};

class CQPPageSetupLegendPage : public CQPPageSetupPageBase {
public:
    // Header left, centre, right, then footer left, centre, right.
    static constexpr int32_t kTextCount = 6;

    explicit CQPPageSetupLegendPage(QWidget* parent = nullptr);

    QLineEdit* GetText(int32_t index) const { return texts_[static_cast<size_t>(index)]; }
    QAbstractButton* GetTagButton(int32_t index) const {
        return tagButtons_[static_cast<size_t>(index)];
    }
    QMenu* GetTagMenu() const { return menu_; }
    QFontComboBox* GetFontCombo() const { return fonts_; }
    QComboBox* GetSizeList() const { return sizes_; }
    QLineEdit* GetFirstPage() const { return firstPage_; }
    QRadioButton* GetEveryPage() const { return every_; }
    QRadioButton* GetLegendPage() const { return legend_; }
    QRadioButton* GetNone() const { return none_; }
    const std::u16string& GetChosenFace() const { return face_; }
    int32_t GetChosenSize() const { return size_; }

    // The tag menu's command on the edit whose ">" was pressed last.
    void OnTagCommand(int32_t command);

protected:
    void CreateControls() override;
    bool CopyControls(CQLDlgData* data) override;
    void ShowData(CQLDlgData* data) override;
    void DestroyControls() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnTagButton(int32_t index);
    void ApplyLegendFlag();

    std::array<QLineEdit*, kTextCount> texts_{};
    std::array<QAbstractButton*, kTextCount> tagButtons_{};
    QMenu* menu_ = nullptr;
    QFontComboBox* fonts_ = nullptr;
    QComboBox* sizes_ = nullptr;
    QLineEdit* firstPage_ = nullptr;
    QRadioButton* every_ = nullptr;
    QRadioButton* legend_ = nullptr;
    QRadioButton* none_ = nullptr;
    int32_t target_ = -1;  // the edit the tag menu writes into
    int32_t shownFirstPage_ = 1;
    std::u16string face_;
    int32_t size_ = 8;
};
