#pragma once
// Base of process-wide objects that nobody has to delete: every instance enters a process-wide
// list when constructed and leaves it when destroyed, and the ones still alive when the process
// exits are deleted then, oldest first. Instances must therefore be created with new.

class CZRAutoReleaseObject {
public:
    CZRAutoReleaseObject();
    // A copy is an instance of its own and enters the list too.
    CZRAutoReleaseObject(const CZRAutoReleaseObject& other);
    CZRAutoReleaseObject& operator=(const CZRAutoReleaseObject&) { return *this; }
    virtual ~CZRAutoReleaseObject();

private:
    friend struct AutoReleaseListAccess;

    // The list is intrusive, so it needs no storage that could be destroyed before the last
    // instance.
    CZRAutoReleaseObject* previous_ = nullptr;
    CZRAutoReleaseObject* next_ = nullptr;
};

namespace hmp::kernel {

// Deletes the living instances, oldest first, until none is left (instances created by those
// destructors go too). Runs by itself at process exit.
void ReleaseAutoReleaseObjects();

// Number of living instances.
int AutoReleaseObjectCount();

}  // namespace hmp::kernel
