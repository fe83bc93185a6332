// Projects and their outlines: creation with default names, the outline commands with their
// events, positions and undo, mirrored projects, deletion, and damaged outlines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "tests/model/outline_fixture.h"

namespace {

using outline_test::OutlineFixture;

std::string E(CZREventEnum id, const CZRObjectT<ql_ClassID>* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%x:%d", static_cast<unsigned>(id),
                  object ? object->GetObjectID() : -1);
    return text;
}

// The outline as text: each item's task name, indented by level, with its position.
std::string Shape(CQPTreeItemManager* outline) {
    std::string text;
    for (auto it = outline->CreateItemIterator(nullptr, true); !it.IsDone(); it.Next()) {
        CQPTreeItem* item = it.GetCurrent();
        text += std::string(static_cast<size_t>(item->GetLevel()) * 2, ' ');
        for (char16_t c : item->GetTaskRef()->GetName()) {
            text += static_cast<char>(c);
        }
        text += "#" + std::to_string(item->GetPosition()) + "\n";
    }
    return text;
}

// The shape without positions, for comparing a mirror with its master.
std::string Names(CQPTreeItem* start) {
    std::string text;
    CQPTreeItemManager* outline = start->GetManager();
    for (auto it = outline->CreateItemIterator(start, true); !it.IsDone(); it.Next()) {
        CQPTreeItem* item = it.GetCurrent();
        text += std::to_string(item->GetLevel() - start->GetLevel()) + ":";
        for (char16_t c : item->GetTaskRef()->GetName()) {
            text += static_cast<char>(c);
        }
        text += " ";
    }
    return text;
}

class OutlineTest : public ::testing::Test, public OutlineFixture {
protected:
    // A project with top-level tasks T1, T2, ....
    CQPProject* ProjectWithTasks(int count) {
        CQPProject* project = AddProject();
        for (int i = 0; i < count; ++i) {
            AddChild(project->GetTreeItem());
        }
        return project;
    }
    CQPTreeItem* Top(CQPProject* project, int i) { return project->GetTreeItem()->GetChildItem(i); }
    // The top-level items of a new project chained as a damaged file can leave them: each the
    // parent of the one before, the last pointing back to the item at tail.
    std::vector<CQPTreeItem*> LoopingChain(int tail, int loop) {
        const int count = tail + loop;
        CQPProject* project = ProjectWithTasks(count);
        std::vector<CQPTreeItem*> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(Top(project, i));
        }
        for (int i = 0; i < count; ++i) {
            items[i]->GetCurrentState()->parent = items[i + 1 < count ? i + 1 : tail];
        }
        return items;
    }
};

TEST_F(OutlineTest, AddProjectBuildsOutlineRootAndRootTaskNamedByCounter) {
    CQPProject* first = AddProject();
    CQPProject* second = AddProject();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), u"Project1");
    EXPECT_EQ(second->GetName(), u"Project2");
    EXPECT_EQ(Properties()->GetProperty(0x113)->GetAsInt64(), 3);

    CQPTreeItemManager* outline = first->GetOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(first->GetTreeItemManager(), outline);
    EXPECT_EQ(outline->GetProject(), first);
    CQPTreeItem* root = outline->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetPosition(), 0);
    EXPECT_EQ(root->GetLevel(), -1);
    EXPECT_EQ(root->GetIndexInParent(), -1);
    EXPECT_EQ(first->GetRootTask(), root->GetObject());
    EXPECT_TRUE(root->IsProjectItem());
    EXPECT_EQ(root->GetObjectProject(), first);
    EXPECT_DOUBLE_EQ(first->GetStartDate(), 45000.0);
    EXPECT_DOUBLE_EQ(first->GetRootTask()->GetStartDate(), 45000.0);
    EXPECT_EQ(first->GetIndex(), 0);
    EXPECT_EQ(second->GetIndex(), 1);
    EXPECT_EQ(Projects()->GetProjectCount(), 2);

    // One undo step takes the project away whole.
    EXPECT_TRUE(undo.Undo());
    EXPECT_EQ(Projects()->GetProjectCount(), 1);
    EXPECT_TRUE(second->IsDeleted());
}

