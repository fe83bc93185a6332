// The task sheet's editors on their Qt windows, offscreen: typed keys reach the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

#include "reports/format_manager.h"
#include "tests/views/row_data_fixture.h"
#include "ui/controls/inplace_editors.h"
#include "ui/qt/edit_windows.h"
#include "views/inplace_editor_table.h"
#include "views/task_data.h"

namespace {

class Host : public CZRSubstrateInplaceEdit {
public:
    void OnEditEnded() override { ++ended; }
    int ended = 0;
};

class TaskSheetWindows : public ::testing::Test, public row_data_test::RowDataFixture {
protected:
    void SetUp() override {
        // The factory is a member of this fixture, so the global pointer set here is valid only
        // until TearDown puts null back.
        QLSetEditWindowFactory(&factory);
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        Begin();
        IQPProject* project = Projects()->AddProject();
        task = project->GetRootTask()->AddChildTask(-1);
        task->SetDurationInUnit(2, kQLDays);
        End();
        // Drops the steps that built the task, so that an undo count of 1 later stands for the
        // edit alone.
        undo.ClearAll();
        editors = hmp::views::CreateTaskEditors(nullptr, &formats);
        for (auto& entry : editors) {
            host.AttachEditor(entry.second.get());
        }
    }
    void TearDown() override {
        // The editors are destroyed while the window factory is still installed.
        editors.clear();
        QLSetEditWindowFactory(nullptr);
    }

    CQLQtEditWindowFactory factory;
    std::unique_ptr<QWidget> window;
    CQLFormatManager formats;
    Host host;
    IQPTask* task = nullptr;
    hmp::views::InplaceEditorMap editors;
};

TEST_F(TaskSheetWindows, TheDigitSevenOnADurationCellAndEnterStoreSevenDays) {
    auto* duration = dynamic_cast<CQLInplaceEditForDuration<CQPTaskData>*>(
        editors.at(hmp::views::kTaskDuration).get());
    ASSERT_NE(duration, nullptr);
    // The cell holds 2 days from SetUp. The typed character replaces that text instead of joining
    // it, so the line reads 7, with the caret after it and nothing selected; the next key would
    // then append.
    host.BeginEditWithChar(duration, tasks->FindTaskData(task), ZRIntRect{120, 40, 200, 58}, '7');
    QLineEdit* line = dynamic_cast<CQLEdit*>(duration->GetWindow())->Widget();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("7"));
    EXPECT_EQ(line->cursorPosition(), 1);
    EXPECT_FALSE(line->hasSelectedText());
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_NEAR(task->GetDurationInUnit(), 7, 1e-9);
    // No unit was typed, so the 7 is taken in the days the task already had.
    EXPECT_EQ(task->GetDurationUnit(), kQLDays);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(line->isVisible());

    // Escape after typing leaves the duration as it was.
    host.BeginEditWithChar(duration, tasks->FindTaskData(task), ZRIntRect{120, 40, 200, 58}, '3');
    // Committing here would store 30. The undo count still at 1 shows that a cancelled edit leaves
    // no step of its own.
    QTest::keyClicks(line, QStringLiteral("0"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_NEAR(task->GetDurationInUnit(), 7, 1e-9);
    EXPECT_EQ(undo.GetUndoCount(), 1);
}

}  // namespace
