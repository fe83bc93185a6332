#include "framework/kernel/kernel_message_broadcaster.h"

#include <algorithm>

CZRKernelMessageObserver::~CZRKernelMessageObserver() {
    if (m_broadcaster) {
        m_broadcaster->RemoveObserver(this);
    }
}

CZRKernelMessageBroadcaster::~CZRKernelMessageBroadcaster() {
    for (CZRKernelMessageObserver* observer : m_observers) {
        observer->m_broadcaster = nullptr;
    }
    m_observers.clear();
}

void CZRKernelMessageBroadcaster::AddObserver(CZRKernelMessageObserver* observer) {
    if (!observer || observer->m_broadcaster == this) {
        return;
    }
    if (observer->m_broadcaster) {
        observer->m_broadcaster->RemoveObserver(observer);
    }
    m_observers.push_back(observer);
    observer->m_broadcaster = this;
}

void CZRKernelMessageBroadcaster::RemoveObserver(CZRKernelMessageObserver* observer) {
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found == m_observers.end()) {
        return;
    }
    m_observers.erase(found);
    observer->m_broadcaster = nullptr;
}

void CZRKernelMessageBroadcaster::Broadcast(int32_t message) {
    const std::vector<CZRKernelMessageObserver*> observers = m_observers;
    for (CZRKernelMessageObserver* observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
            observer->OnKernelMessage(message);
        }
    }
}