TEST_F(OutlineTest, AddProjectDeliversAtOnceUnlessAddsAreDeferred) {
    struct ProjectAdds : CZREventListenerT<CZREventEnum> {
        int32_t OnEvent(const Event& event) override {
            count += event.GetEventID() == CZREventEnum(0x10601) ? 1 : 0;
            return 0;
        }
        int count = 0;
    } adds;
    kernel->GetKernelEventManager()->AddListener(&adds);
    kernel->BeginTransaction();
    AddProject();
    // Delivered inside the enclosing transaction.
    EXPECT_EQ(adds.count, 1);
    Projects()->BeginDeferredAdds();
    Projects()->BeginDeferredAdds();
    AddProject();
    Projects()->EndDeferredAdds();
    AddProject();
    EXPECT_EQ(adds.count, 1);
    Projects()->EndDeferredAdds();
    // An unmatched end changes nothing: the next add delivers the queued ones with its own.
    Projects()->EndDeferredAdds();
    AddProject();
    EXPECT_EQ(adds.count, 4);
    Projects()->BeginDeferredAdds();
    AddProject();
    EXPECT_EQ(adds.count, 4);
    Projects()->EndDeferredAdds();
    kernel->EndTransaction();
    EXPECT_EQ(adds.count, 5);
    EXPECT_EQ(Projects()->GetProjectCount(), 5);
    kernel->GetKernelEventManager()->RemoveListener(&adds);
}

TEST_F(OutlineTest, WithoutTheNamePropertyTheProjectNameIsEmpty) {
    kernel->BeginTransaction();
    Properties()->GetCurrentStateAs<CZRKernelPropertyProp>()->properties.erase(0x112);
    kernel->EndTransaction();
    EXPECT_EQ(AddProject()->GetName(), u"");
}

TEST_F(OutlineTest, ChildrenArePositionedInOutlineOrder) {
    CQPProject* project = ProjectWithTasks(3);
    EXPECT_EQ(Shape(project->GetOutline()), "T1#1\nT2#2\nT3#3\n");
    EXPECT_EQ(Top(project, 0)->GetLevel(), 0);
    EXPECT_EQ(Top(project, 0)->GetChild(-1), nullptr);
    EXPECT_EQ(Top(project, 0)->GetChild(0), nullptr);
}

TEST_F(OutlineTest, IndentPostsChangeParentThenShiftRightAndRenumbers) {
    CQPProject* project = ProjectWithTasks(3);
    CQPTreeItem* first = Top(project, 0);
    CQPTreeItem* second = Top(project, 1);
    CQPTreeItem* third = Top(project, 2);
    log.events.clear();

    second->ShiftRight();

    EXPECT_EQ(Shape(project->GetOutline()), "T1#1\n  T2#2\nT3#3\n");
    EXPECT_EQ(second->GetParentItem(), first);
    EXPECT_EQ(log.events, (std::vector<std::string>{E(CQPEventTreeItemChangeParent::kId, second),
                                                    E(CQPEventTreeItemShiftRight::kId, second)}));
    EXPECT_TRUE(first->GetTaskRef()->IsPhase());

    // Indenting the first child of any parent does nothing.
    log.events.clear();
    first->ShiftRight();
    second->ShiftRight();
    EXPECT_TRUE(log.events.empty());

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Shape(project->GetOutline()), "T1#1\nT2#2\nT3#3\n");
    EXPECT_EQ(third->GetIndexInParent(), 2);
}

TEST_F(OutlineTest, OutdentTakesFollowingSiblingsAlongAfterItsChildren) {
    CQPProject* project = ProjectWithTasks(1);
    CQPTreeItem* phase = Top(project, 0);
    CQPTreeItem* a = AddChild(phase);
    CQPTreeItem* b = AddChild(phase);
    CQPTreeItem* c = AddChild(phase);
    CQPTreeItem* b1 = AddChild(b);
    ASSERT_EQ(Shape(project->GetOutline()), "T1#1\n  T2#2\n  T3#3\n    T5#4\n  T4#5\n");
    const std::string before = Shape(project->GetOutline());
    log.events.clear();

    b->ShiftLeft();

    EXPECT_EQ(Shape(project->GetOutline()), "T1#1\n  T2#2\nT3#3\n  T5#4\n  T4#5\n");
    EXPECT_EQ(b1->GetIndexInParent(), 0);
    EXPECT_EQ(c->GetParentItem(), b);
    EXPECT_EQ(log.events, (std::vector<std::string>{E(CQPEventTreeItemChangeParent::kId, b),
                                                    E(CQPEventTreeItemChangeParent::kId, c),
                                                    E(CQPEventTreeItemShiftLeft::kId, b)}));

    // A top-level item stays where it is.
    log.events.clear();
    b->ShiftLeft();
    EXPECT_TRUE(log.events.empty());

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Shape(project->GetOutline()), before);
    EXPECT_EQ(a->GetParentItem(), phase);
}

