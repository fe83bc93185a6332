// A two-page sheet driven offscreen with synthetic clicks and keys: OK, Apply, Cancel, Enter
// and Escape; pages made on first show; a refusing page; the wizard's buttons; the time edit.
// Writes sheet.png and wizard.png into the working folder for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/property_sheet_logic.h"
#include "dialogs/qt/modal.h"
#include "dialogs/qt/property_page.h"
#include "dialogs/qt/property_sheet.h"
#include "dialogs/qt/time_edit.h"

namespace {

using namespace hmp::dialogs;

// Runs a sheet and a wizard of two small pages against a controller that writes to a plain Model.
// Values make a round trip: Load fills TaskData from the model, ShowData puts them into the edits,
// CopyControls brings them back on confirmation, and Apply moves only changed fields to the model.
// The controller's log shows whether and how often that bracket ran. InitData must come before
// Load, and a page's edit may be touched only while its controls exist, since CreateControls makes
// it.
class TaskData : public CQLDlgData {
public:
    CValueStateT<std::u16string, 0> name{this};
    CValueStateT<double, 1> start{this};
};

// The model the controller writes to.
struct Model {
    // The tests count on these starting values: "Design" fills the name edit, and a third of a day
    // shows as 08:00.
    std::u16string name = u"Design";
    double start = 8.0 / 24;
};

class TaskController : public CQLDialogController, public CValueStateListener {
public:
    explicit TaskController(Model* model) : model_(model) {}
    std::unique_ptr<CQLDlgData> CreateData() override {
        auto data = std::make_unique<TaskData>();
        // The controller listens to the fields of the data object it creates, so the listener is
        // set before anything can be loaded into them.
        data->SetListener(this);
        return data;
    }
    // Load leaves a field in the unchanged state, unlike an assignment of a new value, and Apply
    // relies on that difference. The controller is inactive while the fields are filled and
    // becomes active again only once the data is marked valid. Needs InitData first.
    void Load() {
        SetActive(false);
        Data()->name.Load(model_->name);
        Data()->start.Load(model_->start);
        Data()->SetValid(true);
        SetActive(true);
    }
    void BeginApply() override { log.push_back("begin"); }
    void Apply() override {
        log.push_back("apply");
        // Unchanged fields are skipped, so a page that was not shown cannot overwrite its part of
        // the model.
        if (Data()->name.GetState() == kStateChanged) {
            model_->name = Data()->name.GetValue();
        }
        if (Data()->start.GetState() == kStateChanged) {
            model_->start = Data()->start.GetValue();
        }
    }
    void EndApply() override { log.push_back("end"); }
    // The cast holds because CreateData makes nothing but TaskData. Before InitData there is no
    // object to cast.
    TaskData* Data() { return static_cast<TaskData*>(GetData()); }

    // Grows over all runs of a test; Load does not clear it.
    std::vector<std::string> log;

private:
    // Not owned. The fixtures declare the model before the controller so that it lives longer.
    Model* model_;
};

// Copies by length, not up to a terminator, and returns a string of its own that does not depend
// on the QString.
std::u16string U16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

class NamePage : public CQPPropertyPage {
public:
    NamePage() : CQPPropertyPage(QStringLiteral("General")) {}
    // Null until CreateControls has run, and of no use after the run ends, when the page's
    // controls are gone.
    QLineEdit* edit = nullptr;

protected:
    void CreateControls() override {
        auto* form = new QFormLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("name"));
        form->addRow(QStringLiteral("Task name:"), edit);
        form->addRow(new QLabel(QStringLiteral("The name shown in the task grid."), this));
    }
    bool CopyControls(CQLDlgData* data) override {
        // Assigning, in contrast to Load, is what lets the field become changed, so that Apply
        // writes it.
        static_cast<TaskData*>(data)->name = U16(edit->text());
        return true;
    }
    void ShowData(CQLDlgData* data) override {
        const std::u16string name = static_cast<TaskData*>(data)->name.GetValue();
        edit->setText(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    }
};

// Refuses while its time edit holds no time of day.
class TimePage : public CQPPropertyPage {
public:
    TimePage() : CQPPropertyPage(QStringLiteral("Working time")) {}
    CQPTimeEdit* edit = nullptr;
    // Counts how often the controls were made; going back to a tab during one run must not add to
    // it.
    int created = 0;

