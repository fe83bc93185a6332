#pragma once
// The dependency graph: edges between tasks, from the outline (a child depends on its parent)
// and from the links. At most one edge joins an ordered pair. The indexes are keyed by the tasks'
// object ids, so every walk runs in the same order from one run to the next; a task's edges run
// in creation order. The list ends of tasks and links lie in arrays in the order they got their
// first edge; object ids find them through dense id tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "model/scheduling/id_slots.h"

class CQPTask;
class CQPLink;

// One edge; the link is null for an outline edge.
struct CQPGraphItem {
    CQPTask* from = nullptr;
    CQPTask* to = nullptr;
    CQPLink* link = nullptr;
};

class CQPDependencyGraph {
public:
    // The live edges by id, in id (creation) order: (edge id, edge) pairs. Edge ids are handed out
    // in ascending order and never reused, so each id's slot is found by its offset.
    class EdgeView {
    public:
        class Iterator {
        public:
            using value_type = std::pair<int32_t, const CQPGraphItem&>;
            using difference_type = std::ptrdiff_t;
            Iterator(const EdgeView* view, size_t slot) : view_(view), slot_(slot) { Skip(); }
            value_type operator*() const {
                return {view_->first_ + static_cast<int32_t>(slot_), (*view_->slots_)[slot_]};
            }
            Iterator& operator++() {
                ++slot_;
                Skip();
                return *this;
            }
            bool operator==(const Iterator& other) const { return slot_ == other.slot_; }
            bool operator!=(const Iterator& other) const { return slot_ != other.slot_; }

        private:
            void Skip() {
                while (slot_ < view_->slots_->size() && (*view_->slots_)[slot_].from == nullptr) {
                    ++slot_;
                }
            }
            const EdgeView* view_;
            size_t slot_;
        };
        EdgeView(const std::vector<CQPGraphItem>& slots, int32_t first, size_t size)
            : slots_(&slots), first_(first), size_(size) {}
        Iterator begin() const { return Iterator(this, 0); }
        Iterator end() const { return Iterator(this, slots_->size()); }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }

    private:
        const std::vector<CQPGraphItem>* slots_;
        int32_t first_;
        size_t size_;
    };
    // Nothing when from -> to exists already, or either task is null.
    void AddEdge(CQPTask* from, CQPTask* to, CQPLink* link);
    void RemoveEdge(CQPTask* from, CQPTask* to);
    // -1 when none or either task is null.
    int32_t FindEdge(const CQPTask* from, const CQPTask* to) const;
    // Removes every edge that leaves or enters the task.
    void RemoveTask(CQPTask* task);
    // Empties the map and the indexes; ids are not reused after it.
    void Clear();

    // f(edge) for every edge leaving / entering the task, in creation order. f may remove the
    // edge it is given.
    template <class F>
    void ForEachEdgeFrom(const CQPTask* task, F f) const {
        ForEach(kFrom, task, f);
    }
    // The same, f(edge, the object id of edge.to) with the id the graph keeps beside the edge:
    // a caller that goes by ids need not read the task.
    template <class F>
    void ForEachEdgeFromWithTargetId(const CQPTask* task, F f) const {
        for (int32_t edge = First(kFrom, task); edge != -1;) {
            const CQPGraphItem* item = Slot(edge);
            if (item == nullptr) {
                return;
            }
            const Chain& chain = ChainOf(edge);
            const int32_t next = chain.next[kFrom];
            f(*item, chain.toId);
            edge = next;
        }
    }
    template <class F>
    void ForEachEdgeTo(const CQPTask* task, F f) const {
        ForEach(kTo, task, f);
    }
    // Only the edges entering the task that carry a link.
    template <class F>
    void ForEachLinkEdgeTo(const CQPTask* task, F f) const {
        ForEach(kLinkTo, task, f);
    }
    // The edges that carry the link, in creation order.
    template <class F>
    void ForEachEdgeOfLink(const CQPLink* link, F f) const {
        if (link == nullptr) {
            return;
        }
        const int32_t slot = linkSlots_.Find(IdOf(link));
        if (slot != hmp::model::IdSlots::kNone) {
            Walk(kLink, linkLists_[static_cast<size_t>(slot)].first, f);
        }
    }
    bool HasEdgesFrom(const CQPTask* task) const { return First(kFrom, task) != -1; }
    bool HasEdgesTo(const CQPTask* task) const { return First(kTo, task) != -1; }

    EdgeView GetEdges() const { return EdgeView(slots_, firstEdgeId_, live_); }
    int32_t GetNextEdgeId() const { return nextEdgeId_; }
    // Counts the changes (an edge added or erased, a clear), so an owner can tell whether a
    // pass changed the graph.
    uint64_t GetChangeCount() const { return changes_; }
    // Unique in the process to this graph's current edges: a new graph and every change draw a
    // new value, so a reader may keep what it derived from the edges while the value holds.
    uint64_t GetVersion() const { return version_; }

    // The same edge ids, each with the same from and to tasks.
    bool IsEqual(const CQPDependencyGraph& other) const {
        const EdgeView mine = GetEdges();
        const EdgeView theirs = other.GetEdges();
        if (mine.size() != theirs.size()) {
            return false;
        }
        for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b) {
            if ((*a).first != (*b).first || (*a).second.from != (*b).second.from ||
                (*a).second.to != (*b).second.to) {
                return false;
            }
        }
        return true;
    }