TEST_F(OutlineTest, MovesSwapNeighboursAndPostTheirEvents) {
    CQPProject* project = ProjectWithTasks(3);
    CQPTreeItem* first = Top(project, 0);
    CQPTreeItem* second = Top(project, 1);
    CQPTreeItem* third = Top(project, 2);
    log.events.clear();

    second->MoveUp();
    EXPECT_EQ(Shape(project->GetOutline()), "T2#1\nT1#2\nT3#3\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{E(CQPEventTreeItemMoveUp::kId, second),
                                                    E(CQPEventTreeItemMoveDown::kId, first),
                                                    E(CQPEventTreeItemChangeTreePos::kId, second),
                                                    E(CQPEventTreeItemChangeTreePos::kId, first)}));

    log.events.clear();
    first->MoveDown();
    EXPECT_EQ(Shape(project->GetOutline()), "T2#1\nT3#2\nT1#3\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{E(CQPEventTreeItemMoveDown::kId, first),
                                                    E(CQPEventTreeItemMoveUp::kId, third),
                                                    E(CQPEventTreeItemChangeTreePos::kId, third),
                                                    E(CQPEventTreeItemChangeTreePos::kId, first)}));

    // The ends do not move and post nothing.
    log.events.clear();
    second->MoveUp();
    first->MoveDown();
    EXPECT_TRUE(log.events.empty());

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Shape(project->GetOutline()), "T2#1\nT1#2\nT3#3\n");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Shape(project->GetOutline()), "T1#1\nT2#2\nT3#3\n");
}

TEST_F(OutlineTest, ChangeParentMovesWithinOneProjectOnly) {
    CQPProject* project = ProjectWithTasks(3);
    CQPProject* other = ProjectWithTasks(1);
    CQPTreeItem* first = Top(project, 0);
    CQPTreeItem* third = Top(project, 2);
    log.events.clear();

    third->ChangeParent(first, -1);
    EXPECT_EQ(Shape(project->GetOutline()), "T1#1\n  T3#2\nT2#3\n");
    EXPECT_EQ(log.events,
              (std::vector<std::string>{E(CQPEventTreeItemChangeParent::kId, third),
                                        E(CQPEventTreeItemChangeTreePos::kId, third),
                                        E(CQPEventTreeItemChangeTreePos::kId, Top(project, 1))}));

    // Into another project, or below itself: refused.
    log.events.clear();
    third->ChangeParent(Top(other, 0), -1);
    first->ChangeParent(third, -1);
    third->ChangeParent(nullptr, 0);
    EXPECT_TRUE(log.events.empty());

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Shape(project->GetOutline()), "T1#1\nT2#2\nT3#3\n");
}

