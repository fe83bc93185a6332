// Links, their admission codes and date limits, the dependency graph that follows the links and
// the outline through undo and redo, the links an outline move deletes, and stored links.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"
#include "framework/kernel/kernel_event_manager.h"
#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/outline/event_manager.h"
#include "model/outline/project_manager.h"
#include "model/outline/tree_item_manager.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "model/tasks/task_manager.h"

namespace {

// Counts the model events the listener side gets, by id.
class EventCounter : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnEvent(const Event& event) override {
        ++counts[event.GetEventID()];
        if (const auto* list = dynamic_cast<const CQPEventTreeItemLinkList*>(&event)) {
            lists[event.GetEventID()] = list->GetLinkIDs();
        }
        return 0;
    }
    std::map<int32_t, int> counts;
    std::map<int32_t, std::vector<int32_t>> lists;
};

// A project kernel with its managers registered in the document's order.
class LinkKernel {
public:
    LinkKernel() : kernel(NewKernel(&undo)) {
        kernel->SetContext(std::make_unique<CZRKernelContext<ql_ClassID>>(kernel.get()));
        kernel->SetObjectManager(std::make_unique<CZRObjectManager_RTTITyped<ql_ClassID>>());
        Objects().SetFormatVersion(11);
        kernel->BeginTransaction();
        Objects().RegisterClass(kQPClassEventManager, &CQPEventManager::Create);
        Objects().RegisterClass(kQPClassLinkManager, &CQPLinkManager::Create);
        Objects().RegisterClass(kQPClassDependencyManager, &CQPDependencyManager::Create);
        Objects().RegisterClass(kQPClassTaskManager, &CQPTaskManager::Create);
        Objects().RegisterClass(kQPClassProjectManager, &CQPProjectManager::Create);
        Objects().RegisterClass(kQPClassCalendarManagerMS, &CQPCalendarManagerMS::Create);
        Objects().RegisterClass(2, &CZRKernelProperty<ql_ClassID, 2>::Create);
        auto* properties =
            dynamic_cast<CZRKernelProperty<ql_ClassID, 2>*>(Objects().GetManagerByClassID(2));
        properties->SetDouble(0x116, 45000.0);
        properties->SetInt(kQPPropHoursPerDay, kQPDefaultHoursPerDay);
        properties->SetInt(kQPPropHoursPerWeek, kQPDefaultHoursPerWeek);
        properties->SetInt(kQPPropDaysPerMonth, kQPDefaultDaysPerMonth);
        properties->SetString(0x110, u"T");
        properties->SetString(0x112, u"P");
        kernel->EndTransaction();
        undo.ClearAll();
        kernel->GetChainedEventManager()->AddListener(&events);
    }

    CZRObjectManagerT<ql_ClassID>& Objects() { return *kernel->GetObjectManager(); }
    CQPLinkManager* Links() { return GetLinkManagerObject(&Objects()); }
    CQPDependencyManager* Graph() { return GetDependencyManagerObject(&Objects()); }
    CQPTaskManager* Tasks() { return GetTaskManagerObject(&Objects()); }
    CQPProject* AddProject() {
        auto* projects =
            dynamic_cast<CQPProjectManager*>(Objects().GetManagerByClassID(kQPClassProjectManager));
        return dynamic_cast<CQPProject*>(projects->AddProject());
    }
    CQPTask* Add(CQPTask* parent) { return dynamic_cast<CQPTask*>(parent->AddChildTask(-1)); }
    CQPTask* Root(CQPProject* project) { return project->GetTask(); }
    int32_t Link(CQPTask* from, CQPTask* to, int32_t type = kQPLinkFinishToStart,
                 double lag = 0.0) {
        return Links()->AddLink(from, to, type, lag, 2, false);
    }
    // The edges of the graph as "from->to" by task name, ordered.
    std::vector<std::string> Edges() {
        std::vector<std::string> edges;
        for (const auto& [id, edge] : Graph()->GetGraph().GetEdges()) {
            edges.push_back(Name(edge.from) + "->" + Name(edge.to));
        }
        std::sort(edges.begin(), edges.end());
        return edges;
    }
    // Only the edges that carry a link.
    std::vector<std::string> LinkEdges() {
        std::vector<std::string> edges;
        for (const auto& [id, edge] : Graph()->GetGraph().GetEdges()) {
            if (edge.link != nullptr) {
                edges.push_back(Name(edge.from) + "->" + Name(edge.to));
            }
        }
        std::sort(edges.begin(), edges.end());
        return edges;
    }
    static std::string Name(CQPTask* task) {
        std::string name;
        for (char16_t c : task->GetName()) {
            name.push_back(static_cast<char>(c));
        }
        return name;
    }
    void Rename(CQPTask* task, const char* name) {
        std::u16string text;
        for (const char* c = name; *c; ++c) {
            text.push_back(static_cast<char16_t>(*c));
        }
        task->SetName(text);
    }
    // Scheduled dates as the recalculation would write them.
    void Schedule(CQPTask* task, double start, double finish) {
        kernel->BeginTransaction();
        task->GetCurrentState()->designStart = start;
        task->GetCurrentState()->designFinish = finish;
        kernel->EndTransaction();
    }

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel;
    EventCounter events;
};

class LinksTest : public ::testing::Test, public LinkKernel {
protected:
    // Project P: A, B, C, Ph (X, Y), D.
    void SetUp() override {
        project = AddProject();
        for (const char* name : {"A", "B", "C", "Ph", "D"}) {
            CQPTask* task = Add(Root(project));
            Rename(task, name);
            tasks[name] = task;
        }
        for (const char* name : {"X", "Y"}) {
            CQPTask* task = Add(tasks["Ph"]);
            Rename(task, name);
            tasks[name] = task;
        }
        Rename(Root(project), "P");
        undo.ClearAll();
        events.counts.clear();
    }
    CQPTask* T(const char* name) { return tasks[name]; }