    // The test for creation comes first because the edit is null before it. A page not yet shown
    // has no input and therefore does not refuse.
    bool IsValid() const override { return !IsCreated() || edit->IsValid(); }

protected:
    void CreateControls() override {
        ++created;
        auto* form = new QFormLayout(this);
        edit = new CQPTimeEdit(this);
        form->addRow(QStringLiteral("Work starts at:"), edit);
    }
    bool CopyControls(CQLDlgData* data) override {
        // GetTime gives 0.0 for text that is no time, which would read as midnight, so the page
        // must have passed IsValid before this copy.
        static_cast<TaskData*>(data)->start = edit->GetTime();
        return true;
    }
    void ShowData(CQLDlgData* data) override {
        edit->SetTime(static_cast<TaskData*>(data)->start.GetValue());
    }
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller.InitData();
        controller.Load();
        sheet = std::make_unique<CQPPropertySheet>(QStringLiteral("Task Information"));
        // The fixture keeps plain pointers for reaching into the pages and does not delete them
        // itself.
        names = new NamePage;
        times = new TimePage;
        sheet->AddPage(names);
        sheet->AddPage(times);
        controller.SetDialog(sheet.get());
    }
    // Opens the sheet window-modally and lets it lay out.
    void Open() {
        sheet->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    // Changes the tab as a program would, then handles pending events so that the page is ready to
    // use on return.
    void ShowTab(int index) {
        sheet->findChild<QTabWidget*>()->setCurrentIndex(index);
        QApplication::processEvents();
    }

    // The controller is built with the model's address and later given the sheet. Declared in this
    // order, the sheet is destroyed first and the model last.
    Model model;
    TaskController controller{&model};
    std::unique_ptr<CQPPropertySheet> sheet;
    NamePage* names = nullptr;
    TimePage* times = nullptr;
};

TEST_F(SheetTest, PagesAreMadeOnFirstShowAndShowTheData) {
    EXPECT_FALSE(names->IsCreated());
    Open();
    EXPECT_TRUE(names->IsCreated());
    EXPECT_FALSE(times->IsCreated());  // its tab was never shown
    EXPECT_EQ(names->edit->text(), QStringLiteral("Design"));
    ShowTab(1);
    EXPECT_TRUE(times->IsCreated());
    EXPECT_EQ(times->edit->text(), QStringLiteral("08:00"));
    // Leaves the page and returns, which is where controls made on every show would raise the
    // count to 2.
    ShowTab(0);
    ShowTab(1);
    EXPECT_EQ(times->created, 1);

    ShowTab(0);
    // setText left the cursor at the end, so typed keys are added to "Design".
    QTest::keyClicks(names->edit, QStringLiteral(" review"));
    EXPECT_EQ(names->edit->text(), QStringLiteral("Design review"));
    QImage picture = sheet->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral("sheet.png")));
    sheet->reject();
}

TEST_F(SheetTest, OkCopiesEveryShownPageAndClosesAsOneBracket) {
    Open();
    ShowTab(1);
    // The dot separates hours and minutes: 9.30 is half past nine, stored as 9.5/24.
    times->edit->setText(QStringLiteral("9.30"));
    ShowTab(0);
    names->edit->setText(QStringLiteral("Build"));
    QTest::mouseClick(sheet->GetButton(kIdOk), Qt::LeftButton);
    EXPECT_EQ(controller.log, (std::vector<std::string>{"begin", "apply", "end"}));
    EXPECT_EQ(model.name, u"Build");
    EXPECT_DOUBLE_EQ(model.start, 9.5 / 24);
    EXPECT_FALSE(sheet->isVisible());
    // result() holds the dialog's own code, which ModalResultOf turns into the answer that DoModal
    // callers compare.
    EXPECT_EQ(ModalResultOf(sheet->result()), kResultOk);
    // The run is over: the page controls are gone and made afresh next time.
    EXPECT_FALSE(names->IsCreated());
    EXPECT_FALSE(times->IsCreated());
}

TEST_F(SheetTest, ApplyWritesAndStaysOpen) {
    Open();
    names->edit->setText(QStringLiteral("Survey"));
    QTest::mouseClick(sheet->GetButton(kIdApplyNow), Qt::LeftButton);
    EXPECT_EQ(controller.log, (std::vector<std::string>{"begin", "apply", "end"}));
    EXPECT_EQ(model.name, u"Survey");
    EXPECT_TRUE(sheet->isVisible());
    // The time page was never shown: its field is untouched.
    EXPECT_EQ(controller.Data()->start.GetState(), kStateUnchanged);
    sheet->reject();
}

