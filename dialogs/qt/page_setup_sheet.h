#pragma once
// The page setup sheet (dialog 18): Page, Margins and Headers && Footers, with OK and Cancel
// and a "Preview..." button at the left edge. Preview... confirms the pages like OK, closes the
// sheet as accepted and sends the print preview command (57609) to the main window.

#include <cstdint>
#include <functional>

#include "dialogs/qt/property_sheet.h"

class QPushButton;
class CQPPageSetupPage;
class CQPPageSetupMarginsPage;
class CQPPageSetupLegendPage;

class CQPPageSetupSheet : public CQPPropertySheet {
    Q_OBJECT

public:
    static constexpr int32_t kPrintPreviewCommand = 57609;

    explicit CQPPageSetupSheet(QWidget* parent = nullptr);

    // Where Preview... sends its command; without one it only confirms and closes.
    void SetCommandSender(std::function<void(int32_t)> sender) { sender_ = std::move(sender); }

    void SelectStartPage() override;

    QPushButton* GetPreviewButton() const { return preview_; }
    CQPPageSetupPage* GetPagePage() const { return page_; }
    CQPPageSetupMarginsPage* GetMarginsPage() const { return margins_; }
    CQPPageSetupLegendPage* GetLegendPage() const { return legend_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnPreview();
    void PlacePreview();

    CQPPageSetupPage* page_ = nullptr;
    CQPPageSetupMarginsPage* margins_ = nullptr;
    CQPPageSetupLegendPage* legend_ = nullptr;
    QPushButton* preview_ = nullptr;
    std::function<void(int32_t)> sender_;
};
