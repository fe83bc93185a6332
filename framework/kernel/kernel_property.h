#pragma once
// The kernel property manager: kernel-wide settings of a document (working-time figures, the
// bases and running numbers of default names, the default date of new tasks), kept as property
// id -> variant in its undo record, so a change is part of the undo step it happens in.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/kernel/kernel_object.h"
#include "framework/persistence/variant.h"

// The class id every kernel registers its property manager under.
inline constexpr ql_ClassID kZRClassKernelProperty = 2;

// The record of the property manager.
class CZRKernelPropertyProp : public CZRStateUndoObjectData {
public:
    // Same ids with equal values (variant equality), pair by pair in ascending id.
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::map<int32_t, CZRVariant> properties;
};

template <class T, int32_t ClassId>
class IZRKernelProperty : public virtual IZRKernelObject {
public:
    // Each setter does nothing when the value is unchanged; otherwise it stores the value and
    // posts CZREventUpdateKernelProp inside a transaction of its own (nested in the caller's).
    virtual void SetBool(int32_t id, bool value) = 0;
    virtual void SetString(int32_t id, const char16_t* text) = 0;
    virtual void SetDouble(int32_t id, double value) = 0;
    // Held as the variant's long integer.
    virtual void SetInt(int32_t id, int32_t value) = 0;
    // The stored value, or null when the id is absent or the manager is deleted.
    virtual CZRVariant* GetProperty(int32_t id) = 0;
};

template <class T, int32_t ClassId>
class CZRKernelProperty : public CZRKernelManager<T>, public virtual IZRKernelProperty<T, ClassId> {
public:
    explicit CZRKernelProperty(CZRContextT<T>* context) : CZRKernelManager<T>(context) {}

    // The creator the kernel factories register under ClassId.
    static CZRObjectT<T>* Create(CZRContextT<T>* context) { return new CZRKernelProperty(context); }

    T GetClassID() const override { return ClassId; }
    bool IsKindOfClass(T class_id) const override { return class_id == ClassId; }
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRKernelPropertyProp>();
    }

    void SetBool(int32_t id, bool value) override;
    void SetString(int32_t id, const char16_t* text) override;
    void SetDouble(int32_t id, double value) override;
    void SetInt(int32_t id, int32_t value) override;
    CZRVariant* GetProperty(int32_t id) override;
    // The prefix property's text followed by the counter (1 when unset), which then rises by
    // one; empty when the prefix property is absent.
    std::u16string MakeNumberedName(int32_t prefix_id, int32_t counter_id) {
        CZRVariant* prefix = GetProperty(prefix_id);
        if (prefix == nullptr) {
            return std::u16string();
        }
        // Copied before the counter moves: the change may hand out a new record.
        std::u16string name = prefix->GetString() ? prefix->GetString() : u"";
        char digits[16];
        const char* end =
            std::to_chars(digits, digits + sizeof digits, TakeCounter(counter_id)).ptr;
        name.reserve(name.size() + static_cast<size_t>(end - digits));
        for (const char* c = digits; c != end; ++c) {
            name.push_back(static_cast<char16_t>(*c));
        }
        return name;
    }
    // Moves the counter on as MakeNumberedName does; whether the name it would have made is
    // text.
    bool TakeNumberFor(int32_t prefix_id, int32_t counter_id, std::u16string_view text) {
        CZRVariant* prefix = GetProperty(prefix_id);
        if (prefix == nullptr) {
            return text.empty();
        }
        // Compared before the counter moves: the change may hand out a new record.
        const std::u16string_view base = prefix->GetString() ? prefix->GetString() : u"";
        const size_t length = base.size();
        const bool prefixed = text.size() > length && text.substr(0, length) == base;
        char digits[16];
        const char* end =
            std::to_chars(digits, digits + sizeof digits, TakeCounter(counter_id)).ptr;
        const std::u16string_view rest = prefixed ? text.substr(length) : std::u16string_view();
        return prefixed &&
               std::equal(rest.begin(), rest.end(), static_cast<const char*>(digits), end,
                          [](char16_t a, char b) { return a == static_cast<char16_t>(b); });
    }
    // The counter's value (1 when unset), set one higher as SetInt would.
    int32_t TakeCounter(int32_t counter_id);

    // int32 count, then int32 id and the variant of each entry in ascending id. Loading
    // replaces the entries it reads and keeps the others; it posts nothing.
    void Serialize(CZRArch& archive) override;

private:
    CZRKernelPropertyProp* Record() {
        return this->template GetCurrentStateAs<CZRKernelPropertyProp>();
    }
    // The entry of a changing property, with the transaction open and the event posted;
    // null for a deleted manager.
    template <class Unchanged>
    CZRVariant* BeginChange(int32_t id, Unchanged unchanged);
    void EndChange();
};

extern template class CZRKernelProperty<ql_ClassID, kZRClassKernelProperty>;
