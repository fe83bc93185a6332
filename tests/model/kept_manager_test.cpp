// The managers asked for on every event or object are kept per thread: a kernel asked after
// another, or one made where another was, still gets its own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/outline/event_manager.h"
#include "model/resources/assignment_manager.h"
#include "model/scheduling/dependency_manager.h"
#include "model/scheduling/link_manager.h"
#include "tests/model/resource_fixture.h"

namespace {

// A resource kernel with the link managers as well.
struct Kernel : resource_test::ResourceFixture {
    Kernel() {
        kernel->BeginTransaction();
        Objects().RegisterClass(kQPClassLinkManager, &CQPLinkManager::Create);
        Objects().RegisterClass(kQPClassDependencyManager, &CQPDependencyManager::Create);
        kernel->EndTransaction();
    }
};

struct Accessor {
    std::string name;
    // Whether the accessor answers the object manager's own manager of its class.
    std::function<bool(CZRObjectManagerT<ql_ClassID>*)> ownAnswered;
};

template <class Manager>
bool Own(CZRObjectManagerT<ql_ClassID>* objects, Manager* answered, ql_ClassID id) {
    return answered != nullptr &&
           answered == dynamic_cast<Manager*>(objects->GetManagerByClassID(id));
}

const std::vector<Accessor>& Accessors() {
    static const std::vector<Accessor> accessors = {
        {"link manager",
         [](CZRObjectManagerT<ql_ClassID>* o) {
             return Own(o, GetLinkManagerObject(o), kQPClassLinkManager);
         }},
        {"dependency manager",
         [](CZRObjectManagerT<ql_ClassID>* o) {
             return Own(o, GetDependencyManagerObject(o), kQPClassDependencyManager);
         }},
        {"assignment manager",
         [](CZRObjectManagerT<ql_ClassID>* o) {
             return Own(o, GetAssignmentManagerObject(o), kQPClassAssignmentManager);
         }},
        {"event manager",
         [](CZRObjectManagerT<ql_ClassID>* o) {
             return Own(o, GetEventManager(o), kQPClassEventManager);
         }},
    };
    return accessors;
}

TEST(KeptManagers, EachKernelGetsItsOwnWhenAskedInTurn) {
    Kernel first;
    auto second = std::make_unique<Kernel>();
    for (int round = 0; round < 2; ++round) {
        for (Kernel* kernel : {&first, second.get(), &first}) {
            for (const Accessor& accessor : Accessors()) {
                SCOPED_TRACE(accessor.name);
                EXPECT_TRUE(accessor.ownAnswered(&kernel->Objects()));
            }
        }
    }
    // A kernel made after another went, whatever memory it takes, is not given the old one's.
    second.reset();
    auto third = std::make_unique<Kernel>();
    for (Kernel* kernel : {third.get(), &first, third.get()}) {
        for (const Accessor& accessor : Accessors()) {
            SCOPED_TRACE(accessor.name);
            EXPECT_TRUE(accessor.ownAnswered(&kernel->Objects()));
        }
    }
}

}  // namespace
