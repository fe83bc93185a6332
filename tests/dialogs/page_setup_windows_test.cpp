// The page setup sheet offscreen on a small document, driven by synthetic clicks and keys: the
// range and its date check, fit values, margins and their ranges, the legend flag, the font
// size list, the tag menu, the first page number, OK, Cancel and Preview... Writes
// page-setup-page.png, page-setup-margins.png and page-setup-headers.png into the working folder
// for a person to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs/page_setup_dlg_controller.h"
#include "dialogs/property_sheet_logic.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/page_setup_pages.h"
#include "dialogs/qt/page_setup_sheet.h"
#include "framework/kernel/application.h"
#include "page_setup_fixture.h"
#include "platform/message_box.h"
#include "ui/qt/edit_windows.h"
#include "ui/qt/spin_edit.h"

namespace {

using namespace hmp::dialogs;
using page_setup_test::SetupDocument;
using Side = CQPPageSetupMarginsPage::Side;

// The date is taken in UTC, and the page is expected to show that same day for a date that was
// never stored. With a local date the two could differ around midnight.
double TodayOle() {
    return QLOleFromDate(QDateTime::currentDateTimeUtc().date());
}

// Goes through key events, so the edit's own input filter sees every character as it would from a
// user; setText would pass a validator by. The old text is deleted first, so even a single
// character replaces it whole.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Runs the real sheet on the controller with two outside services replaced: message boxes are
// recorded and commands collect in sent. The sheet is opened without blocking, so a test can click
// on after Open and open it again for a second run. The document is declared before the controller
// and the sheet and so outlives both.
class PageSetupWindows : public ::testing::Test {
protected:
    void SetUp() override {
        auto box = std::make_unique<hmp::platform::RecordingMessageBox>();
        // The service takes ownership in the next step, so the plain pointer is taken first and is
        // only borrowed.
        boxes = box.get();
        hmp::platform::SetMessageBoxService(std::move(box));
        // A printable page of 21.0 by 29.7 cm: 254 dots per inch make a dot 0.01 cm.
        CZRPrinterInfo* printer = GetZRApplication()->GetPrinterInfo();
        // The printer info belongs to the application and is shared by other tests, so it is kept
        // here and put back in TearDown.
        saved = *printer;
        printer->printer_dpi_x = printer->printer_dpi_y = 254;
        printer->printable_width_pixels = 2100;
        printer->printable_height_pixels = 2970;
        // The settings hold hundredths of a centimetre: 100 appears in the edit as 1.0, and a
        // typed 4 is stored as 400.
        document.setup.left_margin = document.setup.right_margin = 100;
        document.setup.top_margin = document.setup.bottom_margin = 150;
        controller.InitData();
        controller.SetDialog(&sheet);
        sheet.SetCommandSender([this](int32_t id) { sent.push_back(id); });
    }
    void TearDown() override {
        // A test that stops early can leave the sheet open; it is closed before the printer info
        // and the message box service are taken away from it.
        if (sheet.isVisible()) {
            sheet.reject();
        }
        *GetZRApplication()->GetPrinterInfo() = saved;
        hmp::platform::SetMessageBoxService(nullptr);
    }
    void Open() {
        // Loading comes first, so the pages are filled from this document's values when the sheet
        // appears. Waiting for the window to be exposed makes sure that later clicks meet a
        // laid-out sheet.
        controller.LoadFromDocument(&document);
        sheet.SelectStartPage();
        sheet.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }
    void ShowTab(int index) {
        sheet.findChild<QTabWidget*>()->setCurrentIndex(index);
        // The page behind the tab is shown and laid out here, before a test clicks on it.
        QApplication::processEvents();
    }
    // Near the left edge, where a radio button's indicator and text are.
    void Click(QAbstractButton* button) {
        // On a button narrower than 16 pixels the middle is used instead, so the point stays
        // inside.
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    void Save(const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(sheet.grab().toImage().save(QString::fromLatin1(name))) << name;
    }
    // Presses the tag button of the edit and picks the command from the menu it opens.
    void PickTag(int32_t edit, int32_t command) {
        CQPPageSetupLegendPage* page = sheet.GetLegendPage();
        bool picked = false;
        // The timer is set before the click because the click does not return until the menu has
        // closed; the menu's own event loop runs the timer. For the same reason the lambda can
        // safely refer to the locals.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu, page->GetTagMenu());
            for (QAction* action : menu->actions()) {
                // The action carries its command number as data, so picking does not depend on the
                // menu's wording or order.
                if (action->data().toInt() == command) {
                    action->trigger();
                    picked = true;
                }
            }
            // Closes the menu even when no action matched; otherwise the click below would never
            // return and the test would hang instead of failing.
            menu->close();
        });
        Click(page->GetTagButton(edit));
        EXPECT_TRUE(picked) << command;
    }

