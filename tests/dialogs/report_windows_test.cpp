// The "Reports" dialog and the report wizard offscreen on the report tests' project, driven by
// synthetic clicks: the tree, the pictures and descriptions, the wizard's pages and buttons,
// the keep-one-checked lists, Save As on the Finish page, and every report of the catalogue
// generated in every format into a temporary report folder. Writes report-list.png and one
// wizard-<page>.png per page kind into the working folder for a person to look at.
//
// With HMP_REPORT_DIALOG_FILES set, ReportListGenerateAll writes into that folder instead and
// lists "<id> <file name>" in its ids.txt, for the LibreOffice check.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "dialogs/qt/dlg_report_list.h"
#include "dialogs/qt/report_pages.h"
#include "dialogs/qt/report_sheet.h"
#include "report_dialog_fixture.h"
#include "ui/qt/edit_windows.h"

using namespace report_dialog_test;
using hmp::dialogs::kIdCancel;
using hmp::dialogs::kIdWizardBack;
using hmp::dialogs::kIdWizardFinish;
using hmp::dialogs::kIdWizardNext;

namespace {

// Stands in for the Save As dialog: keeps each request for later checks and answers at once, so no
// real dialog blocks the test.
class FakeSaveDialog : public IQPReportSaveDialog {
public:
    std::optional<std::u16string> AskSavePath(const Request& request) override {
        requests.push_back(request);
        return answer;
    }
    // An empty value means that the user cancelled. The same answer is given until a test changes
    // it.
    std::optional<std::u16string> answer;
    std::vector<Request> requests;
};

// Has to name each page kind a test takes a picture of, because the lookup in Picture() throws for
// a kind that is absent.
const std::map<int32_t, const char*>& PictureNames() {
    static const std::map<int32_t, const char*> names{
        {kParamColumns, "wizard-columns.png"},
        {kParamProjects, "wizard-projects.png"},
        {kParamResources, "wizard-resources.png"},
        {kParamDatePeriod, "wizard-period.png"},
        {kParamTimeInterval, "wizard-interval.png"},
        {kParamLevelTasks, "wizard-level.png"},
        {hmp::dialogs::kReportFinishPage, "wizard-finish.png"},
    };
    return names;
}

// The title and button states as the page came up, recorded before the test's step touches the
// page.
struct PageVisit {
    QString title;
    bool back, next, finish;
};

class ReportWindows : public ::testing::Test, public ReportDialogFixture {
protected:
    void SetUp() override {
        // The windows are tied to their controllers first; the list window then fills itself from
        // its controller and is shown, since clicks need an exposed window.
        list->SetDialog(&list_window);
        wizard->SetDialog(&sheet);
        wizard->SetSaveDialog(&saves);
        list_window.UpdateFromController();
        list_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_window));
    }
    void TearDown() override {
        list_window.hide();
        // The windows are members of this class and go before the controllers in the base fixture.
        // Detaching them keeps the controllers from holding pointers to destroyed windows.
        wizard->SetDialog(nullptr);
        list->SetDialog(nullptr);
        // Objects given to deleteLater() wait for an event loop, and none runs here any more, so
        // their deletion is forced while the windows still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Walks the groups and their children; null when no child carries the id. Group rows
    // themselves are not compared.
    QTreeWidgetItem* ItemOf(int32_t report_id) {
        QTreeWidget* tree = list_window.GetTree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            for (int r = 0; r < group->childCount(); ++r) {
                if (group->child(r)->data(0, CQPReportListDlg::kReportIdRole).toInt() == report_id)
                    return group->child(r);
            }
        }
        return nullptr;
    }
    // Clicks like a user would. The item is scrolled into view first, because its rectangle is in
    // viewport coordinates and a hidden row would put the click outside the visible area.
    void Click(QTreeWidgetItem* item) {
        QTreeWidget* tree = list_window.GetTree();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }
    // The format index counts from 0 (HTML, Excel, RTF), one less than the format number the
    // controller uses. The ASSERTs end only this helper, not the test that calls it.
    void Choose(int32_t report_id, int format_index) {
        QTreeWidgetItem* item = ItemOf(report_id);
        ASSERT_NE(item, nullptr) << report_id;
        Click(item);
        // Confirms that the click landed on the intended row before anything is generated from it.
        ASSERT_EQ(list_window.GetTree()->currentItem(), item);
        list_window.GetFormatCombo()->setCurrentIndex(format_index);
    }

    // Clicks "Generate..."; while the wizard runs, `step` sees each page once it is active,
    // then Next is clicked until Finish is offered, and Finish (or Cancel) ends the run.
    // Answers the pages visited; empty when no wizard ran.
    std::vector<PageVisit> Generate(const std::function<void(CQPReportPage&)>& step,
                                    bool finish = true) {
        // The click on Generate does not return while the modal wizard is open. The driver is
        // therefore prepared beforehand as a timer that fires inside the wizard's event loop and
        // does the whole run from there.
        std::vector<PageVisit> visits;
        QTimer driver;
        driver.setSingleShot(true);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // Without the sheet as the active modal window there is nothing to click through, so
            // the failure is recorded and the run stops.
            if (QApplication::activeModalWidget() != &sheet) {
                ADD_FAILURE() << "the wizard is not the modal window";
                return;
            }
            // Limits the run to ten pages, so a Next button that does not advance cannot loop
            // forever.
            for (int guard = 0; guard < 10; ++guard) {
                // A page's controls show once the queued show of their layout ran.
                QCoreApplication::processEvents();
                auto* page = dynamic_cast<CQPReportPage*>(sheet.GetPage(sheet.GetActiveIndex()));
                if (page == nullptr) {
                    ADD_FAILURE() << "no active page";
                    break;
                }
                // Taken before the step runs, so the step's own clicks cannot influence the
                // recorded states.
                visits.push_back({page->GetTitle(), Enabled(kIdWizardBack), Enabled(kIdWizardNext),
                                  Enabled(kIdWizardFinish)});
                if (step)
                    step(*page);
                // Ends on the page that offers Finish, and also on a page that offers neither
                // button, where another click on Next would change nothing.
                if (Enabled(kIdWizardFinish) || !Enabled(kIdWizardNext))
                    break;
                QTest::mouseClick(sheet.GetButton(kIdWizardNext), Qt::LeftButton);
            }
            // For a cancelled run the pages are still visited up to the last one; only the closing
            // button differs.
            QTest::mouseClick(sheet.GetButton(finish ? kIdWizardFinish : kIdCancel),
                              Qt::LeftButton);
            // A sheet left open would keep the click on Generate from returning, so it is rejected
            // after the failure is noted.
            if (sheet.isVisible()) {
                ADD_FAILURE() << "the wizard did not close";
                sheet.reject();
            }
        });
        driver.start(0);
        QTest::mouseClick(list_window.GetGenerateButton(), Qt::LeftButton);
        // If no wizard opened, the timer may still be pending. It is stopped so that the driver
        // does not run after the click is over.
        driver.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return visits;
    }
    // The report folder the fixture starts with.
    std::u16string RootFolder() const {
        return hmp::platform::FromUtf8(folder.Root().string()) + u"/";
    }
    // A button that does not exist counts as disabled, so callers need no null check.
    bool Enabled(int32_t id) const {
        const QPushButton* button = sheet.GetButton(id);
        return button != nullptr && button->isEnabled();
    }
    // One file per page kind: a later test that shows the same kind overwrites the earlier
    // picture.
    void Picture(CQPReportPage& page) {
        const char* name = PictureNames().at(page.GetKind());
        EXPECT_TRUE(sheet.grab().toImage().save(QString::fromLatin1(name))) << name;
    }
    // The folder is read from the preference at the time of the call, so it follows a change made
    // by Save As. "Plan " is the fixture's title "Plan.2024" up to its first dot. The path has no
    // counter and so fits only when the proposed name was free.
    std::filesystem::path ExpectedFile(int32_t id, const char* extension) {
        return std::filesystem::u8path(hmp::platform::ToUtf8(preference.path)) /
               ("Plan " + hmp::platform::ToUtf8(RawReport(id)->GetName()) + extension);
    }

    CQPReportListDlg list_window;
    CQPReportSheet sheet;
    FakeSaveDialog saves;
};

