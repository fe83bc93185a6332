#pragma once
// Deferred, batched event delivery: events are queued when posted and handed to the listeners
// only when the manager is flushed, one batch per pass.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/kernel/block_pool.h"
#include "framework/kernel/cached_cast.h"

template <class E>
class CZREventManagerT;

// Root of every event of one id family E.
template <class E>
class CZREventT {
public:
    CZREventT() = default;
    CZREventT(const CZREventT&) = default;
    CZREventT& operator=(const CZREventT&) = default;
    virtual ~CZREventT() = default;

    virtual E GetEventID() const = 0;
    // Whether the event belongs to the given id or group.
    virtual bool IsKindOf(E id) const { return false; }

    // Events are made from the event block pool (the virtual destructor hands the dynamic
    // type's size back to it).
    static void* operator new(std::size_t size) {
        return hmp::framework::BlockPool::Events().Allocate(size);
    }
    static void operator delete(void* block, std::size_t size) {
        hmp::framework::BlockPool::Events().Free(block, size);
    }
};

// The events of one pass, in posting order. The pointers are kept in fixed blocks, so a batch
// of millions of events is never copied into a larger array (which holds the old array and the
// new one at once, just when the batch is largest). Beside each event a one-byte slot names its
// id: the batch numbers the ids it has seen, and a slot keeps its id for the batch's lifetime
// (clearing included), so a walk that only looks at ids reads one byte an event and never the
// event itself, and delivery decides per slot, not per event, whether a listener takes it.
template <class E>
class CZREventBatchT {
public:
    using value_type = std::unique_ptr<CZREventT<E>>;
    using size_type = std::size_t;
    // The slot of the ids past the numbered ones; their ids are kept one by one.
    static constexpr uint8_t kOtherIds = 255;

