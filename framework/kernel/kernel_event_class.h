#pragma once
// The pieces every layer's change events are built from: the root of a group, which holds the
// changed object and answers the group id, and the macros that give an event class its own id on
// top of its base's ids.

#include <cstdint>
#include <memory>

#include "framework/kernel/kernel_event_base.h"

// Root of one group of events about objects of type Object.
template <class Object, int32_t GroupId>
class CZREventGroupT : public CZRKernelEventBase {
public:
    static constexpr CZREventEnum kId{GroupId};

    explicit CZREventGroupT(Object* object) : object_(object) {}

    Object* GetObject() const { return object_; }
    CZREventEnum GetEventID() const override { return kId; }
    bool IsKindOf(CZREventEnum id) const override { return id == kId; }

private:
    Object* object_;
};

// The id of an event class: its own, and its base's ids too. Without a copy operation the class
// is only ever posted through the classes below it.
#define HMP_EVENT_ID_BODY(Base, Id)                 \
public:                                             \
    static constexpr CZREventEnum kId{Id};          \
    CZREventEnum GetEventID() const override {      \
        return kId;                                 \
    }                                               \
    bool IsKindOf(CZREventEnum id) const override { \
        return id == kId || Base::IsKindOf(id);     \
    }

// A complete event class body: its id on top of its base's ids; it copies itself whole.
#define HMP_EVENT_CLASS_BODY(Name, Base, Id)                     \
    HMP_EVENT_ID_BODY(Base, Id)                                  \
    std::unique_ptr<CZRKernelEventBase> Clone() const override { \
        return std::make_unique<Name>(*this);                    \
    }

// An event class that adds nothing to its base but its id.
#define HMP_EVENT(Name, Base, Id)            \
    class Name : public Base {               \
        HMP_EVENT_CLASS_BODY(Name, Base, Id) \
        using Base::Base;                    \
    };

// The same without a copy operation.
#define HMP_EVENT_ABSTRACT(Name, Base, Id) \
    class Name : public Base {             \
        HMP_EVENT_ID_BODY(Base, Id)        \
        using Base::Base;                  \
    };