private:
    // The lists an edge is on: leaving its from task, entering its to task, entering its to task
    // when it carries a link, and carrying its link.
    enum List { kFrom = 0, kTo = 1, kLinkTo = 2, kLink = 3, kLists = 4 };
    // The first and last edge id of one list; -1 when it is empty.
    struct Ends {
        int32_t first = -1;
        int32_t last = -1;
        int32_t count = 0;
    };
    // Each edge's neighbours on its lists, by edge id (-1 at either end), and its tasks' ids.
    struct Chain {
        int32_t next[kLists] = {-1, -1, -1, -1};
        int32_t prev[kLists] = {-1, -1, -1, -1};
        int32_t fromId = 0;
        int32_t toId = 0;
    };
    using TaskLists = std::array<Ends, 3>;

    static int32_t IdOf(const CQPTask* task);
    static int32_t IdOf(const CQPLink* link);
    // The next id the object's kernel hands out: the id tables' arrays reach that far.
    static int32_t IdBound(const CQPTask* task);
    static int32_t IdBound(const CQPLink* link);
    // The task's lists; null when it never had an edge since the last clear.
    const TaskLists* FindLists(int32_t taskId) const {
        const int32_t slot = taskSlots_.Find(taskId);
        return slot == hmp::model::IdSlots::kNone ? nullptr
                                                  : &taskLists_[static_cast<size_t>(slot)];
    }
    TaskLists* FindLists(int32_t taskId) {
        return const_cast<TaskLists*>(std::as_const(*this).FindLists(taskId));
    }
    TaskLists& ListsOf(const CQPTask* task, int32_t taskId);
    Ends& ListOf(const CQPLink* link);
    int32_t First(List list, const CQPTask* task) const {
        if (task == nullptr) {
            return -1;
        }
        const TaskLists* lists = FindLists(IdOf(task));
        return lists == nullptr ? -1 : (*lists)[list].first;
    }
    template <class F>
    void ForEach(List list, const CQPTask* task, F& f) const {
        Walk(list, First(list, task), f);
    }
    // The next edge is read before f runs, so f may remove the edge it is given.
    template <class F>
    void Walk(List list, int32_t edge, F& f) const {
        while (edge != -1) {
            const CQPGraphItem* item = Slot(edge);
            if (item == nullptr) {
                return;
            }
            const int32_t next = ChainOf(edge).next[list];
            f(*item);
            edge = next;
        }
    }
    const Chain& ChainOf(int32_t edge) const {
        return chains_[static_cast<size_t>(edge - firstEdgeId_)];
    }
    Chain& ChainOf(int32_t edge) { return chains_[static_cast<size_t>(edge - firstEdgeId_)]; }
    void Append(List list, Ends& ends, int32_t edge);
    // True when the list is empty after it.
    bool Unlink(List list, Ends& ends, int32_t edge);
    void Erase(int32_t edge);
    // The live edge with that id, or null.
    const CQPGraphItem* Slot(int32_t edge) const {
        const int64_t slot = static_cast<int64_t>(edge) - firstEdgeId_;
        if (slot < 0 || slot >= static_cast<int64_t>(slots_.size())) {
            return nullptr;
        }
        const CQPGraphItem& item = slots_[static_cast<size_t>(slot)];
        return item.from == nullptr ? nullptr : &item;
    }

    // Edge id firstEdgeId_ + i in slots_[i] and chains_[i]; an erased edge leaves a slot whose
    // from is null. Apart, so that a sweep over the edges reads only the slots.
    std::vector<CQPGraphItem> slots_;
    std::vector<Chain> chains_;
    int32_t firstEdgeId_ = 0;
    size_t live_ = 0;
    // A task's lists kFrom, kTo and kLinkTo, and a link's list kLink, in the order the tasks and
    // links got their first edge; an emptied entry stays until the next clear.
    hmp::model::IdSlots taskSlots_;
    std::vector<TaskLists> taskLists_;
    hmp::model::IdSlots linkSlots_;
    std::vector<Ends> linkLists_;
    int32_t nextEdgeId_ = 0;
    void Changed();

    uint64_t changes_ = 0;
    uint64_t version_ = NextVersion();

    static uint64_t NextVersion();
};
