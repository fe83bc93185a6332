#include "framework/kernel/broadcaster.h"

#include <algorithm>

namespace {

template <typename T>
bool Contains(const std::vector<T*>& items, const T* item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

template <typename T>
bool Erase(std::vector<T*>& items, const T* item) {
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) {
        return false;
    }
    items.erase(it);
    return true;
}

}  // namespace

// One running delivery: the copy of the listeners it walks. Listeners destroyed during the walk
// are blanked out of every copy, and the broadcaster's own destruction is flagged, so a walk
// never touches freed memory.
struct CZRBroadcaster::Walk {
    std::vector<CZRListener*> listeners;
    Walk* outer = nullptr;
    bool broadcaster_destroyed = false;
};

CZRBroadcaster::~CZRBroadcaster() {
    for (Walk* walk = walks_; walk != nullptr; walk = walk->outer) {
        walk->broadcaster_destroyed = true;
    }
    for (CZRListener* listener : listeners_) {
        Erase(listener->broadcasters_, this);
    }
    listeners_.clear();
}

const ClassID* CZRBroadcaster::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRBroadcaster);
}

void CZRBroadcaster::AddListener(CZRListener* listener) {
    if (listener == nullptr || Contains(listeners_, listener)) {
        return;
    }
    listeners_.push_back(listener);
    listener->AddBroadcaster(this);
}

void CZRBroadcaster::RemoveListener(CZRListener* listener) {
    if (listener == nullptr || !Erase(listeners_, listener)) {
        return;
    }
    Erase(listener->broadcasters_, this);
}

void CZRBroadcaster::ForgetListener(CZRListener* listener) {
    for (Walk* walk = walks_; walk != nullptr; walk = walk->outer) {
        std::replace(walk->listeners.begin(), walk->listeners.end(), listener,
                     static_cast<CZRListener*>(nullptr));
    }
    RemoveListener(listener);
    // Whatever an override of RemoveListener did, the dying listener must be gone from both
    // sides.
    Erase(listeners_, listener);
    Erase(listener->broadcasters_, this);
}

bool CZRBroadcaster::SendMessage(CZRNotification* message) {
    return Deliver(message, true);
}

void CZRBroadcaster::BroadcastMessage(CZRNotification* message) {
    Deliver(message, false);
}

bool CZRBroadcaster::Deliver(CZRNotification* message, bool stop_when_handled) {
    // Listeners may add or remove listeners meanwhile: the walk goes over a copy, so a listener
    // removed (but still alive) later in the copy is still called in this walk.
    Walk walk;
    walk.listeners = listeners_;
    walk.outer = walks_;
    walks_ = &walk;
    broadcasting_ = true;

    bool handled = false;
    for (size_t i = 0; i < walk.listeners.size(); ++i) {
        CZRListener* listener = walk.listeners[i];
        if (listener == nullptr || !listener->enabled_) {
            continue;
        }
        const bool was_in_notification = listener->in_notification_;
        listener->in_notification_ = true;
        const bool result = listener->OnNotify(this, message);
        if (walk.broadcaster_destroyed) {
            return stop_when_handled && result;
        }
        if (walk.listeners[i] != nullptr) {
            listener->in_notification_ = was_in_notification;
        }
        if (result && stop_when_handled) {
            handled = true;
            break;
        }
    }

    walks_ = walk.outer;
    broadcasting_ = walks_ != nullptr;
    return handled;
}

CZRListener::~CZRListener() {
    while (!broadcasters_.empty()) {
        broadcasters_.back()->ForgetListener(this);
    }
}

const ClassID* CZRListener::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRListener);
}

void CZRListener::AddBroadcaster(CZRBroadcaster* broadcaster) {
    if (broadcaster == nullptr || Contains(broadcasters_, broadcaster)) {
        return;
    }
    broadcasters_.push_back(broadcaster);
    broadcaster->AddListener(this);
}