// A radio button takes clicks on its indicator and text only.
void ClickIndicator(QAbstractButton* button) {
    // Hits a point 8 pixels from the left edge at half height, where the indicator sits; the
    // middle of a wide button could lie beyond its text.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Unchecks every item of the page's list from the top: the last one comes back checked.
void UncheckAll(CQPReportCheckListPage& page) {
    // Going through the items' check state lets the page react to each change. In a fully checked
    // list of three, the first two go off and the third, being the last one checked, is put back
    // on.
    QTreeWidget* list = page.GetList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

int Checked(QTreeWidget* list) {
    int checked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        checked += list->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    return checked;
}

TEST_F(ReportWindows, TreeListsGroupsLastFirstExpandedWithTheTopOneSelected) {
    QTreeWidget* tree = list_window.GetTree();
    const auto& groups = ListData().groups;
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // The tree shows the groups in reverse: row 0 is groups[3], row 3 is groups[0].
        const CQPReportObjectGroup& group = *groups[static_cast<size_t>(3 - i)];
        EXPECT_EQ(item->text(0).toStdU16String(), group.name);
        EXPECT_TRUE(item->isExpanded());
        ASSERT_EQ(item->childCount(), static_cast<int>(group.reports.size()));
        // Reports last first too.
        EXPECT_EQ(item->child(0)->text(0).toStdU16String(), group.reports.back()->name);
    }
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_FALSE(list_window.GetGenerateButton()->isEnabled());
    EXPECT_TRUE(list_window.GetGenerateButton()->isDefault());
    EXPECT_EQ(list_window.GetDescription()->text().toStdU16String(), groups[3]->name);
    ASSERT_FALSE(list_window.GetPicture()->pixmap().isNull());
    // Kept for two comparisons: a report must show another picture, and going back to the group
    // must bring this one back.
    const QImage group_picture = list_window.GetPicture()->pixmap().toImage();

    QComboBox* formats = list_window.GetFormatCombo();
    ASSERT_EQ(formats->count(), 3);
    EXPECT_EQ(formats->currentIndex(), 0);
    const char* const names[] = {"HTML", "MS Excel", "Rich Text Format (RTF)"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(formats->itemText(i), QString::fromLatin1(names[i]));
        // Each entry carries its format number, one more than its index: HTML 1, Excel 2, RTF 3.
        EXPECT_EQ(formats->itemData(i).toInt(), i + 1);
    }

    Click(ItemOf(11));
    EXPECT_TRUE(list_window.GetGenerateButton()->isEnabled());
    EXPECT_EQ(list_window.GetDescription()->text().toStdU16String(),
              RawReport(11)->GetDescription());
    EXPECT_NE(list_window.GetPicture()->pixmap().toImage(), group_picture);
    EXPECT_TRUE(list_window.grab().toImage().save(QStringLiteral("report-list.png")));

    // A group cannot be generated, so selecting one again has to switch the button off after a
    // report had switched it on.
    Click(tree->topLevelItem(0));
    EXPECT_FALSE(list_window.GetGenerateButton()->isEnabled());
    EXPECT_EQ(list_window.GetPicture()->pixmap().toImage(), group_picture);
}

TEST_F(ReportWindows, WhoDoesWhatStepsThroughItsPagesAndKeepsOneEntryChecked) {
    Choose(11, 0);
    const std::vector<PageVisit> visits = Generate(
        [&](CQPReportPage& page) {
            // Taken before the list is changed, so the picture shows the page as the user first
            // sees it.
            Picture(page);
            if (auto* checks = dynamic_cast<CQPReportCheckListPage*>(&page)) {
                QTreeWidget* list = checks->GetList();
                // Keeping one entry checked can only be seen in a list of two or more. A failure
                // here leaves just this step; the wizard run goes on.
                ASSERT_GE(list->topLevelItemCount(), 2);
                // Nothing chosen in the parameters: every project and resource is.
                if (page.GetKind() != kParamColumns) {
                    // The column page is left out, since its checks come from each column's shown
                    // flag and need not all be set.
                    EXPECT_EQ(Checked(list), list->topLevelItemCount());
                }
                UncheckAll(*checks);
                EXPECT_EQ(Checked(list), 1) << page.GetTitle().toStdString();
                EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->checkState(0),
                          Qt::Checked);
                // Pages for projects and resources also have a Select All button, which has to
                // bring back the full list after the unchecking.
                if (auto* objects = dynamic_cast<CQPReportObjectsPage*>(&page)) {
                    QTest::mouseClick(objects->GetSelectAll(), Qt::LeftButton);
                    EXPECT_EQ(Checked(list), list->topLevelItemCount());
                }
            }
        },
        false);
    // The order of report 11's parameters, with the Finish page behind them.
    const std::vector<QString> titles{"Select Project(s)", "Select Resource(s)", "Column list",
                                      "Period of date", "Finishing Report Generation"};
    ASSERT_EQ(visits.size(), titles.size());
    for (size_t i = 0; i < visits.size(); ++i) {
        EXPECT_EQ(visits[i].title, titles[i]);
        const bool first = i == 0;
        const bool last = i + 1 == visits.size();
        // With five pages, index 0 has Next only, 1 to 3 have Back and Next, and 4 has Back and
        // Finish.
        EXPECT_EQ(visits[i].back, !first) << i;
        EXPECT_EQ(visits[i].next, !last) << i;
        EXPECT_EQ(visits[i].finish, last) << i;
    }
    // Cancelled: nothing written, nothing opened, the folder and the name as they were.
    EXPECT_FALSE(wizard->IsFinished());
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_EQ(preference.path, RootFolder());
    // The page pictures go into the working folder and not here, so any entry would come from the
    // cancelled run.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));
}

