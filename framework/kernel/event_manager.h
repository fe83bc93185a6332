#pragma once
// Deferred, batched event delivery: events are queued when posted and handed to the listeners
// only when the manager is flushed, one batch per pass.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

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
};

template <class E>
class CZREventListenerT {
public:
    using Event = CZREventT<E>;
    // One pass worth of events, in posting order.
    using Batch = std::vector<std::unique_ptr<Event>>;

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

    // A disabled listener receives nothing, flush begin and end included.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // A skipped listener sits out the current delivery; the flag is cleared at its flush end.
    bool IsSkipped() const { return m_skip; }
    void SetSkip(bool skip) { m_skip = skip; }
    const std::set<CZREventManagerT<E>*>& GetEventManagers() const { return m_managers; }

private:
    friend class CZREventManagerT<E>;

    bool m_skip = false;
    bool m_enabled = true;
    std::set<CZREventManagerT<E>*> m_managers;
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
        m_handlers[id] = [handler](Listener& listener, const Event& event) -> int32_t {
            // An event of another class under this id is not the handler's to read.
            const auto* specific = dynamic_cast<const SpecificEvent*>(&event);
            return specific ? (listener.*handler)(*specific) : -1;
        };
    }

    // The handler's result, or -1 when the id has no entry.
    int32_t Dispatch(Listener& listener, const Event& event) const {
        const auto it = m_handlers.find(event.GetEventID());
        return it == m_handlers.end() ? -1 : it->second(listener, event);
    }

    bool Contains(E id) const { return m_handlers.count(id) != 0; }

private:
    std::map<E, std::function<int32_t(Listener&, const Event&)>> m_handlers;
};

template <class E>
class CZREventManagerT {
public:
    using Event = CZREventT<E>;
    using Listener = CZREventListenerT<E>;
    using Batch = typename Listener::Batch;

    // dropWhileDelivering: events posted during this manager's own delivery are deleted instead
    // of queued. repeatPasses: events posted during a pass are delivered in a further pass.
    explicit CZREventManagerT(bool dropWhileDelivering = true, bool repeatPasses = false);
    CZREventManagerT(const CZREventManagerT&) = delete;
    CZREventManagerT& operator=(const CZREventManagerT&) = delete;
    // Leaves every listener's set; queued events are deleted undelivered.
    virtual ~CZREventManagerT();

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    const std::vector<Listener*>& GetListeners() const { return m_listeners; }

    // Takes ownership of the event. Nothing is delivered unless deliverNow is set.
    virtual void PostEvent(std::unique_ptr<Event> event, bool deliverNow = false);
    void Flush();
    // Deletes the events of the batch and empties it.
    void DropBatch(Batch& batch) { batch.clear(); }
    // The batch that posts go to between deliveries.
    Batch& GetFirstBatch() { return m_batches.front(); }
    bool IsDelivering() const { return m_delivering; }
    bool DropsWhileDelivering() const { return m_dropWhileDelivering; }
    bool RepeatsPasses() const { return m_repeatPasses; }

private:
    friend class CZREventListenerT<E>;

    // The listener's destructor runs: it leaves the list, and a delivery in progress stops
    // calling it (its copy of the list still holds the pointer).
    void ListenerDestroyed(Listener* listener);
    bool IsGone(const Listener* listener) const { return m_gone.count(listener) != 0; }
    bool IsActive(const Listener* listener) const {
        return !IsGone(listener) && listener->m_enabled && !listener->m_skip;
    }

    bool m_dropWhileDelivering;
    bool m_repeatPasses;
    bool m_delivering = false;
    std::list<Batch> m_batches;
    std::vector<Listener*> m_listeners;
    // Listeners destroyed during the running delivery.
    std::set<const Listener*> m_gone;
};

template <class E>
CZREventListenerT<E>::~CZREventListenerT() {
    const auto managers = m_managers;
    for (CZREventManagerT<E>* manager : managers) {
        manager->ListenerDestroyed(this);
    }
    m_managers.clear();
}

template <class E>
CZREventManagerT<E>::CZREventManagerT(bool dropWhileDelivering, bool repeatPasses)
    : m_dropWhileDelivering(dropWhileDelivering), m_repeatPasses(repeatPasses) {
    m_batches.emplace_back();
}

template <class E>
CZREventManagerT<E>::~CZREventManagerT() {
    for (Listener* listener : m_listeners) {
        listener->m_managers.erase(this);
    }
}

template <class E>
void CZREventManagerT<E>::AddListener(Listener* listener) {
    if (!listener) {
        return;
    }
    for (const Listener* known : m_listeners) {
        if (known == listener) {
            return;
        }
    }
    m_gone.erase(listener);  // a new listener at the address of a destroyed one
    m_listeners.push_back(listener);
    listener->m_managers.insert(this);
}

template <class E>
void CZREventManagerT<E>::RemoveListener(Listener* listener) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (*it == listener) {
            listener->m_managers.erase(this);
            m_listeners.erase(it);
            return;
        }
    }
}

template <class E>
void CZREventManagerT<E>::ListenerDestroyed(Listener* listener) {
    RemoveListener(listener);
    if (m_delivering) {
        m_gone.insert(listener);
    }
}

template <class E>
void CZREventManagerT<E>::PostEvent(std::unique_ptr<Event> event, bool deliverNow) {
    if (event && !(m_delivering && m_dropWhileDelivering)) {
        m_batches.back().push_back(std::move(event));
    }
    if (deliverNow) {
        Flush();
    }
}

template <class E>
void CZREventManagerT<E>::Flush() {
    if (m_delivering) {
        return;
    }
    m_delivering = true;

    // Every step walks a copy, so listeners may register or leave while they are called.
    const std::vector<Listener*> atBegin = m_listeners;
    for (Listener* listener : atBegin) {
        if (IsActive(listener)) {
            listener->OnFlushBegin();
        }
    }

    do {
        m_batches.emplace_back();  // collects what this pass posts
        const Batch& batch = m_batches.front();
        const std::vector<Listener*> pass = m_listeners;
        for (Listener* listener : pass) {
            if (!IsActive(listener)) {
                continue;
            }
            listener->OnBatchBegin(batch);
            for (const auto& event : batch) {
                if (IsGone(listener)) {
                    break;
                }
                listener->OnEvent(*event);
            }
            if (!IsGone(listener)) {
                listener->OnBatchEnd(batch);
            }
        }
        m_batches.pop_front();  // deletes the delivered events
    } while (m_repeatPasses && !m_batches.front().empty());

    const std::vector<Listener*> atEnd = m_listeners;
    for (Listener* listener : atEnd) {
        if (IsActive(listener)) {
            listener->OnFlushEnd();
        }
    }
    for (Listener* listener : atEnd) {
        if (!IsGone(listener)) {
            listener->m_skip = false;
        }
    }
    // Without repeated passes, what listeners posted during the pass is not delivered.
    DropBatch(m_batches.front());

    m_gone.clear();
    m_delivering = false;
}
