#pragma once
// The pages (projects) a task stands in, as the mind-map managers need them.

#include <vector>

class CQPTask;
class CQPProject;

namespace hmp::mindmap {

// The projects of the task's tree items: its first item, then the items mirroring it, in order;
// each project once.
std::vector<CQPProject*> ProjectsOfTask(const CQPTask* task);
// The projects in which both tasks stand, in the first task's order.
std::vector<CQPProject*> CommonProjects(const CQPTask* a, const CQPTask* b);

}  // namespace hmp::mindmap