TEST_F(SheetTest, CancelAndEscapeApplyNothing) {
    // Both ways out run on the same sheet. The log is not cleared between them, so it must still
    // be empty after the second.
    for (const bool escape : {false, true}) {
        controller.Load();
        Open();
        names->edit->setText(QStringLiteral("Thrown away"));
        if (escape) {
            QTest::keyClick(names->edit, Qt::Key_Escape);
        } else {
            QTest::mouseClick(sheet->GetButton(kIdCancel), Qt::LeftButton);
        }
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(ModalResultOf(sheet->result()), kResultCancel);
        EXPECT_TRUE(controller.log.empty());
        EXPECT_EQ(model.name, u"Design");
        EXPECT_EQ(controller.Data()->name.GetValue(), u"Design");  // nothing copied
    }
}

TEST_F(SheetTest, EnterConfirmsLikeOk) {
    Open();
    names->edit->setText(QStringLiteral("Entered"));
    // The key goes to the name edit, not to a button, so the sheet has to pass it on to its
    // confirming action.
    QTest::keyClick(names->edit, Qt::Key_Return);
    EXPECT_EQ(controller.log, (std::vector<std::string>{"begin", "apply", "end"}));
    EXPECT_EQ(model.name, u"Entered");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(SheetTest, ARefusingPageBecomesActiveAndNothingIsWritten) {
    Open();
    ShowTab(1);
    // Hour 25 is out of range, so the time page refuses. The name page is then brought to the
    // front, and OK has to switch back.
    times->edit->setText(QStringLiteral("25:00"));
    ShowTab(0);
    names->edit->setText(QStringLiteral("Not yet"));
    QTest::mouseClick(sheet->GetButton(kIdOk), Qt::LeftButton);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_TRUE(controller.log.empty());
    // The valid name page was not copied either: the refusal comes before the first copy.
    EXPECT_EQ(controller.Data()->name.GetValue(), u"Design");

    times->edit->setText(QStringLiteral("7:45"));
    // Key_Enter is the keypad key, where the test above uses Return. The name typed before the
    // refusal is still in its edit and is now written along with 7:45, which is 465/1440.
    QTest::keyClick(times->edit, Qt::Key_Enter);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(model.name, u"Not yet");
    EXPECT_DOUBLE_EQ(model.start, (7 * 60 + 45) / 1440.0);
}

TEST_F(SheetTest, DoModalAnswersOneOrTwoAndRunsAgainFromTheData) {
    // Must be queued before DoModal, which does not return until the sheet is closed; the lambda
    // runs inside its event loop, when the controls exist.
    QTimer::singleShot(0, [this] {
        names->edit->setText(QStringLiteral("Modal"));
        sheet->GetButton(kIdOk)->click();
    });
    EXPECT_EQ(controller.DoModal(), kResultOk);
    EXPECT_EQ(model.name, u"Modal");

    // Fills the data from the model again, so the second run starts from "Modal" with unchanged
    // fields.
    controller.Load();
    QTimer::singleShot(0, [this] {
        EXPECT_EQ(names->edit->text(), QStringLiteral("Modal"));  // made afresh from the data
        sheet->GetButton(kIdCancel)->click();
    });
    EXPECT_EQ(controller.DoModal(), kResultCancel);
}

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller.InitData();
        controller.Load();
        // The second argument asks for the wizard form, which has Back, Next and Finish and no OK
        // button.
        wizard = std::make_unique<CQPPropertySheet>(QStringLiteral("Report Wizard"), true);
        names = new NamePage;
        times = new TimePage;
        wizard->AddPage(names);
        wizard->AddPage(times);
        controller.SetDialog(wizard.get());
        wizard->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    }
    // The id must belong to a button this wizard has, since GetButton answers null for others, as
    // it does for OK.
    bool IsDefault(int32_t id) const { return wizard->GetButton(id)->isDefault(); }

    Model model;
    TaskController controller{&model};
    std::unique_ptr<CQPPropertySheet> wizard;
    NamePage* names = nullptr;
    TimePage* times = nullptr;
};

