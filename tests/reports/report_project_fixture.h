#pragma once
// One project document for the report tests, built through the model: a kernel with the
// model's managers, two projects with phases, tasks and a milestone, work and material
// resources with their assignments (one work resource over-allocated), and a report manager
// with the three writers.
//
//   Apollo (starts Monday 2 March 2026)
//     Design (phase)
//       Sketch   3 days, complete 1, deadline 6 March, base cost 100    Alice 100%
//       Review   2 days, complete 0.5                                  Alice 100%
//     Build (phase)
//       Frame    5 days, complete 0.9999995                             Bob 100%, Concrete 4
//       Wire     4 days, not started
//     Launch   milestone
//     Admin    10 days, complete 0.25
//   Beacon
//     Survey   2 days, not started                                      Bob 50%
//
// No task is linked, so all start on 2 March: Alice carries 200% while Sketch and Review run
// together, Bob 150% while Frame and Survey do.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "../support/pinned_locale.h"
#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "model/outline/project_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/resources/resource_manager.h"
#include "model/tasks/task_manager.h"
#include "report_tree_dump.h"
#include "reports/format_manager.h"
#include "reports/output_excel.h"
#include "reports/output_html.h"
#include "reports/output_rtf.h"
#include "reports/report_manager.h"
#include "reports/report_store_manager.h"

namespace hmp::reports::test {

class ReportProject {
public:
    // The model's own project kernel, so every edit is scheduled as in a document: tasks,
    // phases, the projects' summary tasks and the assignments follow each change.
    ReportProject() : kernel(CreateProjectKernel(&undo)) {
        kernel->BeginTransaction();
        auto* properties =
            dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
        properties->SetDouble(kQPPropDefaultDate, kStart);
        kernel->EndTransaction();

        formats.SetCurrencySymbol(u"$");
        formats.SetCurrencyDigits(2);
        formats.SetCurrencyPosition(0);
        manager.SetFormatManager(&formats);
        manager.SetStringDecoder(&decoder);
        manager.SetKernel(kernel.get());
        manager.InitGroups();
        manager.RegisterOutput(1, &html);
        manager.RegisterOutput(2, &excel);
        manager.RegisterOutput(3, &rtf);
        manager.SetCurrentOutput(1);

        BuildProjects();
        BuildResources();
    }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }

    // Parts of the model the fixture needs for a test.
    enum Need : uint32_t {
        kCompletion = 1,
        kDeadlines = 2,
        kMilestones = 4,
        kBaseCosts = 8,
        kSchedule = 16,  // finish dates from durations
        kWork = 32,      // assignment work, costs and over-allocation
        kAll = 63,
    };

    // What the model got wrong of the needed parts, as a failure message; empty when the
    // fixture came out as described above.
    std::string Missing(uint32_t needs = kAll) const {
        std::string missing;
        if ((needs & kCompletion) != 0 && std::fabs(review->GetComplete() - 0.5) > 1e-9)
            missing += "task completion; ";
        if ((needs & kDeadlines) != 0 && !sketch->HasDeadline())
            missing += "deadlines; ";
        if ((needs & kMilestones) != 0 && !launch->IsMilestone())
            missing += "milestones; ";
        if ((needs & kBaseCosts) != 0 && std::fabs(sketch->GetBaseCost() - 100.0) > 1e-6)
            missing += "base costs; ";
        if ((needs & kSchedule) != 0 &&
            !(frame->GetDesignFinishDate() > frame->GetDesignStartDate() + 3))
            missing += "task finish dates from durations; ";
        if ((needs & kSchedule) != 0 && std::fabs(apollo->GetRootTask()->GetDesignFinishDate() -
                                                  admin->GetDesignFinishDate()) > 1e-6)
            missing += "a project finish from its tasks; ";
        if ((needs & kWork) != 0 &&
            (alice == nullptr || !(alice->GetWork(kStart, kStart + 30) > 0.0)))
            missing += "assignment work; ";
        if ((needs & kWork) != 0 &&
            (alice == nullptr || !alice->IsOverallocated(kStart, kStart + 1) ||
             !(apollo->GetRootTask()->GetCost() > 0.0)))
            missing += "over-allocation and costs; ";
        return missing.empty() ? missing : "the model does not give " + missing;
    }

    // Fills the store with the report's own content only (no title, no header).
    CQLReportStoreManager& BuildOnly(CQPReport* report) {
        CQLReportStoreManager* store = manager.GetStore();
        store->Clear();
        report->Build(store);
        return *store;
    }

    template <class Param>
    Param* ParamOf(CQPReport* report, int32_t kind) {
        return dynamic_cast<Param*>(report->GetParamManager()->FindByKind(kind));
    }