    // The saved kernel with one end of the second link rewritten: offset 8 is its from id, 12 its
    // to id (a link record is class id, id, from id, to id).
    std::vector<uint8_t> SavedWithSecondLinkEnd(size_t offset, int32_t id) {
        CZRMemoryFile file(size_t{0}, 4096);
        CZRArch out(&file, false);
        EXPECT_TRUE(Objects().Serialize(out));
        std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
        CQPLink* link = Links()->GetLinkAt(1);
        const int32_t record[] = {kQPClassLink, link->GetObjectID(), link->GetFrom()->GetObjectID(),
                                  link->GetTo()->GetObjectID()};
        const auto* pattern = reinterpret_cast<const uint8_t*>(record);
        const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + sizeof record);
        if (at == bytes.end()) {
            ADD_FAILURE() << "the second link's record is not in the saved bytes";
            return {};
        }
        std::memcpy(&*(at + static_cast<std::ptrdiff_t>(offset)), &id, sizeof id);
        return bytes;
    }

    CQPProject* project = nullptr;
    std::map<std::string, CQPTask*> tasks;
};

TEST_F(LinksTest, AdmissionCodes) {
    CQPProject* other = AddProject();
    CQPTask* elsewhere = Add(Root(other));
    struct Case {
        const char* what;
        CQPTask* from;
        CQPTask* to;
        int32_t type;
        int32_t code;
    };
    const Case cases[] = {
        {"first link", T("A"), T("B"), kQPLinkFinishToStart, 0},
        {"same link again", T("A"), T("B"), kQPLinkFinishToStart, 3},
        {"duplicate of another type", T("A"), T("B"), kQPLinkStartToStart, 3},
        {"back link closes a cycle, not a duplicate", T("B"), T("A"), kQPLinkFinishToStart, 1},
        {"self link", T("C"), T("C"), kQPLinkFinishToStart, 1},
        {"phase to its child", T("Ph"), T("X"), kQPLinkFinishToStart, 1},
        {"child to its phase", T("Y"), T("Ph"), kQPLinkFinishToFinish, 1},
        {"into a phase", T("B"), T("Ph"), kQPLinkFinishToStart, 0},
        {"cycle through the phase", T("X"), T("A"), kQPLinkFinishToStart, 1},
        {"cycle through the phase, other leaf", T("Y"), T("B"), kQPLinkStartToStart, 1},
        {"leaf of the phase onward", T("Y"), T("D"), kQPLinkFinishToStart, 0},
        {"cycle back to the phase's predecessor", T("D"), T("A"), kQPLinkFinishToStart, 1},
        {"from the phase onward", T("Ph"), T("C"), kQPLinkFinishToStart, 0},
        {"into a leaf whose phase leads back", T("C"), T("X"), kQPLinkFinishToStart, 1},
        {"a task of another project", T("A"), elsewhere, kQPLinkFinishToStart, 2},
        {"missing successor", T("A"), nullptr, kQPLinkFinishToStart, 4},
        {"missing predecessor", nullptr, T("A"), kQPLinkFinishToStart, 4},
    };
    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Link(c.from, c.to, c.type), c.code) << c.what;
        expected += c.code == 0 ? 1 : 0;
        EXPECT_EQ(Links()->GetLinkCount(), expected) << c.what;
    }
    EXPECT_EQ(events.counts[CQPEventLinkAdd::kId], expected);
}

TEST_F(LinksTest, SettersKeepTheAdmissionRules) {
    ASSERT_EQ(Link(T("A"), T("B")), 0);
    ASSERT_EQ(Link(T("B"), T("C")), 0);
    auto* link = dynamic_cast<CQPLink*>(Links()->FindLink(T("A"), T("B"), 0));
    ASSERT_NE(link, nullptr);

    // The link is not its own duplicate: a new type is taken and answered 0.
    EXPECT_EQ(link->SetType(kQPLinkStartToStart), 0);
    EXPECT_EQ(link->GetType(), kQPLinkStartToStart);
    EXPECT_EQ(events.counts[CQPEventLinkUpdateType::kId], 1);
    EXPECT_EQ(link->SetType(kQPLinkStartToStart), 0);
    EXPECT_EQ(events.counts[CQPEventLinkUpdateType::kId], 1);

    // Moving an end onto a cycle, or onto the other link's pair, changes nothing.
    EXPECT_EQ(link->SetFromTask(T("C")), 1);
    EXPECT_EQ(link->SetToTask(T("C")), 0);
    EXPECT_EQ(link->GetToTask(), T("C"));
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->C", "B->C"}));
    auto* second = dynamic_cast<CQPLink*>(Links()->FindLink(T("B"), T("C"), 0));
    EXPECT_EQ(second->SetFromTask(T("A")), 3);
    EXPECT_EQ(second->GetFromTask(), T("B"));
    EXPECT_EQ(second->SetFromTask(nullptr), 4);

    // The lag: in a unit, then the same lag in another unit still posts.
    link->SetLagInUnit(2.0, 1);
    EXPECT_DOUBLE_EQ(link->GetLag(), 2.0 / 24.0);
    EXPECT_DOUBLE_EQ(link->GetLagInUnit(), 2.0);
    link->SetLag(2.0 / 24.0, 2);
    EXPECT_EQ(link->GetLagUnit(), 2);
    EXPECT_EQ(events.counts[CQPEventLinkUpdateLag::kId], 2);

    // AddLink with the lag in days of 8 hours.
    ASSERT_EQ(Links()->AddLink(T("D"), T("X"), 2, 2.0, 2, true), 0);
    IQPLink* lagged = Links()->FindLink(T("D"), T("X"), 2);
    EXPECT_DOUBLE_EQ(lagged->GetLag(), 2.0 * 8.0 / 24.0);
    EXPECT_DOUBLE_EQ(lagged->GetLagInUnit(), 2.0);

    // DeleteLink needs the type as well.
    Links()->DeleteLink(T("D"), T("X"), 0);
    EXPECT_NE(Links()->FindLink(T("D"), T("X"), 2), nullptr);
    Links()->DeleteLink(T("D"), T("X"), 2);
    EXPECT_EQ(Links()->FindLink(T("D"), T("X"), 2), nullptr);
    EXPECT_EQ(events.counts[CQPEventLinkDel::kId], 1);
}

