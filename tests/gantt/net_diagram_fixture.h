/*
 * Gives the layout tests a small language for building a task network and reading the diagram as
 * strings. Model changes run inside Edit's kernel transaction, and Task also stores each pointer
 * in a name table that Cell and Edges use for lookups. No helper here rebuilds the diagram, so a
 * test calls Controller().Rebuild() between its last edit and its first read.
 */
#pragma once
// A project document with one project and the network diagram's view data over it: tasks,
// phases and links are made in the model, the diagram is rebuilt and read back by task name.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/draw_manager_view.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_draw_manager.h"
#include "gantt/gantt_link.h"
#include "gantt/nd_item_drawing.h"
#include "gantt/net_diagram_controller.h"
#include "gantt/net_diagram_view_data.h"
#include "gantt_controller_fixture.h"

namespace hmp::gantt::test {

class FakeRebuildFlag : public IQPNetDiagramRebuildFlag {
public:
    bool IsNetDiagramRebuildNeeded() const override { return needed; }
    void SetNetDiagramRebuildNeeded(bool value) override { needed = value; }
    bool needed = false;
};

class NetDiagramFixture : public ::testing::Test {
protected:
    NetDiagramFixture() {
        // The project exists and its transaction is closed before the view data is built over the
        // document.
        Edit([&] {
            project = Projects()->AddProject();
            project->SetStartDate(kMonday);
        });
        view = std::make_unique<CQPNetDiagramViewData>(&doc, nullptr, &flag);
    }

    // Task and Link each open this bracket themselves, so a bulk edit inside one Edit calls the
    // model directly rather than nesting them.
    void Edit(const std::function<void()>& f) {
        doc.GetKernel()->BeginTransaction();
        f();
        doc.GetKernel()->EndTransaction();
    }
    template <class I>
    I* Manager(ql_ClassID id) {
        // The cast yields null when the manager does not implement I, and the helpers here use the
        // result unchecked.
        return dynamic_cast<I*>(doc.GetKernel()->GetObjectManager()->GetManagerByClassID(id));
    }
    IQPProjectManager* Projects() { return Manager<IQPProjectManager>(kQPClassProjectManager); }
    IQPLinkManager* Links() { return Manager<IQPLinkManager>(kQPClassLinkManager); }

    IQPTask* Task(const std::u16string& name, IQPTask* parent = nullptr, double days = 2.0) {
        IQPTask* task = nullptr;
        Edit([&] {
            task = (parent ? parent : project->GetRootTask())->AddChildTask(-1);
            task->SetName(name);
            task->SetStartAndDuration(kMonday, days, 2);
        });
        // A repeated name replaces the earlier pointer, after which Cell sees just the newer task
        // and Edges prints the older one with an empty name.
        named[name] = task;
        return task;
    }
    // A finish-to-start link; the model's admission code.
    int32_t Link(IQPTask* from, IQPTask* to) {
        int32_t code = -1;
        Edit([&] { code = Links()->AddLink(from, to, kQPLinkFinishToStart, 0.0, 2, false); });
        return code;
    }

    CQPNetDiagramController& Controller() { return *view->GetController(); }
    CQLGanttDrawManager& Chart() { return *Controller().GetDrawManager(); }
    const QPNDItemDrawingStruct* Record(IQPTask* task) {
        const auto& records = Controller().GetRecords();
        const auto found = records.find(task);
        return found == records.end() ? nullptr : found->second.get();
    }
    // "column,row" of a placed, shown box; "hidden" or "none" otherwise.
    std::string Cell(const std::u16string& name) {
        // A name never given to Task throws std::out_of_range here instead of returning "none".
        const QPNDItemDrawingStruct* record = Record(named.at(name));
        if (!record || !record->node) {
            return "none";
        }
        if (!record->node->GetVisibleState()) {
            return "hidden";
        }
        return std::to_string(static_cast<int>(record->column)) + "," +
               std::to_string(static_cast<int>(record->row));
    }
    // The drawn edges as "from>to", in record order.
    std::vector<std::string> Edges() {
        std::map<const IQPTask*, std::string> names;
        for (const auto& entry : named) {
            // Narrows each UTF-16 unit to a char, so names must be plain ASCII to read back
            // correctly.
            names[entry.second] = std::string(entry.first.begin(), entry.first.end());
        }
        std::vector<std::string> edges;
        for (const auto& entry : Controller().GetRecords()) {
            for (const auto& link : entry.second->links) {
                edges.push_back(names[entry.first] + ">" + names[link.second.successor]);
            }
        }
        return edges;
    }
    // Live link drawings in the kernel.
    size_t LinkDrawings() {
        size_t count = 0;
        // Walks the kernel's objects rather than the controller's records, so a live link drawing
        // that no record refers to is counted too.
        for (const auto& entry : view->GetDrawKernel()->GetObjectManager()->GetObjects()) {
            auto* link = dynamic_cast<CQLDGanttLink*>(entry.second);
            count += link && link->IsAlive() ? 1 : 0;
        }
        return count;
    }

    GanttDocument doc;
    IQPProject* project = nullptr;
    FakeRebuildFlag flag;
    // Declared after doc and flag, whose addresses it receives, so it is destroyed before them.
    std::unique_ptr<CQPNetDiagramViewData> view;
    std::map<std::u16string, IQPTask*> named;
};

}  // namespace hmp::gantt::test