    // The report of the id with the fixture's default choices: both projects, all resources,
    // the first two weeks of March 2026.
    CQPReport* Report(int32_t id) {
        auto* report = dynamic_cast<CQPReport*>(manager.CreateReport(id));
        IQPRParamManager* params = report->GetParamManager();
        if (auto* projects = dynamic_cast<IQPRParamProjects*>(params->FindByKind(kParamProjects))) {
            projects->RemoveAll();
            projects->Add(apollo->GetObjectID());
            projects->Add(beacon->GetObjectID());
        }
        if (auto* resources =
                dynamic_cast<IQPRParamResources*>(params->FindByKind(kParamResources))) {
            resources->RemoveAll();
            for (IQPResource* resource : {alice, bob, concrete}) {
                if (resource != nullptr)
                    resources->Add(resource->GetObjectID());
            }
        }
        if (auto* period =
                dynamic_cast<IQPRParamDatePeriod*>(params->FindByKind(kParamDatePeriod))) {
            period->SetStart(kStart);
            period->SetFinish(kStart + 13);
        }
        return report;
    }

    // Builds the report's tree (as Generate would, without writing a file) and dumps it.
    std::string Dump(CQPReport* report) {
        CQLReportStoreManager* store = manager.GetStore();
        store->Clear();
        store->GetRoot()->SetTitle(report->GetName());
        report->WriteHeader(store);
        report->Build(store);
        return DumpTree(*store);
    }

    static constexpr double kStart = 46083.0;  // Monday 2 March 2026

    hmp::test::PinnedLocale locale{"en_US.UTF-8"};
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    CQLFormatManager formats;
    CQLStringResDecoder decoder;
    CQLROutputHTML html;
    CQLROutputExcel excel;
    CQLROutputRTF rtf;
    CQPReportManager manager;

    IQPProject* apollo = nullptr;
    IQPProject* beacon = nullptr;
    IQPTask* design = nullptr;
    IQPTask* sketch = nullptr;
    IQPTask* review = nullptr;
    IQPTask* build = nullptr;
    IQPTask* frame = nullptr;
    IQPTask* wire = nullptr;
    IQPTask* launch = nullptr;
    IQPTask* admin = nullptr;
    IQPTask* survey = nullptr;
    IQPResource* alice = nullptr;
    IQPResource* bob = nullptr;
    IQPResource* concrete = nullptr;

private:
    IQPTask* Add(IQPTask* parent, const std::u16string& name, double days, double complete) {
        IQPTask* task = parent->AddChildTask(-1);
        task->SetName(name);
        if (days > 0.0)
            task->SetDurationInUnit(days, 2);  // working days; SetDuration takes model days
        if (complete > 0.0)
            task->SetComplete(complete);
        return task;
    }

    void BuildProjects() {
        IQPProjectManager* projects = GetProjectManager(&Objects());
        apollo = projects->AddProject();
        apollo->SetStartDate(kStart);
        apollo->SetName(u"Apollo");
        apollo->SetAuthor(u"Ada Quill");
        IQPTask* root = apollo->GetRootTask();
        design = Add(root, u"Design", 0.0, 0.0);
        sketch = Add(design, u"Sketch", 3.0, 1.0);
        sketch->SetHasDeadline(true);
        sketch->SetDeadline(kStart + 4);
        sketch->SetBaseCost(100.0);
        review = Add(design, u"Review", 2.0, 0.5);
        build = Add(root, u"Build", 0.0, 0.0);
        frame = Add(build, u"Frame", 5.0, 0.9999995);
        wire = Add(build, u"Wire", 4.0, 0.0);
        launch = Add(root, u"Launch", 0.0, 0.0);
        launch->SetMilestone(true);
        admin = Add(root, u"Admin", 10.0, 0.25);

        beacon = projects->AddProject();
        beacon->SetStartDate(kStart);
        beacon->SetName(u"Beacon");
        survey = Add(beacon->GetRootTask(), u"Survey", 2.0, 0.0);
    }

    void BuildResources() {
        IQPResourceManager* resources = GetResourceManager(&Objects());
        IQPAssignmentManager* assignments = GetAssignmentManager(&Objects());
        if (resources == nullptr || assignments == nullptr)
            return;
        alice = resources->CreateResource(kQPResourceWork, true);
        bob = resources->CreateResource(kQPResourceWork, true);
        concrete = resources->CreateResource(kQPResourceMaterial, false);
        if (alice == nullptr || bob == nullptr || concrete == nullptr)
            return;
        alice->SetName(u"Alice");
        alice->SetStandardRate(10.0);
        bob->SetName(u"Bob");
        bob->SetStandardRate(20.0);
        concrete->SetName(u"Concrete");
        concrete->SetStandardRate(5.0);
        assignments->AddAssignment(alice, sketch, 100.0);
        assignments->AddAssignment(alice, review, 100.0);
        assignments->AddAssignment(bob, frame, 100.0);
        assignments->AddAssignment(concrete, frame, 4.0);
        assignments->AddAssignment(bob, survey, 50.0);
    }
};

}  // namespace hmp::reports::test