    template <class Batch, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Batch* batch, size_t index) : batch_(batch), index_(index) {}
        reference operator*() const { return (*batch_)[index_]; }
        pointer operator->() const { return &(*batch_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++index_;
            return old;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.batch_ == b.batch_ && a.index_ == b.index_;
        }

    private:
        Batch* batch_ = nullptr;
        size_t index_ = 0;
    };
    using iterator = Iterator<CZREventBatchT, value_type>;
    using const_iterator = Iterator<const CZREventBatchT, const value_type>;

    CZREventBatchT() = default;
    CZREventBatchT(const CZREventBatchT&) = delete;
    CZREventBatchT& operator=(const CZREventBatchT&) = delete;
    // Deletes the events in posting order.
    ~CZREventBatchT() { clear(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    value_type& operator[](size_t i) { return blocks_[i / kBlock].events[i % kBlock]; }
    const value_type& operator[](size_t i) const { return blocks_[i / kBlock].events[i % kBlock]; }
    // The id of event i, as it answered when posted (E{} for a null entry).
    E IdAt(size_t i) const {
        const uint8_t slot = SlotAt(i);
        return slot != kOtherIds ? slot_ids_[slot] : OtherIdAt(i);
    }
    // The slot of event i's id.
    uint8_t SlotAt(size_t i) const { return blocks_[i / kBlock].slot_of[i % kBlock]; }
    // The id a numbered slot stands for.
    E SlotId(uint8_t slot) const { return slot_ids_[slot]; }
    // Whether an event in the batch has an id of this slot.
    bool HasSlot(uint8_t slot) const { return (present_[slot / 64] >> (slot % 64)) & 1u; }
    // The first and the last index of the events of a slot the batch has.
    size_t FirstOfSlot(uint8_t slot) const { return first_of_slot_[slot]; }
    size_t LastOfSlot(uint8_t slot) const { return last_of_slot_[slot]; }
    // Calls visit with each slot that an event in the batch has, in slot order.
    template <class Visit>
    void ForEachSlot(Visit&& visit) const {
        for (unsigned word = 0; word < present_.size(); ++word) {
            for (uint64_t bits = present_[word]; bits != 0; bits &= bits - 1) {
                visit(static_cast<uint8_t>(word * 64 + std::countr_zero(bits)));
            }
        }
    }
    // Moves on each time the batch is cleared.
    uint64_t GetClearCount() const { return clears_; }
    value_type& front() { return (*this)[0]; }
    const value_type& front() const { return (*this)[0]; }
    value_type& back() { return (*this)[size_ - 1]; }
    const value_type& back() const { return (*this)[size_ - 1]; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

    void push_back(value_type event) {
        const E id = event ? event->GetEventID() : E{};
        push_back(std::move(event), id);
    }
    // The same for an event known to answer id (E{} for a null one).
    void push_back(value_type event, E id) {
        if (size_ == capacity_) {
            AddBlock();
        }
        // Runs of one id are the common case.
        const uint8_t slot = run_open_ && id == run_id_ ? run_slot_ : EnterId(id);
        last_of_slot_[slot] = size_;
        Block& block = blocks_[size_ / kBlock];
        block.slot_of[size_ % kBlock] = slot;
        block.events[size_ % kBlock] = std::move(event);
        ++size_;
    }
    // Deletes the events in posting order; the first block is kept for the next posts.
    void clear() {
        for (size_t i = 0; i < size_; ++i) {
            (*this)[i].reset();
        }
        size_ = 0;
        if (blocks_.size() > 1) {
            blocks_.resize(1);
            capacity_ = kBlock;
        }
        present_ = {};
        other_ids_.clear();
        run_open_ = false;
        ++clears_;
    }

    // The events are kept in blocks of kBlock: block b holds the events from b * kBlock on, and
    // its arrays stay where they are until the batch is cleared.
    static constexpr size_t kBlock = 1024;
    const value_type* EventsOfBlock(size_t block) const { return blocks_[block].events.get(); }
    const uint8_t* SlotsOfBlock(size_t block) const { return blocks_[block].slot_of.get(); }

private:
    // Open addressing over the numbered slots: a cell holds slot + 1, or 0 when free. Never more
    // than half full.
    static constexpr unsigned kCellBits = 9;
    struct Block {
        std::unique_ptr<value_type[]> events = std::make_unique<value_type[]>(kBlock);
        std::unique_ptr<uint8_t[]> slot_of = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
    };

    [[gnu::noinline]] void AddBlock() {
        blocks_.emplace_back();
        capacity_ += kBlock;
    }
    // The slot of an id that does not continue the run, for the event at index size_. The run
    // follows a numbered slot only: each event of the other ids keeps its own id.
    uint8_t EnterId(E id) {
        // An id the batch has numbered already is the common case; the rest is kept apart.
        if (cells_) {
            for (size_t cell = CellOf(id);; cell = (cell + 1) & ((size_t{1} << kCellBits) - 1)) {
                const uint8_t entry = cells_[cell];
                if (entry == 0) {
                    break;
                }
                if (slot_ids_[entry - 1] == id) {
                    return EnterSlot(id, static_cast<uint8_t>(entry - 1));
                }
            }
        }
        return EnterNewId(id);
    }
    static size_t CellOf(E id) {
        return (static_cast<uint32_t>(id) * 0x9E3779B1u) >> (32 - kCellBits);
    }
    // EnterId for an id without a numbered slot: numbers it while slots are left.
    [[gnu::noinline]] uint8_t EnterNewId(E id) {
        uint8_t slot = kOtherIds;
        if (!cells_) {
            cells_ = std::make_unique<uint8_t[]>(size_t{1} << kCellBits);
        }
        for (size_t cell = CellOf(id);; cell = (cell + 1) & ((size_t{1} << kCellBits) - 1)) {
            const uint8_t entry = cells_[cell];
            if (entry == 0) {
                if (slot_ids_.size() < kOtherIds) {
                    slot = static_cast<uint8_t>(slot_ids_.size());
                    slot_ids_.push_back(id);
                    cells_[cell] = static_cast<uint8_t>(slot + 1);
                }
                break;
            }
            if (slot_ids_[entry - 1] == id) {
                slot = static_cast<uint8_t>(entry - 1);
                break;
            }
        }
        if (slot == kOtherIds) {
            other_ids_.emplace_back(size_, id);
        }
        return EnterSlot(id, slot);
    }
    // Opens the run of the id in its slot and marks the slot present.
    uint8_t EnterSlot(E id, uint8_t slot) {
        run_open_ = slot != kOtherIds;
        run_id_ = id;
        run_slot_ = slot;
        if (!HasSlot(slot)) {
            present_[slot / 64] |= uint64_t{1} << (slot % 64);
            first_of_slot_[slot] = size_;
        }
        return slot;
    }
    // The id of an event in the slot of other ids.
    E OtherIdAt(size_t i) const {
        const auto at = std::lower_bound(
            other_ids_.begin(), other_ids_.end(), i,
            [](const std::pair<size_t, E>& entry, size_t key) { return entry.first < key; });
        return at->second;
    }

    std::vector<Block> blocks_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    uint64_t clears_ = 0;
    // The id of the last event posted, and its slot, while it is a numbered one.
    bool run_open_ = false;
    uint8_t run_slot_ = 0;
    E run_id_{};
    // The ids of the numbered slots, in the order the batch first saw them; kept when cleared.
    std::vector<E> slot_ids_;
    std::unique_ptr<uint8_t[]> cells_;
    // The slots the batch's events have, and where each one's events begin and end.
    std::array<uint64_t, 4> present_{};
    std::array<size_t, 256> first_of_slot_{};
    std::array<size_t, 256> last_of_slot_{};
    // Index and id of each event in the slot of other ids, by index.
    std::vector<std::pair<size_t, E>> other_ids_;
};

template <class E>
class CZREventListenerT {
public:
    using Event = CZREventT<E>;
    // One pass worth of events, in posting order.
    using Batch = CZREventBatchT<E>;

    CZREventListenerT() = default;
    CZREventListenerT(const CZREventListenerT&) = delete;
    CZREventListenerT& operator=(const CZREventListenerT&) = delete;
    // Leaves every event manager it is registered with.
    virtual ~CZREventListenerT();

    // Delivery ignores the results.
    virtual int32_t OnBatchBegin(const Batch& batch) { return 0; }
    virtual int32_t OnBatchEnd(const Batch& batch) { return 0; }
    virtual int32_t OnEvent(const Event& event) { return 0; }
    virtual int32_t OnFlushBegin() { return 0; }
    virtual int32_t OnFlushEnd() { return 0; }
    // Whether OnEvent can do anything with an event of this id. Delivery does not call OnEvent
    // for the others (the batch still reaches OnBatchBegin and OnBatchEnd whole). The answer
    // must depend on the id alone.
    virtual bool TakesEvent(E id) const { return true; }
    // Whether OnBatchBegin or OnBatchEnd look at events of the batch that this listener does not
    // take (whether the batch is empty aside). A manager fed with copies of another's events
    // (the kernel's chained manager) is spared the copies that none of its listeners takes,
    // unless one of them answers true. The answer must not change while the listener is
    // registered.
    virtual bool ReadsWholeBatch() const { return true; }

    // A disabled listener receives nothing, flush begin and end included.
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // A skipped listener sits out the current delivery; the flag is cleared at its flush end.
    bool IsSkipped() const { return skip_; }
    void SetSkip(bool skip) { skip_ = skip; }
    const std::set<CZREventManagerT<E>*>& GetEventManagers() const { return managers_; }
    // Whether events may have gone by without reaching this listener since the last call: it
    // joined or left a manager, sat out a delivery (disabled or skipped), or a manager dropped
    // events undelivered (posted while it delivered, or a dropped batch). Clears the flag. A
    // listener that keeps what it read from earlier events tells by it whether to read afresh.
    bool TakeMissedEvents() {
        const bool missed = missed_;
        missed_ = false;
        return missed;
    }

private:
    friend class CZREventManagerT<E>;

    bool skip_ = false;
    bool enabled_ = true;
    bool missed_ = true;
    std::set<CZREventManagerT<E>*> managers_;
};

// Handler table of a listener: event id -> member function of the listener. Filled when the
// listener is constructed; OnEvent forwards to Dispatch. Ids match exactly (a listener that wants
// a whole group tests IsKindOf itself).
template <class E, class Listener>
class CZREventHandlerTableT {
public:
    using Event = CZREventT<E>;

    template <class SpecificEvent>
    void Add(E id, int32_t (Listener::*handler)(const SpecificEvent&)) {
        Handler call = [handler](Listener& listener, const Event& event) -> int32_t {
            // An event of another class under this id is not the handler's to read.
            const auto* specific = hmp::framework::CachedCast<const SpecificEvent>(&event);
            return specific ? (listener.*handler)(*specific) : -1;
        };
        const auto at = Find(id);
        if (at != handlers_.end() && at->first == id) {
            at->second = std::move(call);  // a later entry replaces an earlier one
        } else {
            handlers_.emplace(at, id, std::move(call));
        }
    }

    bool Has(E id) const {
        const auto it = std::lower_bound(
            handlers_.begin(), handlers_.end(), id,
            [](const std::pair<E, Handler>& entry, E key) { return entry.first < key; });
        return it != handlers_.end() && it->first == id;
    }

    // The handler's result, or -1 when the id has no entry.
    int32_t Dispatch(Listener& listener, const Event& event) const {
        const E id = event.GetEventID();
        const auto it = std::lower_bound(
            handlers_.begin(), handlers_.end(), id,
            [](const std::pair<E, Handler>& entry, E key) { return entry.first < key; });
        return it == handlers_.end() || it->first != id ? -1 : it->second(listener, event);
    }

private:
    using Handler = std::function<int32_t(Listener&, const Event&)>;

    typename std::vector<std::pair<E, Handler>>::iterator Find(E id) {
        return std::lower_bound(
            handlers_.begin(), handlers_.end(), id,
            [](const std::pair<E, Handler>& entry, E key) { return entry.first < key; });
    }

    // Sorted by id.
    std::vector<std::pair<E, Handler>> handlers_;
};

template <class E>
class CZREventManagerT {
public:
    using Event = CZREventT<E>;
    using Listener = CZREventListenerT<E>;
    using Batch = typename Listener::Batch;

    // drop_while_delivering: events posted during this manager's own delivery are deleted instead
    // of queued. repeat_passes: events posted during a pass are delivered in a further pass.
    explicit CZREventManagerT(bool drop_while_delivering = true, bool repeat_passes = false);
    CZREventManagerT(const CZREventManagerT&) = delete;
    CZREventManagerT& operator=(const CZREventManagerT&) = delete;
    // Leaves every listener's set; queued events are deleted undelivered.
    virtual ~CZREventManagerT();

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    const std::vector<Listener*>& GetListeners() const { return listeners_; }

    // Takes ownership of the event. Nothing is delivered unless deliver_now is set.
    virtual void PostEvent(std::unique_ptr<Event> event, bool deliver_now = false);
    // This manager's own posting rule for a non-null event of the given id (as the event
    // answers it), not delivered now.
    void QueueEvent(std::unique_ptr<Event> event, E id) {
        if (!(delivering_ && drop_while_delivering_)) {
            batches_.back().push_back(std::move(event), id);
        } else {
            MarkListenersMissed();
        }
    }
    void Flush();
    // Deletes the events of the batch and empties it.
    void DropBatch(Batch& batch) {
        if (!batch.empty()) {
            MarkListenersMissed();
        }
        batch.clear();
        ++generation_;
    }
    // Moves on each time a batch is delivered or dropped: a listener that reads the pending
    // events ahead of their delivery tells by it whether they are still the ones it read.
    uint64_t GetBatchGeneration() const { return generation_; }
    // The batch that posts go to between deliveries.
    Batch& GetFirstBatch() { return batches_.front(); }
    bool IsDelivering() const { return delivering_; }
    bool HasListeners() const { return !listeners_.empty(); }
    // Whether a listener, enabled or not, takes events of this id or reads whole batches. The
    // answer is kept per id until the listeners change.
    bool HasListenerFor(E id) const {
        const ListenedAnswer& answer = listened_answers_[ListenedSlot(id)];
        return answer.known && answer.id == id ? answer.listened : AnswerListenerFor(id);
    }
    // During a delivery: the pass being delivered has posted events, so another pass follows.
    bool HasNextPass() const {
        return delivering_ && repeat_passes_ && batches_.size() > 1 && !batches_.back().empty();
    }
    bool DropsWhileDelivering() const { return drop_while_delivering_; }
    bool RepeatsPasses() const { return repeat_passes_; }

private:
    friend class CZREventListenerT<E>;

    // The listener's destructor runs: it leaves the list, and a delivery in progress stops
    // calling it (its copy of the list still holds the pointer).
    void ListenerDestroyed(Listener* listener);
    bool IsGone(const Listener* listener) const { return gone_.count(listener) != 0; }
    bool IsActive(const Listener* listener) const {
        return !IsGone(listener) && listener->enabled_ && !listener->skip_;
    }
    // Hands the listener the events of the batch it takes, in posting order.
    void Deliver(Listener* listener, const Batch& batch);
    void MarkListenersMissed() {
        for (Listener* listener : listeners_) {
            listener->missed_ = true;
        }
    }

    bool drop_while_delivering_;
    bool repeat_passes_;
    bool delivering_ = false;
    uint64_t generation_ = 0;
    std::list<Batch> batches_;
    // Delivered batches, emptied, for the next passes to post to.
    std::list<Batch> spare_;
    std::vector<Listener*> listeners_;
    // Listeners destroyed during the running delivery.
    std::set<const Listener*> gone_;
    // HasListenerFor's answers by id, sorted; emptied when a listener joins or leaves.
    mutable std::vector<std::pair<E, bool>> listened_ids_;
    // The same answers in slots picked by the id, asked first; emptied with them.
    struct ListenedAnswer {
        E id{};
        bool listened = false;
        bool known = false;
    };
    static constexpr unsigned kListenedBits = 6;
    static size_t ListenedSlot(E id) {
        return (static_cast<uint32_t>(id) * 0x9E3779B1u) >> (32 - kListenedBits);
    }
    mutable std::array<ListenedAnswer, size_t{1} << kListenedBits> listened_answers_{};
    // HasListenerFor past its slots: looks the answer up and keeps it.
    bool AnswerListenerFor(E id) const;
    void ForgetListened() {
        listened_ids_.clear();
        listened_answers_.fill(ListenedAnswer{});
    }
};

template <class E>
CZREventListenerT<E>::~CZREventListenerT() {
    const auto managers = managers_;
    for (CZREventManagerT<E>* manager : managers) {
        manager->ListenerDestroyed(this);
    }
    managers_.clear();
}

template <class E>
CZREventManagerT<E>::CZREventManagerT(bool drop_while_delivering, bool repeat_passes)
    : drop_while_delivering_(drop_while_delivering), repeat_passes_(repeat_passes) {
    batches_.emplace_back();
}

template <class E>
CZREventManagerT<E>::~CZREventManagerT() {
    for (Listener* listener : listeners_) {
        listener->managers_.erase(this);
    }
}

template <class E>
void CZREventManagerT<E>::AddListener(Listener* listener) {
    if (!listener) {
        return;
    }
    for (const Listener* known : listeners_) {
        if (known == listener) {
            return;
        }
    }
    gone_.erase(listener);  // a new listener at the address of a destroyed one
    listeners_.push_back(listener);
    ForgetListened();
    listener->managers_.insert(this);
    listener->missed_ = true;
}

template <class E>
void CZREventManagerT<E>::RemoveListener(Listener* listener) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (*it == listener) {
            listener->managers_.erase(this);
            listener->missed_ = true;
            listeners_.erase(it);
            ForgetListened();
            return;
        }
    }
}