    hmp::platform::RecordingMessageBox* boxes = nullptr;
    CZRPrinterInfo saved;
    SetupDocument document;
    CQPPageSetupDlgController controller;
    CQPPageSetupSheet sheet;
    std::vector<int32_t> sent;
};

// The dates and their mode are separate: the dates are set while their edits are enabled, then the
// range goes back to all. OK still stores today and today + 10, with the mode left at 2.
TEST_F(PageSetupWindows, StoredDateZeroShowsTodayAndOkStoresTheShownDatesUnderAll) {
    Open();
    CQPPageSetupPage* page = sheet.GetPagePage();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Page Setup"));
    EXPECT_FALSE(sheet.GetButton(kIdApplyNow)->isVisible());
    EXPECT_TRUE(page->GetAll()->isChecked());
    EXPECT_FALSE(page->GetFrom()->isEnabled());
    EXPECT_EQ(QLOleFromDate(page->GetFrom()->date()), TodayOle());
    EXPECT_EQ(QLOleFromDate(page->GetTo()->date()), TodayOle());
    // The page counts can be edited only while fit is chosen; the click on it below enables them.
    EXPECT_FALSE(page->GetWide()->Widget()->isEnabled());
    Click(page->GetDates());
    EXPECT_TRUE(page->GetFrom()->isEnabled());
    page->GetTo()->setDate(page->GetFrom()->date().addDays(10));
    Click(page->GetAll());
    EXPECT_FALSE(page->GetTo()->isEnabled());
    Click(page->GetFit());
    EXPECT_TRUE(page->GetWide()->Widget()->isEnabled());
    Retype(page->GetWide()->Widget(), QStringLiteral("3"));
    Save("page-setup-page.png");
    Click(sheet.GetButton(kIdOk));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(ModalResultOf(sheet.result()), kResultOk);
    EXPECT_EQ(document.setup.GetTimescaleRange(), 2);
    EXPECT_EQ(document.setup.GetStoredRangeStart(), TodayOle());
    EXPECT_EQ(document.setup.GetStoredRangeFinish(), TodayOle() + 10);
    EXPECT_EQ(document.setup.scaling_mode, 1);
    EXPECT_EQ(document.setup.pages_wide, 3);
    // The new fit mode and page count account for this mark, since dates do not count as a change
    // under all.
    EXPECT_EQ(document.modified, 1);
}

// The date check runs before anything is written. The refusal therefore also holds back the margin
// typed on another tab, which stays at 150.
TEST_F(PageSetupWindows, AnEndBeforeTheStartKeepsThePageActiveAndWritesNothing) {
    Open();
    CQPPageSetupPage* page = sheet.GetPagePage();
    Click(page->GetDates());
    page->GetTo()->setDate(page->GetFrom()->date().addDays(-1));
    // Moves away from the page with the bad date, so that the return to index 0 below is the
    // sheet's doing.
    ShowTab(1);
    Retype(sheet.GetMarginsPage()->GetMargin(CQPPageSetupMarginsPage::kTop)->Widget(),
           QStringLiteral("4"));
    Click(sheet.GetButton(kIdOk));
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].text, u"Finish date must be later than start date");
    EXPECT_EQ(boxes->Calls()[0].caption, u"Halvermoore Project 3");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(document.setup.GetTimescaleRange(), 2);
    EXPECT_EQ(document.setup.top_margin, 150);
    EXPECT_EQ(document.modified, 0);
    // Mended, OK goes through.
    page->GetTo()->setDate(page->GetFrom()->date());
    // A finish on the same day as the start passes. The margin typed before the refusal is still
    // in its edit, and 4 cm is stored as 400.
    Click(sheet.GetButton(kIdOk));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(document.setup.GetTimescaleRange(), 1);
    EXPECT_EQ(document.setup.top_margin, 400);
}

