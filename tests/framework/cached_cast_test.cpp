#include "framework/kernel/cached_cast.h"
#include "framework/kernel/cast_memo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Root {
    virtual ~Root() = default;
    int root = 1;
};
struct Side {
    virtual ~Side() = default;
    int side = 2;
};
struct Other {
    virtual ~Other() = default;
    int other = 3;
};
struct Shared : virtual Root {
    int shared = 4;
};

struct Plain : Root {};
struct Crossed : Root, Side {};
struct Reversed : Side, Other, Root {};
struct Diamond : Shared, Side, virtual Other {
    int diamond = 5;
};
struct Wide : Other, Crossed {};
struct Twice : Plain, Crossed {};  // two Root subobjects
struct Deeper : Diamond {};
struct Lone : Other {};

// Every object seen through each of its bases: the cached answer is the plain dynamic_cast's, on
// the first look and on every repeat, with more types than the cache holds between them.
template <class To, class From>
void ExpectSameAsDynamicCast(From* from, const std::string& what) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(hmp::framework::CachedCast<To>(from), dynamic_cast<To*>(from))
            << what << " round " << round;
        EXPECT_EQ(hmp::framework::CachedCast<const To>(static_cast<const From*>(from)),
                  dynamic_cast<const To*>(static_cast<const From*>(from)))
            << what << " const round " << round;
    }
}

// One object of each type the casts are tried on.
struct Objects {
    Plain plain;
    Crossed crossed;
    Reversed reversed;
    Diamond diamond;
    Wide wide;
    Twice twice;
    Deeper deeper;
    Lone lone;
};

TEST(CachedCast, AnswersAsDynamicCastForEveryTypeAndSubobject) {
    Objects o;
    struct Seen {
        std::string name;
        Root* root;
        Side* side;
        Other* other;
    };
    const std::vector<Seen> objects{
        {"plain", &o.plain, nullptr, nullptr},
        {"crossed", &o.crossed, &o.crossed, nullptr},
        {"reversed", &o.reversed, &o.reversed, &o.reversed},
        {"diamond", &o.diamond, &o.diamond, &o.diamond},
        {"wide", &o.wide, &o.wide, &o.wide},
        {"twice through plain", static_cast<Plain*>(&o.twice), &o.twice, nullptr},
        {"twice through crossed", static_cast<Crossed*>(&o.twice), &o.twice, nullptr},
        {"deeper", &o.deeper, &o.deeper, &o.deeper},
        {"lone", nullptr, nullptr, &o.lone},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Seen& seen : objects) {
            if (seen.root != nullptr) {
                ExpectSameAsDynamicCast<Side>(seen.root, seen.name + " root to side");
                ExpectSameAsDynamicCast<Other>(seen.root, seen.name + " root to other");
                ExpectSameAsDynamicCast<Crossed>(seen.root, seen.name + " root to crossed");
                ExpectSameAsDynamicCast<Diamond>(seen.root, seen.name + " root to diamond");
                ExpectSameAsDynamicCast<Shared>(seen.root, seen.name + " root to shared");
                ExpectSameAsDynamicCast<Twice>(seen.root, seen.name + " root to twice");
            }
            if (seen.side != nullptr) {
                ExpectSameAsDynamicCast<Root>(seen.side, seen.name + " side to root");
                ExpectSameAsDynamicCast<Wide>(seen.side, seen.name + " side to wide");
            }
            if (seen.other != nullptr) {
                ExpectSameAsDynamicCast<Root>(seen.other, seen.name + " other to root");
                ExpectSameAsDynamicCast<Deeper>(seen.other, seen.name + " other to deeper");
                ExpectSameAsDynamicCast<Side>(seen.other, seen.name + " other to side");
            }
        }
    }
    // The cast reaches the object's own fields, not just an address.
    Root* root = &o.diamond;
    ASSERT_NE(hmp::framework::CachedCast<Diamond>(root), nullptr);
    EXPECT_EQ(hmp::framework::CachedCast<Diamond>(root)->diamond, 5);
    EXPECT_EQ(hmp::framework::CachedCast<Other>(root)->other, 3);
    EXPECT_EQ(hmp::framework::CachedCast<Side>(static_cast<Root*>(nullptr)), nullptr);
}

// Objects of one type made and freed in turn, some at a reused address: each answer is its own.
TEST(CachedCast, FreshObjectsAtReusedAddressesAnswerForTheirOwnType) {
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<Root> object;
        if (i % 3 == 0) {
            object = std::make_unique<Crossed>();
        } else if (i % 3 == 1) {
            object = std::make_unique<Plain>();
        } else {
            object = std::make_unique<Deeper>();
        }
        EXPECT_EQ(hmp::framework::CachedCast<Side>(object.get()), dynamic_cast<Side*>(object.get()))
            << i;
    }
}

// One memo per walk, as a kernel walk holds it: over a mix of more types than the per-thread
// cache holds, each subobject of each type met again and again, every answer is the plain
// dynamic_cast's, and a type found through one subobject answers for itself through another.
TEST(CastMemo, AnswersAsDynamicCastOverAWalkOfManyTypes) {
    Objects o;
    const std::vector<std::pair<std::string, Root*>> objects{
        {"plain", &o.plain},
        {"crossed", &o.crossed},
        {"reversed", &o.reversed},
        {"diamond", &o.diamond},
        {"wide", &o.wide},
        {"twice through plain", static_cast<Plain*>(&o.twice)},
        {"twice through crossed", static_cast<Crossed*>(&o.twice)},
        {"deeper", &o.deeper},
        {"none", nullptr},
    };
    hmp::framework::CastMemo<Side> to_side;
    hmp::framework::CastMemo<const Diamond> to_diamond;
    hmp::framework::CastMemo<Twice> to_twice;
    for (int round = 0; round < 3; ++round) {
        for (const auto& [name, root] : objects) {
            const std::string what = name + " round " + std::to_string(round);
            EXPECT_EQ(to_side(root), dynamic_cast<Side*>(root)) << what;
            EXPECT_EQ(to_diamond(static_cast<const Root*>(root)),
                      dynamic_cast<const Diamond*>(static_cast<const Root*>(root)))
                << what;
            EXPECT_EQ(to_twice(root), dynamic_cast<Twice*>(root)) << what;
        }
    }
    // The answer reaches the object's own fields.
    Root* root = &o.deeper;
    ASSERT_NE(to_diamond(root), nullptr);
    EXPECT_EQ(to_diamond(root)->diamond, 5);
}

}  // namespace
