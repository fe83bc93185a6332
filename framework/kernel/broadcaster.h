#pragma once
// Immediate many-to-many notification: a broadcaster calls the listeners registered with it at
// once and synchronously. Each registration is recorded on both sides, and either side's
// destruction removes it from the other.

#include <cstddef>
#include <vector>

#include "framework/kernel/notification.h"
#include "framework/kernel/pointer_index.h"
#include "framework/services/class_id.h"

class CZRListener;

class CZRBroadcaster : public virtual RTTIObject {
public:
    CZRBroadcaster() = default;
    ~CZRBroadcaster() override;
    CZRBroadcaster(const CZRBroadcaster&) = delete;
    CZRBroadcaster& operator=(const CZRBroadcaster&) = delete;

    const ClassID* GetTypeDescriptor() const override;

    // Nothing for null or an already registered listener.
    virtual void AddListener(CZRListener* listener);
    virtual void RemoveListener(CZRListener* listener);
    // Calls the enabled listeners in order until one handles the message; true when one did.
    virtual bool SendMessage(CZRNotification* message);
    // Calls every enabled listener.
    virtual void BroadcastMessage(CZRNotification* message);

    bool IsBroadcasting() const { return broadcasting_; }
    // The registered listeners, in registration order.
    const std::vector<CZRListener*>& GetListeners() const;

private:
    struct Walk;
    friend class CZRListener;

    bool Deliver(CZRNotification* message, bool stop_when_handled);
    // Called by a listener's destructor, so that running walks never call it again.
    void ForgetListener(CZRListener* listener);
    // The listener's place in listeners_, or npos.
    size_t Find(const CZRListener* listener) const;
    // Blanks the listener's entry; false when it was not registered.
    bool Unregister(const CZRListener* listener);
    // Squeezes the blanked entries out and renumbers the index.
    void Compact() const;

    // A style shared by every row and cell of a large grid has hundreds of thousands of
    // listeners: registration and removal must not walk or shift the whole list. Removed
    // entries are blanked and squeezed out once they are half the list; long lists keep an
    // index from listener to place.
    mutable std::vector<CZRListener*> listeners_;
    mutable size_t blanks_ = 0;
    mutable hmp::framework::PointerIndex index_;
    bool broadcasting_ = false;
    Walk* walks_ = nullptr;  // innermost running delivery, linked to the enclosing ones
};

class CZRListener : public virtual RTTIObject {
public:
    CZRListener() = default;
    ~CZRListener() override;
    CZRListener(const CZRListener&) = delete;
    CZRListener& operator=(const CZRListener&) = delete;

    const ClassID* GetTypeDescriptor() const override;

    // True when the message was handled. The message may be null.
    virtual bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) = 0;
    // True while a broadcaster is inside a call to OnNotify.
    virtual bool IsHandlingMessage() const { return in_notification_; }

    // Registers with the broadcaster (both sides); nothing when already registered.
    void AddBroadcaster(CZRBroadcaster* broadcaster);

    // A disabled listener is skipped by every broadcaster.
    void EnableListening(bool enabled) { enabled_ = enabled; }
    bool IsListening() const { return enabled_; }
    // The broadcasters this listener is registered with, in registration order.
    const std::vector<CZRBroadcaster*>& GetBroadcasters() const { return broadcasters_; }

private:
    friend class CZRBroadcaster;

    std::vector<CZRBroadcaster*> broadcasters_;
    bool enabled_ = true;
    bool in_notification_ = false;
};