TEST_F(OutlineTest, ProjectShownInsideAnotherMirrorsEveryChange) {
    CQPProject* host = ProjectWithTasks(1);
    CQPProject* shown = ProjectWithTasks(2);
    CQPTreeItem* hostRoot = host->GetTreeItem();
    CQPTreeItem* shownRoot = shown->GetTreeItem();

    kernel->BeginTransaction();
    CQPTreeItem* projectItem = hostRoot->InsertProjectItem(1, shownRoot);
    kernel->EndTransaction();
    ASSERT_NE(projectItem, nullptr);
    EXPECT_TRUE(projectItem->IsProjectItem());
    EXPECT_EQ(projectItem->GetObjectProject(), shown);
    EXPECT_EQ(projectItem->GetMaster(), shownRoot);
    EXPECT_EQ(Names(projectItem), Names(shownRoot));
    EXPECT_EQ(Shape(host->GetOutline()), "T1#1\nProject2#2\n  T2#3\n  T3#4\n");
    // Showing a project inside itself is refused.
    EXPECT_EQ(shownRoot->InsertProjectItem(0, shownRoot), nullptr);

    // A new task in the shown project appears in the host at once.
    CQPTreeItem* added = AddChild(shownRoot);
    EXPECT_EQ(Names(projectItem), Names(shownRoot));
    ASSERT_EQ(added->GetLinkedItemCount(), 1);
    EXPECT_EQ(added->GetLinkedItem(0)->GetTreeItemManager(), host->GetOutline());

    // Indent, move and outdent on the master, and on the mirror, keep both alike.
    Top(shown, 1)->ShiftRight();
    EXPECT_EQ(Names(projectItem), Names(shownRoot));
    Top(shown, 1)->MoveUp();
    EXPECT_EQ(Names(projectItem), Names(shownRoot));
    projectItem->GetChildItem(0)->MoveDown();
    EXPECT_EQ(Names(projectItem), Names(shownRoot));
    shownRoot->GetChildItem(0)->GetChildItem(0)->ShiftLeft();
    EXPECT_EQ(Names(projectItem), Names(shownRoot));
    EXPECT_EQ(Shape(host->GetOutline()), "T1#1\nProject2#2\n  T2#3\n  T3#4\n  T4#5\n");

    // Deleting a task removes its mirror as well, and undo brings both back.
    const std::string before = Names(shownRoot);
    shown->GetRootTask()->DeleteChildTask(0);
    EXPECT_EQ(Names(projectItem), Names(shownRoot));
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Names(shownRoot), before);
    EXPECT_EQ(Names(projectItem), before);
}

TEST_F(OutlineTest, DeletingAProjectAndUndoingBringsTheOutlineBack) {
    CQPProject* keep = ProjectWithTasks(1);
    CQPProject* project = ProjectWithTasks(2);
    CQPTreeItem* phase = Top(project, 0);
    CQPTreeItem* child = AddChild(phase);
    CQPTask* childTask = child->GetTaskRef();
    CQPTask* root = project->GetTask();
    CQPTreeItemManager* outline = project->GetOutline();
    const std::string before = Shape(outline);
    const int32_t tasks = Tasks()->GetTaskCount();
    log.events.clear();

    Projects()->DeleteProject(project);

    EXPECT_EQ(Projects()->GetProjectCount(), 1);
    EXPECT_TRUE(project->IsDeleted());
    EXPECT_TRUE(outline->IsDeleted());
    EXPECT_TRUE(root->IsDeleted());
    EXPECT_TRUE(childTask->IsDeleted());
    EXPECT_TRUE(child->IsDeleted());
    EXPECT_EQ(child->GetObject(), nullptr);
    EXPECT_EQ(Tasks()->GetTaskCount(), tasks - 4);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), E(CQPEventProjectDel::kId, project));
    // Children's items go before their parents'.
    auto at = [&](const std::string& e) {
        return std::find(log.events.begin(), log.events.end(), e) - log.events.begin();
    };
    EXPECT_LT(at(E(CQPEventTreeItemDel::kId, child)), at(E(CQPEventTreeItemDel::kId, phase)));

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Projects()->GetProjectCount(), 2);
    EXPECT_EQ(project->GetIndex(), 1);
    EXPECT_FALSE(project->IsDeleted());
    EXPECT_FALSE(outline->IsDeleted());
    EXPECT_FALSE(childTask->IsDeleted());
    EXPECT_EQ(Shape(outline), before);
    EXPECT_EQ(Tasks()->GetTaskCount(), tasks);
    EXPECT_EQ(project->GetName(), u"Project2");

    // Indices outside the list and projects not listed delete nothing.
    log.events.clear();
    Projects()->DeleteProjectAt(-1);
    Projects()->DeleteProjectAt(2);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(keep->GetIndex(), 0);
}

TEST_F(OutlineTest, ProjectSettersPostOnlyOnChange) {
    CQPProject* project = AddProject();
    log.events.clear();
    project->SetAuthor(u"Ann");
    project->SetAuthor(u"Ann");
    project->SetStartDate(45000.0 + 1e-7);
    project->SetName(u"Plan");
    EXPECT_EQ(project->GetName(), u"Plan");
    EXPECT_EQ(project->GetAuthor(), u"Ann");
    EXPECT_DOUBLE_EQ(project->GetStartDate(), 45000.0);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{E(CQPEventProjectUpdateAutor::kId, project),
                                        E(CQPEventTaskUpdateName::kId, project->GetTask()),
                                        E(CQPEventProjectUpdateName::kId, project)}));
}