TEST_F(WizardTest, StepsThroughItsPagesAndFinishes) {
    EXPECT_EQ(wizard->GetButton(kIdOk), nullptr);
    EXPECT_FALSE(wizard->GetButton(kIdWizardBack)->isEnabled());
    EXPECT_TRUE(IsDefault(kIdWizardNext));
    EXPECT_FALSE(times->IsCreated());
    QImage picture = wizard->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral("wizard.png")));

    names->edit->setText(QStringLiteral("Wizard"));
    QTest::mouseClick(wizard->GetButton(kIdWizardNext), Qt::LeftButton);
    EXPECT_EQ(wizard->GetActiveIndex(), 1);
    EXPECT_TRUE(times->IsCreated());
    // Next is off on the last page: Finish takes the default.
    EXPECT_FALSE(wizard->GetButton(kIdWizardNext)->isEnabled());
    EXPECT_TRUE(IsDefault(kIdWizardFinish));
    QTest::mouseClick(wizard->GetButton(kIdWizardBack), Qt::LeftButton);
    EXPECT_EQ(wizard->GetActiveIndex(), 0);
    EXPECT_EQ(names->edit->text(), QStringLiteral("Wizard"));  // kept while the run lasts
    QTest::mouseClick(wizard->GetButton(kIdWizardNext), Qt::LeftButton);
    // Return in the time edit triggers the default button, which is Finish on the last page, so
    // the run is applied and closed.
    QTest::keyClick(times->edit, Qt::Key_Return);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(controller.log, (std::vector<std::string>{"begin", "apply", "end"}));
    EXPECT_EQ(model.name, u"Wizard");
}

TEST_F(WizardTest, DefaultFallsBackNextFinishBackCancel) {
    struct Case {
        bool back, next, finish;
        int32_t expected;
    };
    const Case cases[] = {
        {true, true, true, kIdWizardNext},
        {true, false, true, kIdWizardFinish},
        {true, false, false, kIdWizardBack},
        {false, false, false, kIdCancel},
    };
    for (const Case& c : cases) {
        wizard->SetWizardButtons(c.back, c.next, c.finish);
        // All four buttons are looked at, so a default mark left behind on the former button fails
        // as well.
        for (int32_t id : {kIdWizardBack, kIdWizardNext, kIdWizardFinish, kIdCancel}) {
            EXPECT_EQ(IsDefault(id), id == c.expected) << "button " << id;
        }
    }
    // A hidden button counts as missing; a usable requested one stays.
    wizard->SetWizardButtons(true, true, true);
    wizard->GetButton(kIdWizardNext)->hide();
    // The hidden Next is still enabled, yet the request for it falls to Finish. The return value
    // is the id chosen, not the one asked for.
    EXPECT_EQ(wizard->SetDefaultButton(kIdWizardNext), kIdWizardFinish);
    EXPECT_EQ(wizard->SetDefaultButton(kIdWizardBack), kIdWizardBack);
    EXPECT_TRUE(IsDefault(kIdWizardBack));
    EXPECT_FALSE(IsDefault(kIdWizardFinish));
}

TEST(TimeEdit, ShowsParsesAndKeepsTheLastTime) {
    CQPTimeEdit edit;
    edit.SetTime(0.5);
    EXPECT_EQ(edit.text(), QStringLiteral("12:00"));
    EXPECT_DOUBLE_EQ(edit.GetTime(), 0.5);
    QTest::keyClicks(&edit, QStringLiteral("x"));  // "12:00x"
    EXPECT_FALSE(edit.IsValid());
    // GetTime judges the current text and gives 0.0 for "12:00x", while GetLastTime still holds
    // the 0.5 set earlier.
    EXPECT_EQ(edit.GetTime(), 0.0);
    EXPECT_DOUBLE_EQ(edit.GetLastTime(), 0.5);
    edit.setText(QStringLiteral(" 8 . 5 "));
    EXPECT_TRUE(edit.Parse());
    EXPECT_DOUBLE_EQ(edit.GetTime(), (8 * 60 + 5) / 1440.0);
    // Parsing does not tidy up the text: the blanks stay as typed.
    EXPECT_EQ(edit.GetText(), u" 8 . 5 ");
    edit.Clear();
    EXPECT_TRUE(edit.text().isEmpty());
    // Clear drops the remembered time too, unlike a wrong entry.
    EXPECT_EQ(edit.GetLastTime(), 0.0);
}

}  // namespace
