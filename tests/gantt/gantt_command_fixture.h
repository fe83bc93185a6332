/*
 * Builds enough of a Gantt view to run the task commands against a real project kernel, grid and
 * chart. A command changes the project inside a transaction; when the batch ends, the view is told
 * and brings the grid's rows in line with the outline, so rows are current once EndTransaction
 * returns. Document, grid and chart share one undo manager, whose history is cleared after setup
 * so that tests count from zero. The document is built first and must outlive the view, which
 * listens to its kernel. View calls that the commands do not need a real answer for are counted,
 * stored or answered with a fixed value.
 */
#pragma once
// A Gantt view for the task commands without the controller: a project document (kernel and
// one undo manager), a tree grid on the same undo manager whose rows follow the outline at the
// end of every kernel batch (as the controller's batch end keeps them), a chart kernel and the
// project's time scale.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_command_view.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_rows.h"
#include "gantt/gantt_task_commands.h"
#include "gantt/time_scale.h"
#include "model/kernel_factory.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/outline/tree_item_interface.h"
#include "model/outline/tree_item_manager_interface.h"
#include "model/scheduling/link_manager_interface.h"
#include "model/tasks/task_interface.h"
#include "tests/support/fake_view_window.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_kernel.h"
#include "views/task_data.h"
#include "views/view_document.h"

namespace hmp::gantt::test {

class CommandDocument : public IQPViewDocument {
public:
    // The kernel is created on the address of the undo manager, so that member has to be declared
    // before it. Clearing removes steps recorded while the kernel was set up.
    CommandDocument() : kernel_(CreateProjectKernel(&undo_)) { undo_.ClearAll(); }
    // Destroys the kernel first, while the undo manager and the broadcaster still exist; by
    // declaration order the broadcaster would go before it.
    ~CommandDocument() override { kernel_.reset(); }

    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRStateUndoManager* GetStateUndoManager() const override {
        return const_cast<CZRStateUndoManager*>(&undo_);
    }
    CZRBroadcaster* GetViewBroadcaster() override { return &broadcaster_; }
    bool IsPrinting() const override { return printing_; }
    void SetPrinting(bool printing) override { printing_ = printing; }
    // This document has no data managers, so code under test that asks for one has to cope with
    // null.
    CQPTaskDataManager* GetTaskDataManager() const override { return nullptr; }
    CQPProjectDataManager* GetProjectDataManager() const override { return nullptr; }
    CQPResourceDataManager* GetResourceDataManager() const override { return nullptr; }
    CQPFontDataManager* GetFontDataManager() const override { return nullptr; }

private:
    CZRStateUndoManager undo_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    CZRBroadcaster broadcaster_;
    bool printing_ = false;
};

// The rows follow the outline: one node per item, under its parent's node at its index.
class SyncedGanttView : public IQLGanttCommandView, public CZREventListenerT<CZREventEnum> {
public:
    explicit SyncedGanttView(CommandDocument& document)
        : document_(document),
          grid_kernel_(document.GetStateUndoManager()),
          chart_(document.GetStateUndoManager()) {
        CZRStateUndoManager& undo = *document.GetStateUndoManager();
        grid_kernel_.Init();
        grid_ = grid_kernel_.GetGridControl();
        chart_.CreateDefaultStyles();
        chart_.GetDrawManager()->GetView().AttachHost(&host_);
        undo.BeginGroup();
        grid_kernel_.GetContext()->BeginUpdate();
        for (int c = 0; c < 4; ++c) {
            grid_->AddColumn(c == 0 ? 30 : 80, u"C");
        }
        // The header takes shown position 0, which is why Rows() starts at 1.
        grid_->ShowHeaderRow(true);
        grid_kernel_.GetContext()->EndUpdate();
        undo.EndGroup();
        document.GetKernel()->BeginTransaction();
        project_ = GetProjectManager(document.GetKernel()->GetObjectManager())->AddProject();
        document.GetKernel()->EndTransaction();
        scale_.SetStartDate(project_->GetStartDate());
        // Listening starts once the project exists, because Sync reads its outline.
        document.GetKernel()->GetChainedEventManager()->AddListener(this);
        // Forgets the columns and the new project, so an undo in a test cannot take them away.
        undo.ClearAll();
    }
    ~SyncedGanttView() override {
        // The document's kernel outlives the view and would otherwise go on calling a destroyed
        // listener.
        document_.GetKernel()->GetChainedEventManager()->RemoveListener(this);
    }