TEST_F(OutlineTest, IteratorsOverProjects) {
    CQPProject* a = AddProject();
    CQPProject* b = AddProject();
    std::vector<IQPProject*> forward, backward;
    for (auto it = Projects()->CreateIterator(); !it.IsDone(); it.Next()) {
        forward.push_back(it.GetCurrent());
    }
    for (auto it = Projects()->CreateReverseIterator(); !it.IsDone(); it.Next()) {
        backward.push_back(it.GetCurrent());
    }
    EXPECT_EQ(forward, (std::vector<IQPProject*>{a, b}));
    EXPECT_EQ(backward, (std::vector<IQPProject*>{b, a}));
    EXPECT_TRUE(a->GetOutline()->CreateReverseIterator(nullptr, true).IsDone());
}

// The task-only walk starts past a phase that opens the outline; otherwise it is the outline walk.
TEST_F(OutlineTest, TaskOnlyIteratorSkipsALeadingPhase) {
    const auto walk = [](IteratorT<IQPTreeItem*> it) {
        std::string names;
        for (; !it.IsDone(); it.Next()) {
            for (char16_t c : it.GetCurrent()->GetObject()->GetName()) {
                names += static_cast<char>(c);
            }
            names += " ";
        }
        return names;
    };
    // T1 (T2, T3), T4 (T5): both top tasks are phases.
    CQPProject* phased = AddProject();
    CQPTreeItem* first = AddChild(phased->GetTreeItem());
    AddChild(first);
    AddChild(first);
    AddChild(AddChild(phased->GetTreeItem()));
    CQPTreeItemManager* outline = phased->GetOutline();
    ASSERT_TRUE(first->GetTaskRef()->IsPhase());
    EXPECT_EQ(walk(outline->CreateIterator(nullptr, true)), "T1 T2 T3 T4 T5 ");
    EXPECT_EQ(walk(outline->CreateTaskOnlyIterator(nullptr, true)), "T2 T3 T4 T5 ");
    // Below a start item, the first item of the walk is that item's first child.
    EXPECT_EQ(walk(outline->CreateTaskOnlyIterator(first, true)), "T2 T3 ");

    // An outline that opens with a plain task keeps it.
    CQPProject* flat = ProjectWithTasks(2);
    EXPECT_EQ(walk(flat->GetOutline()->CreateTaskOnlyIterator(nullptr, true)), "T6 T7 ");
    // An empty outline yields nothing, and the reverse walks yield nothing.
    EXPECT_TRUE(AddProject()->GetOutline()->CreateTaskOnlyIterator(nullptr, true).IsDone());
    EXPECT_TRUE(outline->CreateReverseTaskOnlyIterator(nullptr, true).IsDone());
}

// A walk climbs out of nested phases to the next sibling of each, also when tasks were inserted
// before them while the walk was inside.
TEST_F(OutlineTest, AWalkClimbsToTheNextSiblingAfterInsertsAboveIt) {
    CQPProject* project = ProjectWithTasks(3);  // T1 T2 T3
    AddChild(Top(project, 0));                  // T4, T5 under T1
    AddChild(Top(project, 0));
    CQPTreeItem* t6 = AddChild(Top(project, 1));  // T6 under T2, T7 under T6
    AddChild(t6);
    const auto walk = [&](bool insert) {
        std::string names;
        for (auto it = project->GetOutline()->CreateItemIterator(nullptr, true); !it.IsDone();
             it.Next()) {
            CQPTreeItem* item = it.GetCurrent();
            for (char16_t c : item->GetTaskRef()->GetName()) {
                names += static_cast<char>(c);
            }
            names += " ";
            if (insert && item->GetTaskRef()->GetName() == u"T7") {
                // Two new tasks ahead of T1 and one ahead of T6: every index on the way up moves.
                project->GetTask()->AddChildTask(0);
                project->GetTask()->AddChildTask(0);
                Top(project, 3)->GetTaskRef()->AddChildTask(0);
            }
        }
        return names;
    };
    EXPECT_EQ(walk(false), "T1 T4 T5 T2 T6 T7 T3 ");
    EXPECT_EQ(walk(true), "T1 T4 T5 T2 T6 T7 T3 ");
}