// On the standard week (Monday to Friday, 8:00-12:00 and 13:00-17:00). 45001 is a Thursday.
constexpr double kThursday = 45001.0;
constexpr double kFriday = 45002.0;
constexpr double kMonday = 45005.0;
constexpr double kTuesday = 45006.0;
constexpr double H = 1.0 / 24.0;

TEST_F(LinksTest, LimitOfEachLinkType) {
    struct Case {
        int32_t type;
        double lag;
        double start;   // predecessor's scheduled start
        double finish;  // and finish
        double limit;
        bool boundsFinish;
    };
    const Case cases[] = {
        {kQPLinkFinishToStart, 0.0, kThursday + 8 * H, kThursday + 17 * H, kThursday + 17 * H,
         false},
        {kQPLinkStartToStart, 8 * H, kFriday + 8 * H, kFriday + 17 * H, kFriday + 17 * H, false},
        {kQPLinkFinishToFinish, 2 * H, kThursday + 8 * H, kFriday + 16 * H, kMonday + 9 * H, true},
        {kQPLinkStartToFinish, -2 * H, kMonday + 9 * H, kMonday + 17 * H, kFriday + 16 * H, true},
        {kQPLinkFinishToStart, -4 * H, kMonday + 8 * H, kTuesday + 12 * H, kTuesday + 8 * H, false},
        {kQPLinkStartToStart, -8 * H, kMonday + 8 * H, kMonday + 17 * H, kFriday + 8 * H, false},
    };
    for (const Case& c : cases) {
        Schedule(T("A"), c.start, c.finish);
        double limit = 0.0;
        bool boundsFinish = !c.boundsFinish;
        ASSERT_TRUE(Links()->GetLinkDateLimit(T("A"), c.type, c.lag, limit, boundsFinish));
        EXPECT_NEAR(limit, c.limit, 1e-6) << "type " << c.type << " lag " << c.lag / H << "h";
        EXPECT_EQ(boundsFinish, c.boundsFinish) << "type " << c.type;
    }
    double limit = 0.0;
    bool boundsFinish = false;
    EXPECT_FALSE(Links()->GetLinkDateLimit(T("A"), 4, 0.0, limit, boundsFinish));
}

TEST_F(LinksTest, LimitsOfATaskTakeTheLatestAndReachIntoPhases) {
    Schedule(T("A"), kThursday + 8 * H, kThursday + 17 * H);
    Schedule(T("B"), kFriday + 8 * H, kFriday + 12 * H);
    ASSERT_EQ(Link(T("A"), T("C"), kQPLinkFinishToStart), 0);
    ASSERT_EQ(Link(T("B"), T("C"), kQPLinkStartToStart, 8 * H), 0);
    hmp::model::LinkDateLimits limits;
    ASSERT_TRUE(Links()->GetLinkDateLimits(T("C"), limits));
    EXPECT_TRUE(limits.hasEarliestStart);
    EXPECT_NEAR(limits.earliestStart, kFriday + 17 * H, 1e-6);
    EXPECT_FALSE(limits.hasEarliestFinish);

    // A link into the phase bounds the tasks inside it; a task without links has no limits.
    ASSERT_EQ(Link(T("A"), T("Ph"), kQPLinkFinishToFinish), 0);
    ASSERT_TRUE(Links()->GetLinkDateLimits(T("Y"), limits));
    EXPECT_FALSE(limits.hasEarliestStart);
    EXPECT_NEAR(limits.earliestFinish, kThursday + 17 * H, 1e-6);
    std::vector<SQPTaskLinkRecord> records;
    EXPECT_EQ(Graph()->CollectTaskLinks(T("X"), records), 1);
    EXPECT_FALSE(Links()->GetLinkDateLimits(T("D"), limits));
}

// Links into phases reach the tasks inside them however deep the outline: a chain of forty
// phases, with links into the third and the thirty-first.
TEST(LinksInDeepOutlines, ReachTheTasksBelowEveryLinkedPhase) {
    LinkKernel model;
    model.kernel->BeginTransaction();
    CQPProject* project = model.AddProject();
    CQPTask* a = model.Add(model.Root(project));
    CQPTask* b = model.Add(model.Root(project));
    std::vector<CQPTask*> chain{model.Add(model.Root(project))};
    while (chain.size() < 40) {
        chain.push_back(model.Add(chain.back()));
    }
    model.kernel->EndTransaction();
    ASSERT_EQ(model.Link(a, chain[2]), 0);
    ASSERT_EQ(model.Link(b, chain[30]), 0);
    const struct {
        size_t depth;
        std::vector<CQPTask*> from;
    } cases[] = {{39, {a, b}}, {31, {a, b}}, {30, {a, b}}, {10, {a}}, {2, {a}}, {1, {}}};
    for (const auto& c : cases) {
        std::vector<SQPTaskLinkRecord> records;
        model.Graph()->CollectTaskLinks(chain[c.depth], records);
        std::vector<CQPTask*> from;
        for (const SQPTaskLinkRecord& record : records) {
            from.push_back(record.from);
        }
        EXPECT_EQ(from, c.from) << "depth " << c.depth;
    }
}

