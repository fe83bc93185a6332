#pragma once
// The task recalculation's read of a task's assignments.

#include <vector>

class CQPAssignment;
class CQPTask;

namespace hmp::model {

// The task's assignments of the model's own class, in the order CQPTask::CollectAssignments
// gives them: the work-resource ones first, in the reverse of list order, then the others in
// list order. True when one of the task's assignments is a work-resource one. Read from the
// assignment manager's index by task; another manager is asked through its interface.
bool CollectRecalcAssignments(const CQPTask& task, std::vector<CQPAssignment*>& out);

}  // namespace hmp::model