// A damaged outline whose parent chain loops must not hang the questions that climb it, and a
// linked-item index out of range answers null.
TEST_F(OutlineTest, LoopingParentChainAndBadLinkedIndexAreSafe) {
    CQPProject* project = ProjectWithTasks(1);
    CQPTreeItem* a = Top(project, 0);
    CQPTreeItem* b = AddChild(a);
    a->GetCurrentState()->parent = b;
    a->GetCurrentState()->children.clear();
    a->AppendChildRef(b);
    b->AppendChildRef(a);

    EXPECT_GE(a->GetLevel(), 0);
    EXPECT_FALSE(a->HasAncestor(project->GetTreeItem()));
    int count = 0;
    for (auto it = a->GetManager()->CreateItemIterator(a, true); !it.IsDone() && count < 100;
         it.Next()) {
        ++count;
    }
    EXPECT_LT(count, 100);
    EXPECT_EQ(a->GetLinkedItem(0), nullptr);
    EXPECT_EQ(a->GetLinkedItem(-1), nullptr);
}

// Climbing a chain that runs into a loop after a tail still compares every item on it, whatever
// the lengths of the tail and the loop; the start counts only when the loop passes through it.
TEST_F(OutlineTest, AncestorQuestionOnALoopingChainSeesEveryItemOnIt) {
    struct Shape {
        int tail;  // items before the loop, the start included
        int loop;
    };
    for (const Shape shape : {Shape{0, 1}, Shape{0, 2}, Shape{0, 5}, Shape{1, 1}, Shape{1, 4},
                              Shape{3, 2}, Shape{4, 7}, Shape{7, 3}}) {
        SCOPED_TRACE(testing::Message() << "tail " << shape.tail << " loop " << shape.loop);
        const int count = shape.tail + shape.loop;
        CQPProject* project = ProjectWithTasks(count + 1);
        std::vector<CQPTreeItem*> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(Top(project, i));
        }
        for (int i = 0; i < count; ++i) {
            items[i]->GetCurrentState()->parent = items[i + 1 < count ? i + 1 : shape.tail];
        }
        CQPTreeItem* start = items[0];
        EXPECT_EQ(start->HasAncestor(start), shape.tail == 0);
        for (int i = 1; i < count; ++i) {
            EXPECT_TRUE(start->HasAncestor(items[i])) << i;
        }
        EXPECT_FALSE(start->HasAncestor(Top(project, count)));
        EXPECT_FALSE(start->HasAncestor(project->GetTreeItem()));
        // Null stands for no item of the project and is always above.
        EXPECT_TRUE(start->HasAncestor(nullptr));
    }
}

// The top-level question reads two parents where the level climbs the whole chain: both agree on
// sound outlines and on chains that loop after a tail.
TEST_F(OutlineTest, TopLevelAgreesWithLevelZeroOnSoundAndLoopingChains) {
    CQPProject* sound = ProjectWithTasks(2);
    AddChild(AddChild(AddChild(Top(sound, 1))));
    int checked = 0;
    for (auto it = sound->GetOutline()->CreateItemIterator(nullptr, false); !it.IsDone();
         it.Next(), ++checked) {
        CQPTreeItem* item = it.GetCurrent();
        EXPECT_EQ(item->IsTopLevel(), item->GetLevel() == 0) << item->GetLevel();
    }
    EXPECT_GE(checked, 5);
    EXPECT_FALSE(sound->GetTreeItem()->IsTopLevel());
    struct Shape {
        int tail;  // items before the loop, the first included
        int loop;
    };
    for (const Shape shape : {Shape{0, 1}, Shape{0, 2}, Shape{0, 3}, Shape{1, 1}, Shape{1, 2},
                              Shape{2, 1}, Shape{2, 3}, Shape{3, 1}}) {
        SCOPED_TRACE(testing::Message() << "tail " << shape.tail << " loop " << shape.loop);
        const std::vector<CQPTreeItem*> items = LoopingChain(shape.tail, shape.loop);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->IsTopLevel(), items[i]->GetLevel() == 0) << i;
        }
    }
}

