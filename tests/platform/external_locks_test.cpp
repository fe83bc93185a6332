// External locks hold one reference per lock and let them go on unlock or with the window
// system.

#include <gtest/gtest.h>

#include "platform/drag_drop.h"

namespace {

using hmp::platform::ExternalLocks;
using hmp::platform::IUnknown;

class Counted : public IUnknown {
public:
    hmp::platform::HRESULT QueryInterface(hmp::platform::Iid, void** out) override {
        *out = nullptr;
        return hmp::platform::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    uint32_t refs = 1;
};

TEST(ExternalLocks, EachLockHoldsAReferenceUntilItsUnlock) {
    Counted object;
    ExternalLocks locks;
    EXPECT_EQ(locks.Lock(&object, true), hmp::platform::S_OK);
    EXPECT_EQ(locks.Lock(&object, true), hmp::platform::S_OK);
    EXPECT_EQ(object.refs, 3u);
    locks.Lock(&object, false);
    EXPECT_EQ(object.refs, 2u);
    locks.Lock(&object, false);
    EXPECT_EQ(object.refs, 1u);
    // An unlock without a lock takes no reference away.
    locks.Lock(&object, false);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(locks.Lock(nullptr, true), hmp::platform::E_INVALIDARG);
}

TEST(ExternalLocks, WhatIsStillLockedIsLetGoWithTheLocks) {
    Counted a;
    Counted b;
    {
        ExternalLocks locks;
        locks.Lock(&a, true);
        locks.Lock(&a, true);
        locks.Lock(&b, true);
        locks.Lock(&b, false);
    }
    EXPECT_EQ(a.refs, 1u);
    EXPECT_EQ(b.refs, 1u);
}

}  // namespace