TEST_F(PageSetupWindows, FitValuesOutsideTheRangeKeepTheOldValue) {
    // Fit is chosen in advance, so the page count edits are enabled when the sheet opens.
    document.setup.scaling_mode = 1;
    document.setup.pages_wide = 4;
    document.setup.pages_tall = 6;
    Open();
    CQPPageSetupPage* page = sheet.GetPagePage();
    // The spin buttons stay within 1..1000.
    CQLSpinBut* down = page->GetWide()->Button();
    ASSERT_NE(down, nullptr);
    Retype(page->GetWide()->Widget(), QStringLiteral("1"));
    QTest::mouseClick(down, Qt::LeftButton, {}, QPoint(down->width() / 2, down->height() - 2));
    EXPECT_EQ(page->GetWide()->GetText(), u"1");
    Retype(page->GetWide()->Widget(), QStringLiteral("1000"));
    QTest::mouseClick(down, Qt::LeftButton, {}, QPoint(down->width() / 2, 2));
    EXPECT_EQ(page->GetWide()->GetText(), u"1000");
    QTest::mouseClick(down, Qt::LeftButton, {}, QPoint(down->width() / 2, down->height() - 2));
    // The step grows with the value: from 1000 one click takes off 100.
    EXPECT_EQ(page->GetWide()->GetText(), u"900");
    // Both typed values fall just outside 1 to 1000, and the document keeps 4 and 6. The value
    // kept is the stored one, not the 900 that the edit held in between.
    Retype(page->GetWide()->Widget(), QStringLiteral("0"));
    Retype(page->GetTall()->Widget(), QStringLiteral("1001"));
    Click(sheet.GetButton(kIdOk));
    EXPECT_EQ(document.setup.pages_wide, 4);
    EXPECT_EQ(document.setup.pages_tall, 6);
}

// Each side's maximum is the printable extent less the opposite margin, so typing in one edit
// changes the range of the other: 21.0 - 1.0 = 20.0 across and 29.7 - 1.5 = 28.2 down.
TEST_F(PageSetupWindows, MarginRangesFollowTheOppositeMargin) {
    Open();
    ShowTab(1);
    CQPPageSetupMarginsPage* page = sheet.GetMarginsPage();
    CQLSpinEditNumber* left = page->GetMargin(CQPPageSetupMarginsPage::kLeft);
    CQLSpinEditNumber* right = page->GetMargin(CQPPageSetupMarginsPage::kRight);
    EXPECT_EQ(left->GetText(), u"1.0");
    EXPECT_NEAR(left->Maximum(), 20.0, 1e-9);
    EXPECT_NEAR(page->GetMargin(CQPPageSetupMarginsPage::kTop)->Maximum(), 28.2, 1e-9);
    // The preview is portrait, at its fixed place.
    EXPECT_EQ(page->GetPreview()->geometry(), QRect(180, 51, 63, 85));
    // The width has no meaning without a border, so its edit is disabled until a border is chosen.
    EXPECT_FALSE(page->GetBorderWidth()->Widget()->isEnabled());
    Click(page->GetEveryPage());
    EXPECT_TRUE(page->GetBorderWidth()->Widget()->isEnabled());
    Retype(page->GetBorderWidth()->Widget(), QStringLiteral("0.5"));
    Save("page-setup-margins.png");
    // The paper, white with a black outline, and the dotted margins 1 cm in from its sides
    // (5 + 53 / 21 = 7 pixels) and 1.5 cm from top and bottom (5 + 75 * 1.5 / 29.7 = 8).
    const QImage preview = page->GetPreview()->grab().toImage();
    EXPECT_EQ(preview.pixelColor(30, 3), QColor(Qt::white));
    EXPECT_EQ(preview.pixelColor(0, 40), QColor(Qt::black));
    int dots = 0;
    for (int y = 8; y <= 76; ++y) {
        // Column 7 is the left margin line, and 8 to 76 are the 69 rows between top and bottom
        // margin. A solid line would count nearly all of them and a missing one none.
        dots += preview.pixelColor(7, y) == QColor(50, 50, 50) ? 1 : 0;
    }
    EXPECT_GT(dots, 15);
    EXPECT_LT(dots, 60);  // dotted, not solid

    Retype(right->Widget(), QStringLiteral("5"));
    EXPECT_NEAR(left->Maximum(), 16.0, 1e-9);
    EXPECT_EQ(page->GetPreview()->GetPreview().right, 5.0);
    // The 18 is held at 16.0, and that held value sets the right side's range: 21.0 - 16.0 = 5.0,
    // where the typed 18 would have given 3.0.
    Retype(left->Widget(), QStringLiteral("18"));  // at most 16.0
    EXPECT_NEAR(right->Maximum(), 5.0, 1e-9);
    Retype(right->Widget(), QStringLiteral("2.5"));  // back within the new range
    // With 2.5 on the right the left may reach 18.5, so 25 ends there and is stored as 1850.
    Retype(left->Widget(), QStringLiteral("25"));    // at most 21.0 - 2.5
    Click(sheet.GetButton(kIdOk));
    EXPECT_NEAR(document.setup.left_margin, 1850.0, 1e-6);
    EXPECT_NEAR(document.setup.right_margin, 250.0, 1e-6);
    EXPECT_EQ(document.setup.GetBorderMode(), 1);
    // The border width is stored ten times as large as it is shown, so the typed 0.5 becomes 5.0.
    EXPECT_NEAR(document.setup.GetBorderWidth(), 5.0, 1e-9);
}

