// The object-manager template keyed by class records instead of integers, as the grid and
// drawing kernels use it: a record stands for its class, and two records with the same name
// name the same class.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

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
    // Stored classes are not part of what this test covers.
    void WriteClassID(CZRArch&, Key) override {}
    void ReadClassID(CZRArch&, Key& class_id) override { class_id = nullptr; }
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

// Manager-class answers are remembered per class record; every single-instance class added
// later, under the same record or another of the same name, must show in the next answers.
// Checked against the plain test over the classes added so far, on random steps.
TEST(ObjectManagerWithClassRecords, ManagerClassAnswersFollowAddedSingleInstanceClasses) {
    static const TestRecord kShapeAlias{"CTestShape"};
    static const TestRecord kLine{"CTestLine"};
    static const TestRecord kLineAlias{"CTestLine"};
    static const TestRecord kLabel{"CTestLabel"};
    const Key records[] = {&kManagerRecord, &kManagerAlias, &kShapeRecord, &kShapeAlias,
                           &kLine,          &kLineAlias,    &kLabel,       nullptr};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        CNoTransactionContext context;
        CRecordObjectManager objects;
        objects.SetContext(&context);
        ASSERT_TRUE(objects.RegisterClass(&kManagerRecord, &CTestDrawManager::Create));
        std::vector<Key> added{&kManagerRecord};
        unsigned state = seed;
        for (int step = 0; step < 60; ++step) {
            state = state * 1103515245u + 12345u;
            const Key record = records[(state >> 8) % std::size(records)];
            if ((state >> 20) % 6 == 0 && record) {
                objects.AddSingleInstanceClass(record);
                added.push_back(record);
                continue;
            }
            bool expected = false;
            for (Key manager_class : added) {
                expected = expected || manager_class == record ||
                           objects.IsSameClass(manager_class, record);
            }
            ASSERT_EQ(objects.IsManagerClass(record), expected)
                << "seed " << seed << " step " << step << " " << (record ? record->name : "null");
        }
    }

    // A shape made before its class turned single-instance is the one handed back after.
    CNoTransactionContext context;
    CRecordObjectManager objects;
    objects.SetContext(&context);
    ASSERT_TRUE(objects.RegisterClass(&kManagerRecord, &CTestDrawManager::Create));
    CZRObjectT<Key>* first = objects.CreateObject(&kShapeRecord);
    CZRObjectT<Key>* second = objects.CreateObject(&kShapeRecord);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(second, first);
    objects.AddSingleInstanceClass(&kShapeAlias);
    EXPECT_EQ(objects.CreateObject(&kShapeRecord), first);
}

}  // namespace