// The level counts every item above once, however deep the outline and however long the tail
// and the loop of a damaged chain; chains past a few dozen items are counted as well.
TEST_F(OutlineTest, LevelCountsEachItemAboveOnceOnDeepAndLoopingChains) {
    CQPProject* sound = ProjectWithTasks(1);
    CQPTreeItem* item = Top(sound, 0);
    for (int depth = 1; depth <= 70; ++depth) {
        item = AddChild(item);
        ASSERT_NE(item, nullptr);
        if (depth == 1 || depth == 31 || depth == 32 || depth == 33 || depth == 70) {
            EXPECT_EQ(item->GetLevel(), depth);
        }
    }
    struct Shape {
        int tail;  // items before the loop, the start included
        int loop;
    };
    for (const Shape shape : {Shape{0, 2}, Shape{1, 1}, Shape{3, 2}, Shape{0, 40}, Shape{31, 1},
                              Shape{32, 1}, Shape{30, 6}, Shape{40, 25}}) {
        SCOPED_TRACE(testing::Message() << "tail " << shape.tail << " loop " << shape.loop);
        const int count = shape.tail + shape.loop;
        const std::vector<CQPTreeItem*> items = LoopingChain(shape.tail, shape.loop);
        // Every other item of the chain is above the start once; the first counts as level 0.
        EXPECT_EQ(items[0]->GetLevel(), count - 2);
    }
}

std::vector<uint8_t> SaveKernel(OutlineFixture& fixture) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    fixture.Objects().Serialize(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

bool LoadKernel(OutlineFixture& fixture, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.data(), bytes.size(), true);
    return fixture.Objects().Serialize(archive);
}

TEST_F(OutlineTest, StoredOutlineLoadsBackAndALoopingOneIsRefused) {
    CQPProject* project = ProjectWithTasks(2);
    AddChild(Top(project, 0));
    const std::string shape = Shape(project->GetOutline());
    OutlineFixture sound;
    ASSERT_TRUE(LoadKernel(sound, SaveKernel(*this)))
        << static_cast<int>(sound.Objects().GetLoadError());
    ASSERT_EQ(sound.Projects()->GetProjectCount(), 1);
    EXPECT_EQ(Shape(sound.Projects()->GetProjectAt(0)->GetOutline()), shape);

    CQPTreeItem* a = Top(project, 0);
    CQPTreeItem* b = a->GetChildItem(0);
    kernel->BeginTransaction();
    a->GetCurrentState()->parent = b;
    kernel->EndTransaction();
    OutlineFixture damaged;
    EXPECT_FALSE(LoadKernel(damaged, SaveKernel(*this)));
    EXPECT_EQ(damaged.Objects().GetLoadError(), hmp::kernel::LoadError::kDamagedData);
    EXPECT_EQ(damaged.Projects()->GetProjectCount(), 0);
}

// A project shown inside another stores its mirror items with their own children: the load
// check's rules hold for them, and the host's outline comes back as it was.
TEST_F(OutlineTest, AProjectShownInsideAnotherLoadsBack) {
    CQPProject* host = ProjectWithTasks(1);
    CQPProject* shown = ProjectWithTasks(2);
    kernel->BeginTransaction();
    ASSERT_NE(host->GetTreeItem()->InsertProjectItem(1, shown->GetTreeItem()), nullptr);
    kernel->EndTransaction();
    AddChild(Top(shown, 0));
    const std::string hostShape = Shape(host->GetOutline());
    const std::string shownShape = Shape(shown->GetOutline());

    OutlineFixture loaded;
    ASSERT_TRUE(LoadKernel(loaded, SaveKernel(*this)))
        << static_cast<int>(loaded.Objects().GetLoadError());
    ASSERT_EQ(loaded.Projects()->GetProjectCount(), 2);
    EXPECT_EQ(Shape(loaded.Projects()->GetProjectAt(0)->GetOutline()), hostShape);
    EXPECT_EQ(Shape(loaded.Projects()->GetProjectAt(1)->GetOutline()), shownShape);
}

