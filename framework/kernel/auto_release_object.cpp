#include "framework/kernel/auto_release_object.h"

#include <cstdlib>

struct AutoReleaseListAccess {
    static CZRAutoReleaseObject*& Previous(CZRAutoReleaseObject* o) { return o->previous_; }
    static CZRAutoReleaseObject*& Next(CZRAutoReleaseObject* o) { return o->next_; }
};

namespace {

using Access = AutoReleaseListAccess;

// Trivially destructible and constant-initialised: valid from before the first instance until
// after the last one, whatever the order of static construction and destruction.
struct List {
    CZRAutoReleaseObject* first = nullptr;
    CZRAutoReleaseObject* last = nullptr;
    int count = 0;
    bool sweep_registered = false;
};

constinit List g_list;

void SweepAtExit() {
    hmp::kernel::ReleaseAutoReleaseObjects();
}

void Link(CZRAutoReleaseObject* object) {
    if (!g_list.sweep_registered) {
        // Registered on first use, so the sweep runs before the statics that existed by then
        // are destroyed.
        g_list.sweep_registered = true;
        std::atexit(&SweepAtExit);
    }
    Access::Previous(object) = g_list.last;
    Access::Next(object) = nullptr;
    if (g_list.last != nullptr) {
        Access::Next(g_list.last) = object;
    } else {
        g_list.first = object;
    }
    g_list.last = object;
    ++g_list.count;
}

void Unlink(CZRAutoReleaseObject* object) {
    CZRAutoReleaseObject* previous = Access::Previous(object);
    CZRAutoReleaseObject* next = Access::Next(object);
    (previous != nullptr ? Access::Next(previous) : g_list.first) = next;
    (next != nullptr ? Access::Previous(next) : g_list.last) = previous;
    --g_list.count;
}

}  // namespace

CZRAutoReleaseObject::CZRAutoReleaseObject() {
    Link(this);
}

CZRAutoReleaseObject::CZRAutoReleaseObject(const CZRAutoReleaseObject&) {
    Link(this);
}

CZRAutoReleaseObject::~CZRAutoReleaseObject() {
    Unlink(this);
}

namespace hmp::kernel {

void ReleaseAutoReleaseObjects() {
    // Each deletion unlinks the object, so the first entry is always the oldest still alive.
    while (g_list.first != nullptr) {
        delete g_list.first;
    }
}

int AutoReleaseObjectCount() {
    return g_list.count;
}

}  // namespace hmp::kernel
