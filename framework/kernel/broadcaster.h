#pragma once
// Immediate many-to-many notification: a broadcaster calls the listeners registered with it at
// once and synchronously. Each registration is recorded on both sides, and either side's
// destruction removes it from the other.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/kernel/notification.h"
#include "framework/kernel/pointer_index.h"
#include "framework/services/class_id.h"

class CZRListener;

namespace hmp::framework {

// A list of pointers that keeps its first two entries inside itself: most listeners hear one or
// two broadcasters and most broadcasters (a drawing's handle zones) have one or two listeners,
// and a chart or grid has hundreds of thousands of them, so their lists take no block of their
// own. Longer lists move to the heap. It reads like a vector and compares with one.
template <class T>
class SmallPtrList {
public:
    using value_type = T*;
    using const_iterator = T* const*;
    using iterator = const_iterator;

    SmallPtrList() = default;
    SmallPtrList(const SmallPtrList& other) { Append(other.begin(), other.end()); }
    SmallPtrList& operator=(const SmallPtrList& other) {
        if (this != &other) {
            clear();
            Append(other.begin(), other.end());
        }
        return *this;
    }
    ~SmallPtrList() { Release(); }

    const_iterator begin() const { return Data(); }
    const_iterator end() const { return Data() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* operator[](size_t i) const { return Data()[i]; }
    T*& operator[](size_t i) { return Data()[i]; }
    T* back() const { return Data()[size_ - 1]; }

    void push_back(T* item) {
        if (size_ == capacity_) {
            Grow();
        }
        Data()[size_++] = item;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    // Removes the last entry equal to item; false when there is none.
    bool EraseLast(const T* item) {
        T** data = Data();
        for (uint32_t i = size_; i > 0; --i) {
            if (data[i - 1] == item) {
                std::copy(data + i, data + size_, data + i - 1);
                --size_;
                return true;
            }
        }
        return false;
    }
    bool Contains(const T* item) const { return std::find(begin(), end(), item) != end(); }
    // Squeezes out the null entries, keeping the others' order.
    void RemoveNulls() {
        T** data = Data();
        size_ = static_cast<uint32_t>(std::remove(data, data + size_, nullptr) - data);
    }

    operator std::vector<T*>() const { return std::vector<T*>(begin(), end()); }
    friend bool operator==(const SmallPtrList& a, const SmallPtrList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const SmallPtrList& a, const std::vector<T*>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr uint32_t kInline = 2;
    // The first heap block: a list past two mostly stays short (a bar hears its style and its
    // four zones), so it moves once rather than growing through four.
    static constexpr uint32_t kFirstHeap = 8;

    bool OnHeap() const { return capacity_ > kInline; }
    T** Data() { return OnHeap() ? heap_ : inline_; }
    T* const* Data() const { return OnHeap() ? heap_ : inline_; }
    void Append(const_iterator first, const_iterator last) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }
    void Grow() {
        const uint32_t capacity = OnHeap() ? capacity_ * 2 : kFirstHeap;
        auto* grown = new T*[capacity];
        std::copy(begin(), end(), grown);
        Release();
        heap_ = grown;
        capacity_ = capacity;
    }
    void Release() {
        if (OnHeap()) {
            delete[] heap_;
            capacity_ = kInline;
        }
    }

    union {
        T* inline_[kInline] = {nullptr, nullptr};
        T** heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;
};

}  // namespace hmp::framework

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
    const hmp::framework::SmallPtrList<CZRListener>& GetListeners() const;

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
    // True when this is the first broadcaster the listener lists.
    bool IsFirstOf(const CZRListener* listener) const;
    // Squeezes the blanked entries out and renumbers the listeners' notes and the index.
    void Compact() const;

    // A style shared by every row and cell of a large grid has hundreds of thousands of
    // listeners: registration and removal must not walk or shift the whole list. Removed
    // entries are blanked and squeezed out once they are half the list. Each listener notes
    // its place in the list of the first broadcaster it registered with (a grid object's is its
    // style), so that broadcaster finds it without a search; long lists keep an index from
    // listener to place for their other listeners, made only for them, so that every other
    // broadcaster (each grid object is one) stays small.
    mutable hmp::framework::SmallPtrList<CZRListener> listeners_;
    mutable std::unique_ptr<hmp::framework::PointerIndex> index_;
    Walk* walks_ = nullptr;  // innermost running delivery, linked to the enclosing ones
    mutable uint32_t blanks_ = 0;
    bool broadcasting_ = false;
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
    const hmp::framework::SmallPtrList<CZRBroadcaster>& GetBroadcasters() const {
        return broadcasters_;
    }

private:
    friend class CZRBroadcaster;

    hmp::framework::SmallPtrList<CZRBroadcaster> broadcasters_;
    bool enabled_ = true;
    bool in_notification_ = false;
    // The place in the listener list of broadcasters_[0], kept by that broadcaster.
    uint32_t first_place_ = 0;
};
