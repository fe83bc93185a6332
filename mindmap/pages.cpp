/*
 * Gathers pages by walking a task's own tree item and its linked items, then intersects two such
 * lists by linear search, which keeps the first list's order.
 */
#include "mindmap/pages.h"

#include <algorithm>

#include "model/outline/project.h"
#include "model/outline/tree_item.h"
#include "model/tasks/task.h"

namespace hmp::mindmap {

std::vector<CQPProject*> ProjectsOfTask(const CQPTask* task) {
    std::vector<CQPProject*> projects;
    const CQPTreeItem* item = task ? task->GetTreeItem() : nullptr;
    if (item == nullptr) {
        return projects;
    }
    const auto add = [&projects](const CQPTreeItem* from) {
        // A deleted item or one without a project adds nothing; items on pages P1, P2, P1 yield
        // P1, P2.
        CQPProject* project = from && !from->IsDeleted() ? from->GetProject() : nullptr;
        if (project != nullptr &&
            std::find(projects.begin(), projects.end(), project) == projects.end()) {
            projects.push_back(project);
        }
    };
    add(item);
    for (int32_t i = 0; i < item->GetLinkedItemCount(); ++i) {
        add(item->GetLinkedTreeItem(i));
    }
    return projects;
}

std::vector<CQPProject*> CommonProjects(const CQPTask* a, const CQPTask* b) {
    std::vector<CQPProject*> common;
    // A null task yields an empty list, so nothing is in common with it.
    const std::vector<CQPProject*> of_b = ProjectsOfTask(b);
    for (CQPProject* project : ProjectsOfTask(a)) {
        if (std::find(of_b.begin(), of_b.end(), project) != of_b.end()) {
            common.push_back(project);
        }
    }
    return common;
}

}  // namespace hmp::mindmap