// More linked phases above a task than the walk holds in place: each of twelve nested phases has
// a link into it, made in an order other than the outline's, and the task below them has one of
// its own. The task gets every link in the order they were made, and the latest limit of them.
TEST(LinksInDeepOutlines, ReachTheTaskBelowManyLinkedPhasesInListOrder) {
    LinkKernel model;
    model.kernel->BeginTransaction();
    CQPProject* project = model.AddProject();
    std::vector<CQPTask*> chain{model.Add(model.Root(project))};
    while (chain.size() < 13) {
        chain.push_back(model.Add(chain.back()));
    }
    CQPTask* task = chain.back();
    std::vector<CQPTask*> from;
    while (from.size() < 13) {
        from.push_back(model.Add(model.Root(project)));
    }
    model.kernel->EndTransaction();
    // Predecessor i finishes i half hours after 9:00 on Thursday; the last is the third made.
    for (size_t i = 0; i < from.size(); ++i) {
        model.Schedule(from[i], kThursday + 8 * H,
                       kThursday + (9.0 + 0.5 * static_cast<double>(i)) * H);
    }
    const size_t made[] = {5, 0, 12, 11, 3, 8, 1, 10, 6, 2, 9, 4, 7};
    std::vector<CQPTask*> expected;
    for (size_t i : made) {
        ASSERT_EQ(model.Link(from[i], chain[i]), 0) << "link " << i;
        expected.push_back(from[i]);
    }
    std::vector<SQPTaskLinkRecord> records;
    ASSERT_EQ(model.Graph()->CollectTaskLinks(task, records), 13);
    std::vector<CQPTask*> got;
    for (const SQPTaskLinkRecord& record : records) {
        got.push_back(record.from);
    }
    EXPECT_EQ(got, expected);
    hmp::model::LinkDateLimits limits;
    ASSERT_TRUE(model.Links()->GetLinkDateLimits(task, limits));
    EXPECT_TRUE(limits.hasEarliestStart);
    EXPECT_NEAR(limits.earliestStart, kThursday + 15 * H, 1e-6);
    EXPECT_FALSE(limits.hasEarliestFinish);
    // A phase halfway down gets only the links into itself and the phases above it.
    ASSERT_EQ(model.Graph()->CollectTaskLinks(chain[4], records), 5);
}

// The links that bear on a task come in list order whichever of it and its phases they go into,
// also after a deleted link comes back by undo into its old place in the list.
TEST(LinksInDeepOutlines, ComeInListOrderFromOneOrMoreLinkedTasks) {
    LinkKernel model;
    model.kernel->BeginTransaction();
    CQPProject* project = model.AddProject();
    CQPTask* outer = model.Add(model.Root(project));
    CQPTask* inner = model.Add(outer);
    CQPTask* task = model.Add(inner);
    std::vector<CQPTask*> from;
    while (from.size() < 4) {
        from.push_back(model.Add(model.Root(project)));
    }
    model.kernel->EndTransaction();
    const auto linkedFrom = [&model, task]() {
        std::vector<SQPTaskLinkRecord> records;
        model.Graph()->CollectTaskLinks(task, records);
        std::vector<CQPTask*> got;
        for (const SQPTaskLinkRecord& record : records) {
            got.push_back(record.from);
        }
        return got;
    };
    // Links made one after another, each into its target; the expected list after each.
    const struct {
        size_t from;
        CQPTask* to;
        std::vector<size_t> expected;
    } steps[] = {{2, inner, {2}},
                 {0, inner, {2, 0}},
                 {3, inner, {2, 0, 3}},
                 {1, task, {2, 0, 3, 1}},
                 {2, outer, {2, 0, 3, 1, 2}}};
    const auto tasks = [&from](const std::vector<size_t>& indexes) {
        std::vector<CQPTask*> out;
        for (size_t i : indexes) {
            out.push_back(from[i]);
        }
        return out;
    };
    for (const auto& step : steps) {
        ASSERT_EQ(model.Link(from[step.from], step.to), 0) << step.from;
        EXPECT_EQ(linkedFrom(), tasks(step.expected)) << "after the link from " << step.from;
    }
    // The first link into the inner phase leaves and comes back to the front of the list.
    model.Links()->DeleteLink(from[2], inner, kQPLinkFinishToStart);
    EXPECT_EQ(linkedFrom(), tasks({0, 3, 1, 2}));
    ASSERT_TRUE(model.undo.Undo());
    EXPECT_EQ(linkedFrom(), tasks({2, 0, 3, 1, 2}));
}

// Whether the document holds any link at all decides whether the limits are looked for: the
// only link's deletion, its undo and its redo each give the answer of the links then present.
TEST_F(LinksTest, LimitsFollowTheOnlyLinkThroughDeletionUndoAndRedo) {
    Schedule(T("A"), kThursday + 8 * H, kThursday + 17 * H);
    ASSERT_EQ(Link(T("A"), T("Ph"), kQPLinkFinishToStart), 0);
    const auto limitOfY = [this]() {
        hmp::model::LinkDateLimits limits;
        const bool any = Links()->GetLinkDateLimits(T("Y"), limits);
        EXPECT_EQ(any, limits.hasEarliestStart || limits.hasEarliestFinish);
        EXPECT_FALSE(limits.hasEarliestFinish);
        return limits.hasEarliestStart ? limits.earliestStart : -1.0;
    };
    const double linked = kThursday + 17 * H;
    EXPECT_NEAR(limitOfY(), linked, 1e-6);
    Links()->DeleteLink(T("A"), T("Ph"), kQPLinkFinishToStart);
    ASSERT_EQ(Links()->GetLinkCount(), 0);
    EXPECT_EQ(limitOfY(), -1.0);
    ASSERT_TRUE(undo.Undo());
    EXPECT_NEAR(limitOfY(), linked, 1e-6);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(limitOfY(), -1.0);
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(limitOfY(), -1.0);
    ASSERT_TRUE(undo.Redo());
    EXPECT_NEAR(limitOfY(), linked, 1e-6);
}

