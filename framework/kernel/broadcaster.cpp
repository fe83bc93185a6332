#include "framework/kernel/broadcaster.h"

#include <algorithm>

namespace {

// Lists up to this long are searched; longer ones keep an index.
constexpr size_t kIndexFrom = 32;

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
        if (listener != nullptr) {
            listener->broadcasters_.EraseLast(this);
        }
    }
    listeners_.clear();
    index_.reset();
}

const ClassID* CZRBroadcaster::GetTypeDescriptor() const {
    return ZR_CLASS_ID(CZRBroadcaster);
}

const hmp::framework::SmallPtrList<CZRListener>& CZRBroadcaster::GetListeners() const {
    if (blanks_ > 0) {
        Compact();
    }
    return listeners_;
}

bool CZRBroadcaster::IsFirstOf(const CZRListener* listener) const {
    return !listener->broadcasters_.empty() && listener->broadcasters_[0] == this;
}

size_t CZRBroadcaster::Find(const CZRListener* listener) const {
    // The listener's note of its place is right, whatever its age, when it names the listener:
    // a listener is listed once.
    if (IsFirstOf(listener)) {
        const size_t place = listener->first_place_;
        if (place < listeners_.size() && listeners_[place] == listener) {
            return place;
        }
    }
    if (index_) {
        return index_->Find(listener);
    }
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    return found == listeners_.end() ? static_cast<size_t>(-1)
                                     : static_cast<size_t>(found - listeners_.begin());
}

bool CZRBroadcaster::Unregister(const CZRListener* listener) {
    const size_t place = Find(listener);
    if (place == static_cast<size_t>(-1)) {
        return false;
    }
    listeners_[place] = nullptr;
    // The index holds the other listeners only, and is small: no need to know which this was.
    if (index_) {
        index_->Erase(listener);
    }
    ++blanks_;
    if (size_t{blanks_} * 2 > listeners_.size()) {
        Compact();
    }
    return true;
}

void CZRBroadcaster::Compact() const {
    listeners_.RemoveNulls();
    blanks_ = 0;
    const bool indexed = listeners_.size() > kIndexFrom;
    if (!indexed) {
        index_.reset();
    } else if (!index_) {
        index_ = std::make_unique<hmp::framework::PointerIndex>();
    } else {
        index_->Clear();
    }
    for (size_t i = 0; i < listeners_.size(); ++i) {
        CZRListener* listener = listeners_[i];
        if (IsFirstOf(listener)) {
            listener->first_place_ = static_cast<uint32_t>(i);
        } else if (indexed) {
            index_->Set(listener, i);
        }
    }
}

void CZRBroadcaster::AddListener(CZRListener* listener) {
    // Registration is two-sided: a listener that lists no broadcaster is not listed here, and
    // a new one (a grid's cells, by the hundred thousand) needs no search. A listener may list
    // many (a draw manager hears every drawing), so its own list is never searched.
    if (listener == nullptr ||
        (!listener->broadcasters_.empty() && Find(listener) != static_cast<size_t>(-1))) {
        return;
    }
    // This is the listener's first broadcaster when it lists none yet, or only this one (its
    // own AddBroadcaster has just put it there).
    const bool first = listener->broadcasters_.empty() || IsFirstOf(listener);
    listeners_.push_back(listener);
    const size_t place = listeners_.size() - 1;
    if (first) {
        listener->first_place_ = static_cast<uint32_t>(place);
    }
    if (index_) {
        if (!first) {
            index_->Set(listener, place);
        }
    } else if (listeners_.size() > kIndexFrom) {
        Compact();
    }
    // Registration is two-sided: a listener this broadcaster did not know does not list it,
    // unless its own AddBroadcaster has just put it last.
    if (listener->broadcasters_.empty() || listener->broadcasters_.back() != this) {
        listener->broadcasters_.push_back(this);
    }
}

void CZRBroadcaster::RemoveListener(CZRListener* listener) {
    if (listener == nullptr || !Unregister(listener)) {
        return;
    }
    listener->broadcasters_.EraseLast(this);
}

void CZRBroadcaster::ForgetListener(CZRListener* listener) {
    for (Walk* walk = walks_; walk != nullptr; walk = walk->outer) {
        std::replace(walk->listeners.begin(), walk->listeners.end(), listener,
                     static_cast<CZRListener*>(nullptr));
    }
    RemoveListener(listener);
    // Whatever an override of RemoveListener did, the dying listener must be gone from both
    // sides. Each side lists a registration once and both change together, so when this side
    // no longer lists the listener, its own list holds this broadcaster at most where the
    // destructor found it, last: no search through a listener of many broadcasters.
    if (Unregister(listener)) {
        listener->broadcasters_.EraseLast(this);
    } else if (!listener->broadcasters_.empty() && listener->broadcasters_.back() == this) {
        listener->broadcasters_.pop_back();
    }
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
    walk.listeners.assign(listeners_.begin(), listeners_.end());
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
    if (broadcaster == nullptr || broadcasters_.Contains(broadcaster)) {
        return;
    }
    broadcasters_.push_back(broadcaster);
    broadcaster->AddListener(this);
}
