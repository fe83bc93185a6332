/*
 * Keeps a two-way link: an observer is in the list exactly while its back pointer names this
 * broadcaster. Either side's destructor undoes the link, so neither keeps a pointer to a destroyed
 * partner.
 */
#include "framework/kernel/kernel_message_broadcaster.h"

#include <algorithm>

CZRKernelMessageObserver::~CZRKernelMessageObserver() {
    if (broadcaster_) {
        broadcaster_->RemoveObserver(this);
    }
}

CZRKernelMessageBroadcaster::~CZRKernelMessageBroadcaster() {
    for (CZRKernelMessageObserver* observer : observers_) {
        observer->broadcaster_ = nullptr;
    }
    observers_.clear();
}

void CZRKernelMessageBroadcaster::AddObserver(CZRKernelMessageObserver* observer) {
    if (!observer || observer->broadcaster_ == this) {
        return;
    }
    // Leaves the old list first, because RemoveObserver nulls the back pointer that is set below.
    if (observer->broadcaster_) {
        observer->broadcaster_->RemoveObserver(observer);
    }
    observers_.push_back(observer);
    observer->broadcaster_ = this;
}

void CZRKernelMessageBroadcaster::RemoveObserver(CZRKernelMessageObserver* observer) {
    const auto found = std::find(observers_.begin(), observers_.end(), observer);
    if (found == observers_.end()) {
        return;
    }
    observers_.erase(found);
    observer->broadcaster_ = nullptr;
}

void CZRKernelMessageBroadcaster::Broadcast(int32_t message) {
    // Walks a copy, since a callback may add or remove observers and so invalidate iterators into
    // the live list; an observer added meanwhile does not get this message.
    const std::vector<CZRKernelMessageObserver*> observers = observers_;
    for (CZRKernelMessageObserver* observer : observers) {
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
            observer->OnKernelMessage(message);
        }
    }
}