TEST_F(LinksTest, GraphExpandsLinksIntoPhasesAndFollowsTheOutline) {
    ASSERT_EQ(Link(T("A"), T("Ph")), 0);
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y"}));
    // A link from inside the phase into it stays on the phase.
    ASSERT_EQ(Link(T("X"), T("Ph"), kQPLinkFinishToFinish), 1);
    hmp::model::TaskLinkList predecessors;
    ASSERT_TRUE(Graph()->GetPredecessors(T("Y"), predecessors));
    EXPECT_EQ(predecessors.size(), 1u);
    EXPECT_EQ(predecessors[0].first, T("A"));
    hmp::model::TaskLinkList successors;
    ASSERT_TRUE(Graph()->GetSuccessors(T("X"), successors));
    ASSERT_EQ(successors.size(), 1u);
    EXPECT_EQ(successors[0].first, T("Ph"));  // the outline edge
    EXPECT_EQ(successors[0].second, nullptr);

    // A link A -> X beside A -> Ph gives one edge.
    ASSERT_EQ(Link(T("A"), T("X")), 0);
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y"}));

    // A new child of the phase gets the edge at the end of the batch; outdenting it drops it.
    CQPTask* z = Add(T("Ph"));
    Rename(z, "Z");
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y", "A->Z"}));
    z->GetTreeItem()->ShiftLeft();
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y"}));

    // A leaf becomes a phase: the links into it move to its new child.
    ASSERT_EQ(Link(T("C"), T("D")), 0);
    CQPTask* w = Add(T("D"));
    Rename(w, "W");
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y", "C->W"}));

    // Deleting the task removes every edge on both sides, and its links.
    kernel->BeginTransaction();
    GetTaskManagerObject(&Objects())->DeleteTask(T("A"));
    kernel->EndTransaction();
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"C->W"}));
    EXPECT_EQ(Links()->GetLinkCount(), 1);
    EXPECT_EQ(events.counts[CQPEventLinkDel::kId], 2);

    std::vector<CQPTask*> starts;
    ASSERT_TRUE(Graph()->GetStartTasks(starts));
    EXPECT_EQ(std::count(starts.begin(), starts.end(), T("C")), 1);
    EXPECT_EQ(std::count(starts.begin(), starts.end(), T("W")), 0);
    // Every task below a root has its outline edge to its parent: none is an end task.
    std::vector<CQPTask*> ends;
    EXPECT_FALSE(Graph()->GetEndTasks(ends));
}

TEST_F(LinksTest, GraphFollowsUndoAndRedo) {
    const std::vector<std::string> outline = Edges();
    ASSERT_EQ(Link(T("A"), T("Ph")), 0);
    ASSERT_EQ(Link(T("B"), T("C")), 0);
    const std::vector<std::string> linked = Edges();
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y", "B->C"}));

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y"}));
    EXPECT_EQ(Link(T("C"), T("B")), 0);  // the undone link no longer blocks its reverse
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Edges(), outline);
    EXPECT_EQ(Links()->GetLinkCount(), 0);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y"}));
    EXPECT_EQ(Link(T("X"), T("A")), 1);
}

// Counts the batches the kernel's own event manager delivers.
class BatchCounter : public CZREventListenerT<CZREventEnum> {
public:
    int32_t OnBatchBegin(const Batch& /*batch*/) override {
        ++batches;
        return 0;
    }
    int batches = 0;
};

// The check reads what the open transaction has done so far (new tasks, new links, a new child
// of a linked phase) without delivering it: the listeners hear of it all once, at the end.
TEST_F(LinksTest, CycleClosedInsideTheTransactionThatBuiltTheRestIsRefused) {
    BatchCounter delivered;
    kernel->GetKernelEventManager()->AddListener(&delivered);
    kernel->BeginTransaction();
    CQPTask* first = Add(Root(project));
    CQPTask* second = Add(Root(project));
    CQPTask* third = Add(Root(project));
    Rename(first, "F1");
    Rename(second, "F2");
    Rename(third, "F3");
    ASSERT_EQ(Link(first, second), 0);
    ASSERT_EQ(Link(second, third), 0);
    EXPECT_EQ(Link(third, first), 1);
    EXPECT_EQ(Link(third, second, kQPLinkStartToStart), 1);
    EXPECT_EQ(Link(first, third), 0);  // a second path is no cycle

    // Into the phase, then from a child added to it in the same transaction back to the source.
    ASSERT_EQ(Link(T("A"), T("Ph")), 0);
    CQPTask* z = Add(T("Ph"));
    Rename(z, "Z");
    EXPECT_EQ(Link(z, T("A")), 1);
    EXPECT_EQ(Link(third, T("A")), 0);
    EXPECT_EQ(Link(T("X"), first), 1);  // X -> F1 -> F3 -> A -> X
    EXPECT_EQ(Link(z, second), 1);
    EXPECT_EQ(delivered.batches, 0);
    EXPECT_TRUE(events.counts.empty());
    kernel->EndTransaction();

    EXPECT_GT(delivered.batches, 0);
    EXPECT_EQ(events.counts[CQPEventLinkAdd::kId], 5);
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->X", "A->Y", "A->Z", "F1->F2", "F1->F3",
                                                     "F2->F3", "F3->A"}));
    // The graph patched along the way is the one the model gives.
    const std::vector<std::string> patched = Edges();
    Graph()->BuildGraph(true);
    EXPECT_EQ(Edges(), patched);

    // A cancelled transaction leaves nothing behind that a later check would read.
    kernel->BeginTransaction();
    ASSERT_EQ(Link(T("B"), T("C")), 0);
    kernel->CancelTransaction();
    kernel->BeginTransaction();
    CQPTask* late = Add(Root(project));
    EXPECT_EQ(Link(T("C"), T("B")), 0);
    EXPECT_EQ(Link(late, T("C")), 0);
    EXPECT_EQ(Link(T("B"), late), 1);
    EXPECT_EQ(Link(T("C"), late), 1);
    kernel->EndTransaction();
    EXPECT_EQ(Links()->FindLink(T("B"), T("C"), 0), nullptr);
    EXPECT_NE(Links()->FindLink(T("C"), T("B"), 0), nullptr);
    EXPECT_NE(Links()->FindLink(late, T("C"), 0), nullptr);
}

