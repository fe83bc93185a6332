// The object-manager template keyed by class records instead of integers, as the grid and
// drawing kernels use it: a record stands for its class, and two records with the same name
// name the same class.

#include <gtest/gtest.h>

#include <cstring>

#include "framework/kernel/object_manager.h"

namespace {

struct TestRecord {
    const char* name;
};
using Key = const TestRecord*;

const TestRecord kManagerRecord{"CTestDrawManager"};
const TestRecord kManagerAlias{"CTestDrawManager"};  // a second record under the same name
const TestRecord kShapeRecord{"CTestShape"};

class CRecordObjectManager : public CZRObjectManagerT<Key> {
public:
    bool IsSameClass(Key a, Key b) const override {
        return a && b && std::strcmp(a->name, b->name) == 0;
    }
};

class CNoTransactionContext : public CZRContextT<Key> {
public:
    void BeginTransaction() override {}
    void EndTransaction() override {}
    void CancelTransaction() override {}
};

class CTestShape : public CZRObjectT<Key> {
public:
    using CZRObjectT::CZRObjectT;
    static CZRObjectT<Key>* Create(CZRContextT<Key>* context) { return new CTestShape(context); }
    Key GetClassID() const override { return &kShapeRecord; }
    void Serialize(CZRArch&) override {}
};

class CTestDrawManager : public CZRObjectT<Key>, public CZRManagerT<Key> {
public:
    using CZRObjectT::CZRObjectT;
    static CZRObjectT<Key>* Create(CZRContextT<Key>* context) {
        return new CTestDrawManager(context);
    }
    Key GetClassID() const override { return &kManagerRecord; }
    bool IsKindOfClass(Key key) const override { return key == &kManagerRecord; }
    void Serialize(CZRArch&) override {}
    void GetClassCreators(CreatorMap& creators) override {
        creators[&kShapeRecord] = &CTestShape::Create;
    }
};

TEST(ObjectManagerWithClassRecords, ServesTheSameOperations) {
    CNoTransactionContext context;
    auto objects = std::make_unique<CRecordObjectManager>();
    objects->SetContext(&context);

    ASSERT_TRUE(objects->RegisterClass(&kManagerRecord, &CTestDrawManager::Create));
    EXPECT_FALSE(objects->RegisterClass(&kManagerRecord, &CTestDrawManager::Create));
    CZRManagerT<Key>* manager = objects->GetManagerByClassID(&kManagerRecord);
    ASSERT_NE(manager, nullptr);

    // Another record of the same name is the same class: it answers the singleton.
    EXPECT_TRUE(objects->IsManagerClass(&kManagerAlias));
    EXPECT_EQ(dynamic_cast<CZRManagerT<Key>*>(objects->CreateObject(&kManagerAlias)), manager);

    CZRObjectT<Key>* shape = objects->CreateObject(&kShapeRecord);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetObjectID(), 1);
    EXPECT_EQ(objects->FindObjectById(1, false), shape);

    objects.reset();  // deletes both objects
    EXPECT_EQ(context.GetObjectManager(), nullptr);
}

}  // namespace
