#include "model/tasks/task_recalc_strategy.h"

#include "model/tasks/task.h"

namespace {
CQPTaskRecalcStrategyFactory::Maker g_maker = nullptr;
}  // namespace

void CQPTaskRecalcStrategyFactory::SetMaker(Maker maker) {
    g_maker = maker;
}

CQPTaskRecalcStrategyFactory::Maker CQPTaskRecalcStrategyFactory::GetMaker() {
    return g_maker;
}

CQPTaskRecalcStrategy* CQPTaskRecalcStrategyFactory::GetStrategy(const CQPTask* task) {
    if (task == nullptr) {
        return nullptr;
    }
    const int32_t kind = task->GetKind();
    if (kind < kQPTaskKindTask || kind > kQPTaskKindMilestone) {
        return nullptr;
    }
    auto found = strategies_.find(kind);
    if (found == strategies_.end()) {
        std::unique_ptr<CQPTaskRecalcStrategy> made = g_maker ? g_maker(kind, context_) : nullptr;
        if (made == nullptr) {
            return nullptr;
        }
        found = strategies_.emplace(kind, std::move(made)).first;
    }
    return found->second.get();
}

void CQPTaskRecalcStrategyFactory::SetStrategy(int32_t kind,
                                               std::unique_ptr<CQPTaskRecalcStrategy> strategy) {
    if (strategy == nullptr) {
        strategies_.erase(kind);
    } else {
        strategies_[kind] = std::move(strategy);
    }
}