// The landscape preview is 110 by 50, but its middle hardly moves: 155 + 55 = 210 across, against
// 180 + 31 = 211 in portrait.
TEST_F(PageSetupWindows, LandscapePlacesThePreviewAcross) {
    document.setup.landscape = 1;
    Open();
    ShowTab(1);
    EXPECT_EQ(sheet.GetMarginsPage()->GetPreview()->geometry(), QRect(155, 70, 110, 50));
}

// Columns only leaves no room for a legend. The choice travels as a flag that outlives one run of
// the sheet, and what it touches depends on whether the legend page has been shown yet.
TEST_F(PageSetupWindows, ColumnsOnlyTurnsTheLegendOffAcrossRuns) {
    Open();
    CQPPageSetupPage* page = sheet.GetPagePage();
    // Before the legend page was shown: the data's legend mode goes to none directly.
    Click(page->GetColumnsOnly());
    EXPECT_EQ(controller.GetPageSetupData()->legendMode, 0);
    ShowTab(2);
    CQPPageSetupLegendPage* legend = sheet.GetLegendPage();
    EXPECT_FALSE(legend->GetEveryPage()->isEnabled());
    EXPECT_TRUE(legend->GetNone()->isChecked());
    Click(sheet.GetButton(kIdCancel));
    EXPECT_EQ(document.setup.GetLegendMode(), 1);  // cancelled: nothing written
    EXPECT_EQ(document.modified, 0);

    // The flag lasts into the next run.
    Open();
    // Cancel wrote nothing and Open loaded the document's legend mode 1 again, yet the legend page
    // still shows none: the flag is kept apart from the loaded data.
    ShowTab(2);
    EXPECT_FALSE(legend->GetEveryPage()->isEnabled());
    EXPECT_TRUE(legend->GetNone()->isChecked());
    ShowTab(0);
    // Choosing another range clears the flag, and the legend radios can be used again.
    Click(page->GetAll());
    ShowTab(2);
    EXPECT_TRUE(legend->GetEveryPage()->isEnabled());
    Click(legend->GetLegendPage());
    // Once shown, the legend page keeps its own radios.
    ShowTab(0);
    Click(page->GetColumnsOnly());
    // The data still holds 1 here, because the shown page now carries the choice in its radios;
    // the 0 reaches the document only with OK.
    EXPECT_EQ(controller.GetPageSetupData()->legendMode, 1);
    ShowTab(2);
    EXPECT_FALSE(legend->GetLegendPage()->isEnabled());
    EXPECT_TRUE(legend->GetNone()->isChecked());
    Click(sheet.GetButton(kIdOk));
    EXPECT_EQ(document.setup.GetLegendMode(), 0);
    EXPECT_EQ(document.setup.GetTimescaleRange(), 0);
}

// The document's size 11 is not in the list, so nothing is selected. OK must take that as "keep
// the size" and not as a change, or opening the sheet would already alter the fonts.
TEST_F(PageSetupWindows, SizeElevenStaysUnlessAnotherIsPicked) {
    document.fonts->GetDefaultFont().BuildFontsForSize(11);
    Open();
    ShowTab(2);
    CQPPageSetupLegendPage* page = sheet.GetLegendPage();
    EXPECT_EQ(page->GetSizeList()->currentIndex(), -1);
    EXPECT_EQ(page->GetSizeList()->count(), 14);
    Click(sheet.GetButton(kIdOk));
    EXPECT_EQ(document.fonts->GetDefaultFont().GetSize(false), 11);
    EXPECT_EQ(document.modified, 0);

    Open();
    ShowTab(2);
    page->GetSizeList()->setFocus();
    QTest::keyClick(page->GetSizeList(), Qt::Key_Down);
    // The test reads which entry the key selected instead of assuming one, and requires only that
    // it is a number other than 0.
    const int picked = page->GetSizeList()->currentText().toInt();
    EXPECT_NE(picked, 0);
    EXPECT_EQ(page->GetChosenSize(), picked);
    Click(sheet.GetButton(kIdOk));
    EXPECT_EQ(document.fonts->GetDefaultFont().GetSize(false), picked);
    EXPECT_EQ(document.fonts->GetDefaultFont().GetSize(true), picked);
}

