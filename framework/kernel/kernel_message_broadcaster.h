#pragma once
// The kernel's immediate message channel: an ordered list of observers, each of which knows the
// broadcaster it listens to.

#include <cstdint>
#include <vector>

class CZRKernelMessageBroadcaster;

class CZRKernelMessageObserver {
public:
    CZRKernelMessageObserver() = default;
    CZRKernelMessageObserver(const CZRKernelMessageObserver&) = delete;
    CZRKernelMessageObserver& operator=(const CZRKernelMessageObserver&) = delete;
    // Leaves its broadcaster.
    virtual ~CZRKernelMessageObserver();

    virtual void OnKernelMessage(int32_t message) = 0;
    // Null once the broadcaster is gone.
    CZRKernelMessageBroadcaster* GetBroadcaster() const { return broadcaster_; }

private:
    friend class CZRKernelMessageBroadcaster;
    CZRKernelMessageBroadcaster* broadcaster_ = nullptr;
};

class CZRKernelMessageBroadcaster {
public:
    CZRKernelMessageBroadcaster() = default;
    CZRKernelMessageBroadcaster(const CZRKernelMessageBroadcaster&) = delete;
    CZRKernelMessageBroadcaster& operator=(const CZRKernelMessageBroadcaster&) = delete;
    // Clears every observer's back pointer before the list goes.
    ~CZRKernelMessageBroadcaster();

    // An observer listens to one broadcaster at a time; adding it here moves it.
    void AddObserver(CZRKernelMessageObserver* observer);
    void RemoveObserver(CZRKernelMessageObserver* observer);
    const std::vector<CZRKernelMessageObserver*>& GetObservers() const { return observers_; }
    // Calls every observer in list order; one removed meanwhile is not called.
    void Broadcast(int32_t message);

private:
    std::vector<CZRKernelMessageObserver*> observers_;
};