template <class E>
bool CZREventManagerT<E>::AnswerListenerFor(E id) const {
    const auto at =
        std::lower_bound(listened_ids_.begin(), listened_ids_.end(), id,
                         [](const std::pair<E, bool>& entry, E key) { return entry.first < key; });
    bool listened = false;
    if (at != listened_ids_.end() && at->first == id) {
        listened = at->second;
    } else {
        listened =
            std::any_of(listeners_.begin(), listeners_.end(), [id](const Listener* listener) {
                return listener->ReadsWholeBatch() || listener->TakesEvent(id);
            });
        listened_ids_.emplace(at, id, listened);
    }
    listened_answers_[ListenedSlot(id)] = ListenedAnswer{id, listened, true};
    return listened;
}

template <class E>
void CZREventManagerT<E>::ListenerDestroyed(Listener* listener) {
    RemoveListener(listener);
    if (delivering_) {
        gone_.insert(listener);
    }
}

template <class E>
void CZREventManagerT<E>::Deliver(Listener* listener, const Batch& batch) {
    if (batch.empty() || IsGone(listener)) {
        return;
    }
    // What the listener takes, by slot: 0 not asked yet, 1 no, 2 yes. The slots the batch has
    // are asked first, and the walk covers the events from the first to the last of the slots
    // taken; a listener that takes none has its walk spared. Ids in the slot of other ids are
    // asked event by event.
    enum : uint8_t { kUnknown, kNo, kYes };
    std::array<uint8_t, 256> takes{};
    size_t from = batch.size();
    size_t to = 0;
    batch.ForEachSlot([&](uint8_t slot) {
        const bool taken = slot == Batch::kOtherIds || listener->TakesEvent(batch.SlotId(slot));
        if (slot != Batch::kOtherIds) {
            takes[slot] = taken ? kYes : kNo;
        }
        if (taken) {
            from = std::min(from, batch.FirstOfSlot(slot));
            to = std::max(to, batch.LastOfSlot(slot) + 1);
        }
    });
    // A listener may empty, refill or add to the batch: the walk then goes on to its end, and
    // slots new to the walk are asked as met.
    const uint64_t clears = batch.GetClearCount();
    const size_t size = batch.size();
    // Block by block, the size read again after each call: a listener that drops the batch it is
    // handed ends the walk cleanly. While the batch keeps its size and clear count, the arrays of
    // the block being walked stay where they are; once changed, they are read again after every
    // call.
    size_t i = from;
    while (i < std::min(to, batch.size())) {
        const size_t block = i / Batch::kBlock;
        const size_t base = block * Batch::kBlock;
        const size_t end = std::min({to, batch.size(), base + Batch::kBlock}) - base;
        const uint8_t* const slot_at = batch.SlotsOfBlock(block);
        const typename Batch::value_type* const events = batch.EventsOfBlock(block);
        size_t at = i - base;
        while (at < end) {
            const uint8_t slot = slot_at[at++];
            if (takes[slot] != kYes) {
                if (takes[slot] == kNo) {
                    continue;
                }
                if (slot == Batch::kOtherIds) {
                    if (!listener->TakesEvent(batch.IdAt(base + at - 1))) {
                        continue;
                    }
                } else {
                    takes[slot] = listener->TakesEvent(batch.SlotId(slot)) ? kYes : kNo;
                    if (takes[slot] == kNo) {
                        continue;
                    }
                }
            }
            listener->OnEvent(*events[at - 1]);
            if (!gone_.empty() && IsGone(listener)) {
                return;
            }
            if (batch.GetClearCount() != clears || batch.size() != size) {
                to = std::numeric_limits<size_t>::max();
                break;
            }
        }
        i = base + at;
    }
}