TEST_F(PageSetupWindows, TagsAreAppendedAndClearEmptiesOnlyTheLastEdit) {
    document.setup.SetHeaderLeft(u"X");
    Open();
    ShowTab(2);
    CQPPageSetupLegendPage* page = sheet.GetLegendPage();
    // The cursor is put in front of the X to show that a tag goes to the end of the text and not
    // to the cursor.
    page->GetText(0)->setCursorPosition(0);
    PickTag(0, 32953);
    EXPECT_EQ(page->GetText(0)->text(), QStringLiteral("XPage &p "));
    // Edits 0 to 2 are the header's left, center and right, and 3 is the footer's left, as the
    // stored texts below confirm. Two tags go into edit 3 to show that the second joins behind the
    // blank of the first.
    PickTag(1, 32956);
    PickTag(3, 32962);
    PickTag(3, 32978);
    EXPECT_EQ(page->GetText(3)->text(), QStringLiteral("Author: &a &v"));
    // Edit 3 was used last before this, so a clear that went to the wrong edit would show in the
    // checks that follow.
    PickTag(1, kTagClear);
    EXPECT_EQ(page->GetText(1)->text(), QString());
    EXPECT_EQ(page->GetText(3)->text(), QStringLiteral("Author: &a &v"));
    EXPECT_EQ(page->GetText(0)->text(), QStringLiteral("XPage &p "));
    // A new document shows page 1; typing 007 stores 7.
    EXPECT_EQ(page->GetFirstPage()->text(), QStringLiteral("1"));
    Retype(page->GetFirstPage(), QStringLiteral("0x07"));  // the edit takes digits only
    EXPECT_EQ(page->GetFirstPage()->text(), QStringLiteral("007"));
    Save("page-setup-headers.png");
    Click(sheet.GetButton(kIdOk));
    EXPECT_EQ(document.setup.GetHeaderLeft(), u"XPage &p ");
    EXPECT_EQ(document.setup.GetHeaderCenter(), u"");
    EXPECT_EQ(document.setup.GetFooterLeft(), u"Author: &a &v");
    EXPECT_EQ(document.setup.GetFirstPageNumber(), 7);
}

// Preview does all that OK does, storing the values and closing with the OK result, and also sends
// the print preview command once.
TEST_F(PageSetupWindows, PreviewStoresOpensThePreviewAndCloses) {
    Open();
    QPushButton* preview = sheet.GetPreviewButton();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->text(), QStringLiteral("Preview..."));
    // At the left edge, in the row of OK, as wide as OK.
    const QPushButton* ok = sheet.GetButton(kIdOk);
    EXPECT_EQ(preview->x(), 6);
    // A position counts from the widget's own parent, so OK's place is mapped to the sheet before
    // the two rows are compared.
    EXPECT_EQ(preview->y(), ok->mapTo(&sheet, QPoint(0, 0)).y());
    EXPECT_EQ(preview->width(), ok->width());
    Click(sheet.GetPagePage()->GetFit());
    Retype(sheet.GetPagePage()->GetTall()->Widget(), QStringLiteral("2"));
    Click(preview);
    EXPECT_EQ(sent, (std::vector<int32_t>{CQPPageSetupSheet::kPrintPreviewCommand}));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(ModalResultOf(sheet.result()), kResultOk);
    EXPECT_EQ(document.setup.pages_tall, 2);
    EXPECT_EQ(document.modified, 1);
}

// The date check guards this button as it does OK: with a finish three days before the start there
// is one message, no command is sent, and the sheet stays open.
TEST_F(PageSetupWindows, PreviewWithARefusedPageStaysOpen) {
    Open();
    CQPPageSetupPage* page = sheet.GetPagePage();
    Click(page->GetDates());
    page->GetTo()->setDate(page->GetFrom()->date().addDays(-3));
    Click(sheet.GetPreviewButton());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(boxes->Calls().size(), 1u);
}

}  // namespace