TEST_F(ReportWindows, SaveAsChoosesTheFolderAndNameCancelKeepsTheProposal) {
    // Occupies the first proposal, so the Finish page has to offer the same name with a 1 in front
    // of ".html".
    std::ofstream(ExpectedFile(13, ".html")) << "older";
    std::filesystem::create_directories(folder.Path("out"));
    const std::u16string chosen = folder.Wide("out") + u"/my.plan.html";
    Choose(13, 0);
    Generate([&](CQPReportPage& page) {
        auto* finish = dynamic_cast<CQPReportFinishPage*>(&page);
        // The step is called for the project page of report 13 too, where there is nothing to do.
        if (finish == nullptr)
            return;
        Picture(page);
        const QString proposal = finish->GetPathEdit()->text();
        EXPECT_EQ(proposal.toStdU16String(),
                  RootFolder() + u"Plan " + RawReport(13)->GetName() + u"1.html");
        EXPECT_TRUE(finish->GetPathEdit()->isReadOnly());
        // An empty answer plays Cancel, after which the edit must still show the proposal. The
        // second press answers with a path, which replaces it.
        saves.answer.reset();
        QTest::mouseClick(finish->GetBrowse(), Qt::LeftButton);
        EXPECT_EQ(finish->GetPathEdit()->text(), proposal);
        saves.answer = chosen;
        QTest::mouseClick(finish->GetBrowse(), Qt::LeftButton);
        EXPECT_EQ(finish->GetPathEdit()->text().toStdU16String(), chosen);
    });
    ASSERT_EQ(saves.requests.size(), 2u);
    EXPECT_EQ(saves.requests[0].filter, u"HTML (*.html)|*.html|");
    EXPECT_EQ(saves.requests[0].default_extension, u"html");
    // The dialog is offered the plain name, without the counter and the extension that the edit
    // shows.
    EXPECT_EQ(saves.requests[0].initial_name, u"Plan " + RawReport(13)->GetName());
    EXPECT_EQ(saves.requests[0].initial_folder, RootFolder());
    EXPECT_TRUE(wizard->IsFinished());
    // Finish splits the chosen path: the folder with its separator goes into the preference,
    // "my.plan" becomes the file name.
    EXPECT_EQ(preference.path, folder.Wide("out") + u"/");
    EXPECT_EQ(wizard->GetFileName(), u"my.plan");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path("out/my.plan.html")));
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(launcher.opened[0]).filename(), "my.plan.html");
}

