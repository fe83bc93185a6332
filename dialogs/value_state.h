#pragma once
// Fields of a dialog's data object. A field remembers the value its controller loaded, so the
// controller writes back only what the user changed: state 0 unchanged, 1 changed, 2 mixed
// (several objects disagreed; the field shows the first one's value). Views change a field only
// by assignment, which tells the data object's listener while that listener is active.
//
// A field registers with its data object through the owner given to its constructor, so a data
// object lists its fields in member order:
//     class CMyData : public CQLDlgData {
//     public:
//         CValueStateT<int32_t, 0> count{this};
//         CValueStateT<std::u16string, 1> name{this};
//     };

#include <cstdint>
#include <utility>
#include <vector>

class CBaseValueState;
class CValueStateManager;

namespace hmp::dialogs {
inline constexpr int32_t kStateUnchanged = 0;
inline constexpr int32_t kStateChanged = 1;
inline constexpr int32_t kStateMixed = 2;
// What a data object answers for an index that no field has.
inline constexpr int32_t kStateNone = 3;
}  // namespace hmp::dialogs

// Told after a field's value changed through assignment, while active.
class CValueStateListener {
public:
    virtual ~CValueStateListener() = default;
    virtual void OnValueStateChanged(CBaseValueState* field, int32_t index) {}

    bool IsActive() const { return active_; }
    // Controllers clear it while they load or apply and set it when done.
    void SetActive(bool active) { active_ = active; }

private:
    bool active_ = false;
};

// Base of every data object: the listener and the fields, which it does not own.
class CValueStateManager {
public:
    CValueStateManager() = default;
    CValueStateManager(const CValueStateManager&) = delete;
    CValueStateManager& operator=(const CValueStateManager&) = delete;
    virtual ~CValueStateManager() = default;

    CValueStateListener* GetListener() const { return listener_; }
    void SetListener(CValueStateListener* listener) { listener_ = listener; }
    const std::vector<CBaseValueState*>& GetFields() const { return fields_; }

private:
    friend class CBaseValueState;
    CValueStateListener* listener_ = nullptr;
    std::vector<CBaseValueState*> fields_;
};

class CBaseValueState {
public:
    // Appends itself to the owner's fields; a field without an owner notifies nobody.
    CBaseValueState(CValueStateManager* owner, int32_t index) : owner_(owner), index_(index) {
        if (owner_ != nullptr) {
            owner_->fields_.push_back(this);
        }
    }
    // A field lives as long as its data object, whose member it is.
    CBaseValueState(const CBaseValueState&) = delete;
    CBaseValueState& operator=(const CBaseValueState&) = delete;
    virtual ~CBaseValueState() = default;

    CValueStateManager* GetOwner() const { return owner_; }
    int32_t GetIndex() const { return index_; }
    int32_t GetState() const { return state_; }
    void SetState(int32_t state) { state_ = state; }

protected:
    void Notify() {
        CValueStateListener* listener = owner_ != nullptr ? owner_->GetListener() : nullptr;
        if (listener != nullptr && listener->IsActive()) {
            listener->OnValueStateChanged(this, index_);
        }
    }

private:
    CValueStateManager* owner_;
    int32_t state_ = hmp::dialogs::kStateUnchanged;
    int32_t index_;
};

template <class T, int32_t N>
class CValueStateT : public CBaseValueState {
public:
    explicit CValueStateT(CValueStateManager* owner, T initial = T{})
        : CBaseValueState(owner, N), value_(initial), loaded_(initial) {}

    // The user's change: nothing when equal to the value; otherwise the state follows the
    // comparison with the loaded value and the listener is told.
    CValueStateT& operator=(const T& value) {
        if (value == value_) {
            return *this;
        }
        value_ = value;
        SetState(value_ == loaded_ ? hmp::dialogs::kStateUnchanged : hmp::dialogs::kStateChanged);
        Notify();
        return *this;
    }

    // The controller's load: value, comparison base and state at once, without a notice.
    void Load(const T& value, int32_t state = hmp::dialogs::kStateUnchanged) {
        value_ = value;
        loaded_ = value;
        SetState(state);
    }

    T GetValue() const { return value_; }
    const T& GetLoaded() const { return loaded_; }

private:
    T value_;
    T loaded_;
};