    int32_t OnBatchEnd(const Batch&) override {
        Sync();
        return 0;
    }

    // Places every item's row; rows of items that left the outline go.
    void Sync() {
        // Works in two passes inside one grid update. Place first puts a row under the right
        // parent for each item in the outline, then nodes of items not met on the way are removed.
        // In this order a child that moved to another parent has left its old parent's node before
        // that node goes.
        IQPTreeItem* root = project_->GetTreeItemManager()->GetRootItem();
        grid_kernel_.GetContext()->BeginUpdate();
        std::vector<IQPTreeItem*> alive;
        Place(root, grid_->GetRoot(), alive);
        for (auto& entry : nodes_) {
            const bool live = std::find(alive.begin(), alive.end(), entry.first) != alive.end();
            CZRGridControlNode* node = entry.second;
            // Entries stay in the map after their node is removed, so nodes dropped in an earlier
            // pass turn up again here and are skipped by the validity and parent checks.
            if (!live && node->IsValid() && node->GetParentNode()) {
                grid_->RemoveNode(node->GetParentNode(), node->GetIndexInParent());
            }
        }
        grid_kernel_.GetContext()->EndUpdate();
        ++syncs;
    }

    // --- the view ------------------------------------------------------------------------
    IQPViewDocument* GetDocument() const override { return &document_; }
    IQPProject* GetProject() const override { return project_; }
    CZRGridControl* GetGridControl() const override { return grid_; }
    CQLGanttDrawManager* GetDrawManager() const override {
        return dynamic_cast<CQLGanttDrawManager*>(chart_.GetDrawManager());
    }
    CQPTimeScale* GetTimeScale() const override { return const_cast<CQPTimeScale*>(&scale_); }
    // Gives null both for an unknown item and for one whose node is no longer valid, so Place
    // inserts a fresh row in either case.
    CZRGridControlNode* FindRowNode(IQPTreeItem* item) const override {
        const auto it = nodes_.find(item);
        return it != nodes_.end() && it->second->IsValid() ? it->second : nullptr;
    }
    std::vector<IQPTreeItem*> GetRowItems() const override {
        std::vector<IQPTreeItem*> items;
        for (const auto& entry : nodes_) {
            if (entry.second->IsValid()) {
                items.push_back(entry.first);
            }
        }
        // The map is ordered by pointer, which says nothing about the outline, so the items are
        // sorted by their position.
        std::sort(items.begin(), items.end(), [](IQPTreeItem* a, IQPTreeItem* b) {
            return a->GetPosition() < b->GetPosition();
        });
        return items;
    }
    IQPTreeItem* FindItemOfDrawing(const CZRDDrawing*) const override { return nullptr; }
    // Just counts the call, so a test can check that a command asked for a new layout.
    void RelayoutTaskBars() override { ++relayouts; }
    int32_t GetFontSizeIndex() const override { return 0; }
    bool IsShowingCriticalPath() const override { return false; }
    void ToggleCriticalPath() override {}
    int32_t GetActiveFilter() const override { return filter; }
    void SetActiveFilter(int32_t index) override { filter = index; }
    void OnRowResized(int32_t) override {}
    void SyncChartScrollToGrid() override {}

    int32_t syncs = 0;
    int32_t relayouts = 0;
    int32_t filter = -1;
    // Declared before the private chart kernel, so it is built before the chart's view attaches to
    // it and destroyed after the chart.
    hmp::test::FakeViewHost host_;

private:
    // Goes through the children left to right, so when child i is handled the nodes before it are
    // already in place and i is a usable index. If A B C becomes C A B, C is moved from 2 to 0,
    // after which A and B already stand at 1 and 2 and stay untouched.
    void Place(IQPTreeItem* item, CZRGridControlNode* node, std::vector<IQPTreeItem*>& alive) {
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            IQPTreeItem* child = item->GetChild(i);
            alive.push_back(child);
            CZRGridControlNode* child_node = FindRowNode(child);
            if (!child_node) {
                child_node = grid_->InsertNode(node, i);
                // The view owns the task data and the row is handed a raw pointer. Holding it by
                // unique_ptr keeps the address the same when the vector grows.
                data_.push_back(std::make_unique<CQPTaskData>(nullptr, child->GetObject()));
                child_node->GetHeldRow()->SetUserData(
                    static_cast<CZRInplaceEditBaseData*>(data_.back().get()));
                nodes_[child] = child_node;
            } else if (child_node->GetParentNode() != node || child_node->GetIndexInParent() != i) {
                grid_->MoveNode(child_node, node, std::min(i, node->GetChildCount()));
            }
            // Comes after the child's own node is settled, since that node is the parent for the
            // next level.
            Place(child, child_node, alive);
        }
    }