// Each kind of edit the graph follows, made earlier in the same transaction, is seen by a later
// check: a path it removed no longer refuses a link, one it made does.
TEST_F(LinksTest, CheckSeesEveryGraphEditOfItsTransaction) {
    struct Case {
        const char* name;
        std::function<void()> edit;  // after the links A -> B, B -> C and A -> Ph
        const char* from;
        const char* to;
        int32_t code;  // of the link from -> to after the edit
    };
    const auto bToC = [this] {
        return dynamic_cast<CQPLink*>(Links()->FindLink(T("B"), T("C"), 0));
    };
    const Case cases[] = {
        {"link deleted", [this] { Links()->DeleteLink(T("B"), T("C"), kQPLinkFinishToStart); }, "C",
         "A", 0},
        {"link from another task",
         [this, &bToC] { ASSERT_EQ(Links()->SetLinkFromTask(bToC(), T("D")), 0); }, "C", "A", 0},
        {"link to another task",
         [this, &bToC] { ASSERT_EQ(Links()->SetLinkToTask(bToC(), T("D")), 0); }, "C", "A", 0},
        {"task deleted", [this] { Tasks()->DeleteTask(T("B")); }, "C", "A", 0},
        {"task moved into a linked phase",
         [this] { T("D")->GetTreeItem()->ChangeParent(T("Ph")->GetTreeItem(), -1); }, "D", "A", 1},
        {"nothing changed", [] {}, "C", "A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Link(T("A"), T("B")), 0);
        ASSERT_EQ(Link(T("B"), T("C")), 0);
        ASSERT_EQ(Link(T("A"), T("Ph")), 0);
        const int32_t steps = undo.GetUndoCount();
        kernel->BeginTransaction();
        c.edit();
        EXPECT_EQ(Link(T(c.from), T(c.to)), c.code);
        kernel->EndTransaction();
        // The graph patched along the way is the one the model gives.
        const std::vector<std::string> patched = Edges();
        Graph()->BuildGraph(true);
        EXPECT_EQ(Edges(), patched);
        while (undo.GetUndoCount() > steps - 3) {
            ASSERT_TRUE(undo.Undo());
        }
        ASSERT_EQ(Links()->GetLinkCount(), 0);
    }
}

// Indent, outdent and re-parent delete the links that join the moved tasks to the rest, in the
// same undo step; undo brings them back.
TEST_F(LinksTest, OutlineMovesDeleteCrossingLinks) {
    ASSERT_EQ(Link(T("A"), T("B")), 0);
    ASSERT_EQ(Link(T("B"), T("C")), 0);
    ASSERT_EQ(Link(T("D"), T("X")), 0);
    const int32_t undoSteps = undo.GetUndoCount();

    // Indent B under A.
    T("B")->GetTreeItem()->ShiftRight();
    EXPECT_EQ(Links()->GetLinkCount(), 1);
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"D->X"}));
    EXPECT_EQ(undo.GetUndoCount(), undoSteps + 1);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Links()->GetLinkCount(), 3);
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->B", "B->C", "D->X"}));

    // Outdent X: Y follows under it, and D -> X now crosses the moved group.
    T("X")->GetTreeItem()->ShiftLeft();
    EXPECT_EQ(T("Y")->GetTreeItem()->GetParentItem(), T("X")->GetTreeItem());
    EXPECT_EQ(Links()->GetLinkCount(), 2);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Links()->GetLinkCount(), 3);

    // Move C under the phase.
    kernel->BeginTransaction();
    T("C")->GetTreeItem()->ChangeParent(T("Ph")->GetTreeItem(), -1);
    kernel->EndTransaction();
    EXPECT_EQ(Links()->FindLink(T("B"), T("C"), 0), nullptr);
    EXPECT_NE(Links()->FindLink(T("A"), T("B"), 0), nullptr);
    ASSERT_TRUE(undo.Undo());
    EXPECT_NE(Links()->FindLink(T("B"), T("C"), 0), nullptr);
    EXPECT_EQ(LinkEdges(), (std::vector<std::string>{"A->B", "B->C", "D->X"}));
}

// Moves and links made in one transaction reach the link manager in one batch: a link that was
// there before a move and crosses it goes, a link made after the moves stays wherever it runs.
TEST_F(LinksTest, AMoveDeletesOnlyTheCrossingLinksMadeBeforeIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> before;  // linked before the moves
        std::vector<std::pair<const char*, const char*>> after;   // in the moves' transaction
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"only links made after the moves", {}, {{"A", "C"}, {"B", "D"}}, {"A->C", "B->D"}},
        {"a crossing link made before", {{"B", "C"}}, {{"A", "C"}}, {"A->C"}},
        {"a link made before inside the moved group", {{"C", "D"}}, {{"A", "D"}}, {"A->D", "C->D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [from, to] : c.before) {
            ASSERT_EQ(Link(T(from), T(to)), 0);
        }
        const int32_t undoSteps = undo.GetUndoCount();
        kernel->BeginTransaction();
        // C and D under the phase Ph, as its last children.
        for (const char* name : {"C", "D"}) {
            T(name)->GetTreeItem()->ChangeParent(T("Ph")->GetTreeItem(), -1);
        }
        for (const auto& [from, to] : c.after) {
            ASSERT_EQ(Link(T(from), T(to)), 0);
        }
        kernel->EndTransaction();
        EXPECT_EQ(LinkEdges(), c.kept);
        ASSERT_EQ(undo.GetUndoCount(), undoSteps + 1);
        while (undo.GetUndoCount() > 0) {
            ASSERT_TRUE(undo.Undo());
        }
        EXPECT_EQ(Links()->GetLinkCount(), 0);
        undo.ClearAll();
    }
}

TEST_F(LinksTest, LongChainsAndLaddersAreChecked) {
    // A chain far deeper than a recursive walk could go.
    std::vector<CQPTask*> chain;
    kernel->BeginTransaction();
    for (int i = 0; i < 3000; ++i) {
        chain.push_back(Add(Root(project)));
    }
    for (int i = 1; i < 3000; ++i) {
        ASSERT_EQ(Link(chain[static_cast<size_t>(i - 1)], chain[static_cast<size_t>(i)]), 0);
    }
    kernel->EndTransaction();
    EXPECT_EQ(Link(chain.back(), chain.front()), 1);
    EXPECT_EQ(Link(chain.front(), chain.back()), 0);

    // A ladder of 40 rungs: 2^40 paths from its top, each task searched once.
    std::vector<CQPTask*> left;
    std::vector<CQPTask*> right;
    kernel->BeginTransaction();
    for (int i = 0; i < 40; ++i) {
        left.push_back(Add(Root(project)));
        right.push_back(Add(Root(project)));
        if (i > 0) {
            for (CQPTask* from : {left[i - 1], right[i - 1]}) {
                ASSERT_EQ(Link(from, left[i]), 0);
                ASSERT_EQ(Link(from, right[i]), 0);
            }
        }
    }
    kernel->EndTransaction();
    EXPECT_EQ(Link(right.back(), T("A")), 0);
    EXPECT_EQ(Link(T("A"), left.front()), 1);
    EXPECT_EQ(Link(T("B"), left.front()), 0);
}