template <class E>
void CZREventManagerT<E>::PostEvent(std::unique_ptr<Event> event, bool deliver_now) {
    if (event && !(delivering_ && drop_while_delivering_)) {
        batches_.back().push_back(std::move(event));
    } else if (event) {
        MarkListenersMissed();
    }
    if (deliver_now) {
        Flush();
    }
}

template <class E>
void CZREventManagerT<E>::Flush() {
    if (delivering_) {
        return;
    }
    delivering_ = true;

    // Every step walks a copy, so listeners may register or leave while they are called.
    const std::vector<Listener*> at_begin = listeners_;
    for (Listener* listener : at_begin) {
        if (IsActive(listener)) {
            listener->OnFlushBegin();
        }
    }

    do {
        // Collects what this pass posts, in a batch emptied by an earlier pass where there is one.
        if (spare_.empty()) {
            batches_.emplace_back();
        } else {
            batches_.splice(batches_.end(), spare_, spare_.begin());
        }
        const Batch& batch = batches_.front();
        const std::vector<Listener*> pass = listeners_;
        for (Listener* listener : pass) {
            if (!IsActive(listener)) {
                if (!batch.empty() && !IsGone(listener)) {
                    listener->missed_ = true;
                }
                continue;
            }
            listener->OnBatchBegin(batch);
            Deliver(listener, batch);
            if (!IsGone(listener)) {
                listener->OnBatchEnd(batch);
            }
        }
        batches_.front().clear();  // deletes the delivered events
        spare_.splice(spare_.end(), batches_, batches_.begin());
        ++generation_;
    } while (repeat_passes_ && !batches_.front().empty());

    const std::vector<Listener*> at_end = listeners_;
    for (Listener* listener : at_end) {
        if (IsActive(listener)) {
            listener->OnFlushEnd();
        }
    }
    for (Listener* listener : at_end) {
        if (!IsGone(listener)) {
            listener->skip_ = false;
        }
    }
    // Without repeated passes, what listeners posted during the pass is not delivered.
    DropBatch(batches_.front());

    gone_.clear();
    delivering_ = false;
}