TEST(OutlineEvents, KindOfOwnIdAndGroupOnly) {
    CQPEventTreeItemShiftLeft shift(nullptr);
    EXPECT_TRUE(shift.IsKindOf(CQPEventTreeItemShiftLeft::kId));
    EXPECT_TRUE(shift.IsKindOf(kQPEventGroupTreeItem));
    EXPECT_FALSE(shift.IsKindOf(CQPEventTreeItemShiftRight::kId));
    EXPECT_FALSE(shift.IsKindOf(kQPEventGroupProject));
    CQPEventProjectUpdateName name(nullptr);
    EXPECT_TRUE(name.IsKindOf(CQPEventProjectUpdate::kId));
    EXPECT_TRUE(name.IsKindOf(kQPEventGroupProject));
    EXPECT_FALSE(name.IsKindOf(kQPEventGroupTreeItem));
}

}  // namespace

// The load check refuses an outline as soon as any parent chain loops, also when the chain runs
// through items already found sound or starts at a task walked earlier; sound chains that share
// their upper part pass. Each parent lists its children, as a stored outline does.
TEST_F(OutlineTest, LoadCheckRefusesEveryLoopingParentChain) {
    struct Shape {
        const char* name;
        std::vector<int> parents;  // per task, the index of its parent task; -1 the project
        bool sound;
    };
    const std::vector<Shape> shapes = {
        {"flat", {-1, -1, -1, -1}, true},
        {"one chain", {-1, 0, 1, 2}, true},
        {"chains joining", {-1, 0, 0, 1, 3, 2}, true},
        {"chain met after its top", {2, 2, -1, 0}, true},
        {"own parent", {-1, 1, -1}, false},
        {"loop of two", {1, 0, -1}, false},
        {"tail into a loop", {1, 2, 3, 2}, false},
        {"sound chain then a loop", {-1, 0, 3, 4, 2}, false},
        {"loop reached through a walked chain", {-1, 0, 1, 4, 3, 3}, false},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const int count = static_cast<int>(shape.parents.size());
        CQPProject* project = ProjectWithTasks(count);
        std::vector<CQPTreeItem*> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(Top(project, i));
        }
        const auto reshape = [&](const std::vector<int>& parents) {
            project->GetTreeItem()->GetCurrentState()->children.clear();
            for (CQPTreeItem* item : items) {
                item->GetCurrentState()->children.clear();
            }
            for (int i = 0; i < count; ++i) {
                const int parent = parents[static_cast<size_t>(i)];
                CQPTreeItem* item = items[static_cast<size_t>(i)];
                CQPTreeItem* lister =
                    parent < 0 ? project->GetTreeItem() : items[static_cast<size_t>(parent)];
                item->GetCurrentState()->parent = lister;
                lister->GetCurrentState()->children.emplace_back(item);
            }
        };
        reshape(shape.parents);
        EXPECT_EQ(Projects()->OnCheckLoad(), shape.sound);
        // Put the outline back so the next shape starts from sound items.
        reshape(std::vector<int>(shape.parents.size(), -1));
    }
}

// A stored child whose parent record names another item, or none (a reference that no longer
// resolves loads as none), is refused; the sound outline beside it loads.
TEST_F(OutlineTest, LoadRefusesAChildWhoseParentDisagreesWithItsLister) {
    struct Case {
        const char* name;
        int parent;  // the index of the top task the child's record names; -1 none
    };
    const std::vector<Case> cases = {{"no parent", -1}, {"a sibling of its lister", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineFixture source;
        CQPProject* project = source.AddProject();
        CQPTreeItem* a = source.AddChild(project->GetTreeItem());
        CQPTreeItem* b = source.AddChild(project->GetTreeItem());
        CQPTreeItem* child = source.AddChild(a);
        OutlineFixture sound;
        ASSERT_TRUE(LoadKernel(sound, SaveKernel(source)));
        source.kernel->BeginTransaction();
        child->GetCurrentState()->parent = c.parent < 0 ? nullptr : (c.parent == 0 ? a : b);
        source.kernel->EndTransaction();
        OutlineFixture damaged;
        EXPECT_FALSE(LoadKernel(damaged, SaveKernel(source)));
        EXPECT_EQ(damaged.Objects().GetLoadError(), hmp::kernel::LoadError::kDamagedData);
        EXPECT_EQ(damaged.Projects()->GetProjectCount(), 0);
    }
}