TEST_F(LinksTest, TreeManagerReportsLinksOfMirroredTasks) {
    ASSERT_EQ(Link(T("A"), T("B")), 0);
    ASSERT_EQ(Link(T("B"), T("C")), 0);
    CQPProject* host = AddProject();
    kernel->BeginTransaction();
    CQPTreeItem* shown = host->GetTreeItem()->InsertProjectItem(0, project->GetTreeItem());
    kernel->EndTransaction();
    ASSERT_NE(shown, nullptr);
    const std::vector<int32_t> both{Links()->GetLinkAt(0)->GetObjectID(),
                                    Links()->GetLinkAt(1)->GetObjectID()};
    EXPECT_EQ(events.lists[CQPEventTreeItemLinksForAddTreeItems::kId], both);

    kernel->BeginTransaction();
    host->GetTreeItem()->DeleteChildAt(0);
    kernel->EndTransaction();
    EXPECT_EQ(events.lists[CQPEventTreeItemLinksForDelTreeItems::kId], both);
    // The links stay: their tasks still share their own project.
    EXPECT_EQ(Links()->GetLinkCount(), 2);
}

TEST_F(LinksTest, PlacingAProjectInAnOutline) {
    CQPProject* host = AddProject();
    CQPProject* shared = AddProject();
    CQPTask* hostTask = Add(Root(host));
    CQPTreeItem* hostRoot = host->GetTreeItem();
    const auto check = [this](CQPTreeItem* target, CQPTask* task) {
        return Links()->CheckTaskPlacement(target, task, 0);
    };
    // Nothing to place or nowhere to place it.
    EXPECT_EQ(check(nullptr, Root(project)), 5);
    EXPECT_EQ(check(hostRoot, nullptr), 5);
    // A project inside its own outline is refused; inside another it is admitted.
    EXPECT_EQ(check(project->GetTreeItem(), Root(project)), kQPLinkRefused);
    EXPECT_EQ(check(T("Ph")->GetTreeItem(), Root(project)), kQPLinkRefused);
    EXPECT_EQ(check(hostRoot, Root(project)), kQPLinkDone);
    EXPECT_EQ(check(hostTask->GetTreeItem(), Root(project)), kQPLinkDone);

    // Once H shows P, P cannot be placed in H a second time.
    ASSERT_NE(Tasks()->InsertTaskIntoProject(Root(project), 1, hostRoot), nullptr);
    EXPECT_EQ(check(hostRoot, Root(project)), kQPLinkRefused);
    EXPECT_EQ(Tasks()->InsertTaskIntoProject(Root(project), 0, hostRoot), nullptr);

    // S shown in H may not come into H again through P.
    CQPProject* other = AddProject();
    kernel->BeginTransaction();
    ASSERT_NE(hostRoot->InsertProjectItem(0, shared->GetTreeItem()), nullptr);
    ASSERT_NE(other->GetTreeItem()->InsertProjectItem(0, shared->GetTreeItem()), nullptr);
    kernel->EndTransaction();
    EXPECT_EQ(check(hostRoot, Root(other)), kQPLinkRefused);
    EXPECT_EQ(check(AddProject()->GetTreeItem(), Root(other)), kQPLinkDone);
}

// A task of the host and a task of a project shown in it: the host task has no item in the shown
// project, so the link counts as one task lying below the other and is refused either way.
TEST_F(LinksTest, LinksBetweenAHostAndAShownProjectAreRefused) {
    CQPProject* host = AddProject();
    CQPTask* own = Add(Root(host));
    ASSERT_NE(Tasks()->InsertTaskIntoProject(Root(project), 0, host->GetTreeItem()), nullptr);
    ASSERT_NE(T("A")->GetTreeItemInProject(host), nullptr);
    EXPECT_EQ(Link(own, T("A")), kQPLinkRefused);
    EXPECT_EQ(Link(T("A"), own), kQPLinkRefused);
    EXPECT_EQ(Links()->GetLinkCount(), 0);
}

// Saves one link as a paste does, at a kernel format version, and loads it into a new kernel.
std::vector<uint8_t> SaveLink(LinkKernel& source, CQPLink* link, int32_t version) {
    source.Objects().SetFormatVersion(version);
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    EXPECT_TRUE(source.Objects().SaveObjects(archive, {link->GetObjectID()}));
    source.Objects().SetFormatVersion(11);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

CQPLink* LoadLink(LinkKernel& target, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.data(), bytes.size(), true);
    std::map<int32_t, int32_t> translation;
    target.kernel->BeginTransaction();
    const bool loaded = target.Objects().LoadObjects(archive, {}, translation);
    target.kernel->EndTransaction();
    EXPECT_TRUE(loaded);
    return target.Links()->GetLinkAt(target.Links()->GetLinkCount() - 1);
}