    CommandDocument& document_;
    CZRGridKernel grid_kernel_;
    CZRGridControl* grid_ = nullptr;
    CQLDrawKernel chart_;
    CQPTimeScale scale_;
    IQPProject* project_ = nullptr;
    std::map<IQPTreeItem*, CZRGridControlNode*> nodes_;
    std::vector<std::unique_ptr<CQPTaskData>> data_;
};

class GanttCommandFixture {
public:
    GanttCommandFixture() : view(document), commands(&view) {}

    CZRKernel<ql_ClassID>* Kernel() { return document.GetKernel(); }
    CZRStateUndoManager& Undo() { return *document.GetStateUndoManager(); }
    CZRGridControl& Grid() { return *view.GetGridControl(); }
    IQPProject* Project() { return view.GetProject(); }
    IQPTreeItem* Root() { return Project()->GetTreeItemManager()->GetRootItem(); }
    IQPLinkManager* Links() { return GetLinkManager(Kernel()->GetObjectManager()); }

    IQPTask* Add(const char16_t* name, IQPTask* parent = nullptr) {
        IQPTask* under = parent ? parent : Project()->GetRootTask();
        // The name is set in the same transaction as the insertion, and its end triggers the sync,
        // so the new task has its row when Add returns.
        Kernel()->BeginTransaction();
        IQPTask* task = under->AddChildTask(-1);
        task->SetName(name);
        Kernel()->EndTransaction();
        return task;
    }
    // "A B(B1 B2) C" for the outline, depth first with children in brackets.
    std::string Outline() { return Outline(Root()); }
    // Reads the project's items, not the grid, so comparing it with Rows() tells whether the grid
    // followed.
    std::string Outline(IQPTreeItem* item) {
        std::string text;
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            IQPTreeItem* child = item->GetChild(i);
            if (!text.empty()) {
                text += ' ';
            }
            for (char16_t c : child->GetObject()->GetName()) {
                text.push_back(static_cast<char>(c));
            }
            if (child->GetChildCount() > 0) {
                text += '(' + Outline(child) + ')';
            }
        }
        return text;
    }
    // The names of the shown rows below the header, top to bottom.
    std::string Rows() {
        // Names come out flat, without brackets: the outline "A B(B1 B2) C" reads "A B B1 B2 C"
        // while B is expanded.
        std::string text;
        for (int32_t p = 1; p < Grid().GetRowCount(); ++p) {
            IQPTask* task = TaskOfRow(Grid().GetShownRow(p));
            if (!text.empty()) {
                text += ' ';
            }
            for (char16_t c : task ? task->GetName() : u"?") {
                text.push_back(static_cast<char>(c));
            }
        }
        return text;
    }
    int32_t PositionOf(IQPTask* task) {
        const CZRGridControlRow* row = commands.RowOfTask(task);
        // A row's index and its shown position are different numbers, so the index is converted; a
        // task without a row gives -1.
        return row ? hmp::gantt::ShownPositionOf(Grid(), QPRowIndex(row->GetRowIndex())).value : -1;
    }
    void Focus(IQPTask* task, int32_t column = 1, bool exclusive = true) {
        ASSERT_TRUE(Grid().SetFocus(PositionOf(task), column, exclusive));
    }
    // Selects rows without moving the focus on purpose; a test that needs a focused task calls
    // Focus.
    void Select(std::initializer_list<IQPTask*> tasks) {
        Grid().ClearSelection();
        for (IQPTask* task : tasks) {
            Grid().SelectRow(PositionOf(task));
        }
    }
    std::vector<int32_t> Selected() {
        std::vector<int32_t> rows;
        Grid().GetSelectedRows(rows);
        return rows;
    }
    IQPTreeItem* Item(IQPTask* task) { return task->GetTreeItemInProject(Project()); }
    int32_t Steps() { return Undo().GetUndoCount(); }

    // The order of these three matters: the view is built on the document and the commands on the
    // view. They are destroyed in reverse, so the view can still remove its listener from a living
    // kernel.
    CommandDocument document;
    SyncedGanttView view;
    CQLGanttTaskCommands commands;
};

}  // namespace hmp::gantt::test