TEST_F(ReportWindows, IntervalAndLevelChoicesReachTheParameters) {
    // The parameters are read through this pointer after the run, so it has to be the same report
    // object that the wizard stores into.
    CQPReport* report = RawReport(12);
    Choose(12, 2);
    Generate([&](CQPReportPage& page) {
        if (auto* choice = dynamic_cast<CQPReportChoicePage*>(&page)) {
            // The picks are button ids, and the same numbers come back as the parameter values:
            // interval 1 and level 4. Both differ from the 0 the pages start with, so a lost click
            // shows.
            const int pick = page.GetKind() == kParamTimeInterval ? 1 : 4;
            EXPECT_EQ(choice->GetChoices()->checkedId(), 0);
            ClickIndicator(choice->GetChoices()->button(pick));
            Picture(page);
        }
    });
    EXPECT_EQ(project.ParamOf<IQPRParamTimeInterval>(report, kParamTimeInterval)->GetInterval(), 1);
    EXPECT_EQ(project.ParamOf<IQPRParamLevelTasks>(report, kParamLevelTasks)->GetLevel(), 4);
    EXPECT_TRUE(std::filesystem::is_regular_file(ExpectedFile(12, ".rtf")));
}

// Generating every report of the catalogue in each format through the windows, as a user
// would: its own suite, so that it runs as a test process of its own.
class ReportListGenerateAll : public ReportWindows {};