TEST_F(LinksTest, StoredLinksByKernelVersion) {
    ASSERT_EQ(Links()->AddLink(T("A"), T("B"), kQPLinkStartToFinish, 1.5, 3, false), 0);
    CQPLink* link = Links()->GetLinkAt(0);

    // Version 3 and later store the lag unit.
    LinkKernel third;
    CQPLink* copy = LoadLink(third, SaveLink(*this, link, 3));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), kQPLinkStartToFinish);
    EXPECT_DOUBLE_EQ(copy->GetLag(), 1.5);
    EXPECT_EQ(copy->GetLagUnit(), 3);
    EXPECT_EQ(third.events.counts[CQPEventLinkAdd::kId], 1);

    // Version 2 knew no lag unit: the record lacks it and the unit reads as days.
    std::vector<uint8_t> bytes = SaveLink(*this, link, 2);
    // version, count, class id, id, from, to, lag (8 bytes), then the unit.
    constexpr size_t kUnitOffset = 4 * 6 + 8;
    int32_t unit = 0;
    std::memcpy(&unit, bytes.data() + kUnitOffset, sizeof unit);
    ASSERT_EQ(unit, 3);
    bytes.erase(bytes.begin() + kUnitOffset, bytes.begin() + kUnitOffset + 4);
    LinkKernel second;
    copy = LoadLink(second, bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), kQPLinkStartToFinish);
    EXPECT_DOUBLE_EQ(copy->GetLag(), 1.5);
    EXPECT_EQ(copy->GetLagUnit(), 2);
}

// A document may hold a link from a host task to a task of a project shown in the host, which
// AddLink refuses. The project check finds the host for it while the project is shown there;
// deleting the project's item leaves the two tasks no shared project, and the link goes in the
// same undo step. A link inside the shown project stays.
TEST_F(LinksTest, DeletingAnItemDeletesALinkWhoseTasksThenShareNoProject) {
    CQPProject* host = AddProject();
    CQPTask* own = Add(Root(host));
    ASSERT_NE(Tasks()->InsertTaskIntoProject(Root(project), 0, host->GetTreeItem()), nullptr);
    ASSERT_EQ(Link(T("A"), T("B")), 0);
    ASSERT_EQ(Link(T("A"), T("C")), 0);
    // Start the second link at the host task.
    std::vector<uint8_t> bytes = SavedWithSecondLinkEnd(8, own->GetObjectID());

    LinkKernel loaded;
    CZRArch in(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(loaded.Objects().Serialize(in));
    ASSERT_EQ(loaded.Links()->GetLinkCount(), 2);
    CQPLink* inside = loaded.Links()->GetLinkAt(0);
    CQPLink* across = loaded.Links()->GetLinkAt(1);
    CQPTask* c = across->GetTo();
    ASSERT_NE(across->GetFrom(), nullptr);
    CQPTreeItem* hostRoot = across->GetFrom()->GetTreeItem()->GetParentItem();
    CQPProject* loadedHost = hostRoot->GetProject();
    CQPProject* shown = inside->GetFrom()->GetTreeItem()->GetProject();
    ASSERT_NE(c->GetTreeItemInProject(loadedHost), nullptr);
    IQPLinkCycleChecker* checker = loaded.Links()->GetCycleChecker();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->CheckLinkProjects(across), loadedHost);
    EXPECT_EQ(checker->CheckLinkProjects(inside), shown);

    const int32_t undoSteps = loaded.undo.GetUndoCount();
    loaded.kernel->BeginTransaction();
    hostRoot->DeleteChildAt(0);
    loaded.kernel->EndTransaction();
    ASSERT_EQ(c->GetTreeItemInProject(loadedHost), nullptr);
    EXPECT_EQ(checker->CheckLinkProjects(across), nullptr);
    EXPECT_EQ(loaded.Links()->GetLinkCount(), 1);
    EXPECT_EQ(loaded.Links()->GetLinkAt(0), inside);
    EXPECT_EQ(loaded.events.counts[CQPEventLinkDel::kId], 1);
    EXPECT_EQ(loaded.undo.GetUndoCount(), undoSteps + 1);

    ASSERT_TRUE(loaded.undo.Undo());
    EXPECT_EQ(loaded.Links()->GetLinkCount(), 2);
    EXPECT_EQ(loaded.Links()->GetLinkAt(1), across);
    EXPECT_EQ(checker->CheckLinkProjects(across), loadedHost);
}

TEST_F(LinksTest, DocumentRoundTripRebuildsTheGraph) {
    ASSERT_EQ(Link(T("A"), T("Ph")), 0);
    ASSERT_EQ(Link(T("B"), T("D"), kQPLinkStartToStart, 0.25), 0);
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch out(&file, false);
    ASSERT_TRUE(Objects().Serialize(out));
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());

    LinkKernel loaded;
    CZRArch in(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(loaded.Objects().Serialize(in));
    ASSERT_EQ(loaded.Links()->GetLinkCount(), 2);
    EXPECT_EQ(loaded.LinkEdges(), (std::vector<std::string>{"A->X", "A->Y", "B->D"}));
    EXPECT_DOUBLE_EQ(loaded.Links()->GetLinkAt(1)->GetLag(), 0.25);
    EXPECT_EQ(
        loaded.Link(loaded.Links()->GetLinkAt(1)->GetTo(), loaded.Links()->GetLinkAt(1)->GetFrom()),
        1);
}

}  // namespace

namespace {

// A document that holds two links between the same tasks (written by an older version, or
// damaged): changing the type of one still answers the duplicate, and changes it.
TEST_F(LinksTest, RealDuplicateStillAnswersThree) {
    ASSERT_EQ(Link(T("A"), T("B")), 0);
    ASSERT_EQ(Link(T("A"), T("C")), 0);
    // Point the second link at B.
    std::vector<uint8_t> bytes = SavedWithSecondLinkEnd(12, T("B")->GetObjectID());

    LinkKernel loaded;
    CZRArch in(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(loaded.Objects().Serialize(in));
    ASSERT_EQ(loaded.Links()->GetLinkCount(), 2);
    CQPLink* second = loaded.Links()->GetLinkAt(1);
    ASSERT_EQ(second->GetTo(), loaded.Links()->GetLinkAt(0)->GetTo());
    EXPECT_EQ(second->SetType(kQPLinkFinishToFinish), 3);
    EXPECT_EQ(second->GetType(), kQPLinkFinishToFinish);
    EXPECT_EQ(loaded.Links()->GetLinkAt(0)->SetType(kQPLinkStartToStart), 3);
    EXPECT_EQ(loaded.Links()->GetLinkAt(0)->SetType(kQPLinkStartToStart), 0);
}

}  // namespace