TEST_F(ReportListGenerateAll, EveryReportInEveryFormatIsWritten) {
    std::filesystem::path listing;
    // The variable moves the whole output: the preference decides where the wizard writes and
    // where ExpectedFile() looks. Without it the listing path stays empty and the files go into
    // the temporary folder.
    if (const char* out = std::getenv("HMP_REPORT_DIALOG_FILES")) {
        std::filesystem::create_directories(out);
        preference.path = hmp::platform::FromUtf8(out) + u"/";
        listing = std::filesystem::path(out) / "ids.txt";
    }
    // Opened only when a listing was asked for; otherwise the loop finds it closed and writes no
    // line.
    std::ofstream ids;
    if (!listing.empty())
        ids.open(listing);
    const double start = hmp::reports::test::ReportProject::kStart;
    const char* const extensions[] = {".html", ".xls", ".rtf"};
    for (int32_t id : CatalogueIds()) {
        // The index serves both as the combo box entry and as the place in the extensions table,
        // so the two have to keep the same order.
        for (int format = 0; format < 3; ++format) {
            Choose(id, format);
            // The period, unit and depth the report tests use.
            Generate([&](CQPReportPage& page) {
                // Dates are day numbers, so adding 40 sets the end 40 days after the start.
                // Reports without a period or choice page pass through with their pages unchanged.
                if (auto* period = dynamic_cast<CQPReportDatePeriodPage*>(&page)) {
                    period->GetBegin()->setDate(QLDateFromOle(start));
                    period->GetEnd()->setDate(QLDateFromOle(start + 40));
                } else if (auto* choice = dynamic_cast<CQPReportChoicePage*>(&page)) {
                    const int pick = page.GetKind() == kParamTimeInterval ? 1 : 4;
                    ClickIndicator(choice->GetChoices()->button(pick));
                }
            });
            // The extension differs in each round, so the files of one report do not block each
            // other and the proposal needs no counter in a folder that starts empty.
            const std::filesystem::path file = ExpectedFile(id, extensions[format]);
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
            EXPECT_GT(std::filesystem::file_size(file), 0u) << file;
        }
        if (ids.is_open())
            ids << id << ' ' << "Plan " << hmp::platform::ToUtf8(RawReport(id)->GetName()) << '\n';
    }
    // Each finished run opens its file once: 15 reports in 3 formats make 45.
    EXPECT_EQ(launcher.opened.size(), 3 * CatalogueIds().size());
    // The choices made on the pages reached the reports.
    CQPReport* cash_flow = RawReport(12);
    // The values are still in the report's parameters after its three runs, which shows that the
    // pages stored them and did not just use them for one file.
    EXPECT_EQ(project.ParamOf<IQPRParamLevelTasks>(cash_flow, kParamLevelTasks)->GetLevel(), 4);
    EXPECT_EQ(project.ParamOf<IQPRParamTimeInterval>(cash_flow, kParamTimeInterval)->GetInterval(),
              1);
    EXPECT_DOUBLE_EQ(project.ParamOf<IQPRParamDatePeriod>(cash_flow, kParamDatePeriod)->GetFinish(),
                     start + 40);
}

}  // namespace
