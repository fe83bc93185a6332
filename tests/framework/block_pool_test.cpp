#include "framework/kernel/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tests/framework/kernel_test_support.h"

namespace {

using hmp::framework::BlockPool;

struct Held {
    void* block;
    size_t size;
    unsigned char fill;
};

// Fills each block with its own byte, so a block handed out twice or overlapping another shows
// as a changed byte.
void Fill(const Held& held) {
    std::memset(held.block, held.fill, held.size);
}

bool Intact(const Held& held) {
    const auto* bytes = static_cast<const unsigned char*>(held.block);
    for (size_t i = 0; i < held.size; ++i) {
        if (bytes[i] != held.fill) {
            return false;
        }
    }
    return true;
}

TEST(BlockPool, BlocksOfEverySizeAreAlignedSeparateAndReused) {
    BlockPool pool;
    // Pooled sizes, the step boundaries around them, and sizes the general heap serves.
    const size_t sizes[] = {1, 8, 15, 16, 17, 24, 32, 33, 48, 63, 64, 65, 100, 4096};
    std::vector<Held> held;
    // Enough blocks to need several slabs; a few heap blocks suffice.
    for (int round = 0; pool.GetSlabCount() < 3; ++round) {
        for (size_t size : sizes) {
            if (size > BlockPool::kMaxBlock && round >= 100) {
                continue;
            }
            Held h{pool.Allocate(size), size, static_cast<unsigned char>(held.size() * 7 + 1)};
            ASSERT_NE(h.block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(h.block) % alignof(std::max_align_t), 0u)
                << "size " << size;
            Fill(h);
            held.push_back(h);
        }
    }
    EXPECT_EQ(pool.GetLiveCount(), held.size());
    EXPECT_GT(pool.GetSlabCount(), 1u);
    for (const Held& h : held) {
        ASSERT_TRUE(Intact(h)) << "size " << h.size;
    }

    // Every other block goes back; the same sizes asked again get exactly those blocks of their
    // size class, and the others are untouched.
    std::set<std::pair<size_t, void*>> freed;
    std::vector<Held> kept;
    for (size_t i = 0; i < held.size(); ++i) {
        if (i % 2 == 0 && held[i].size <= BlockPool::kMaxBlock) {
            pool.Free(held[i].block, held[i].size);
            freed.insert({(held[i].size + 15) / 16, held[i].block});
        } else {
            kept.push_back(held[i]);
        }
    }
    const size_t slabs = pool.GetSlabCount();
    std::vector<Held> again;
    for (const auto& [step, block] : freed) {
        Held h{pool.Allocate(step * 16), step * 16, 0xA5};
        EXPECT_EQ(freed.count({step, h.block}), 1u) << "a block of another size or a new one";
        Fill(h);
        again.push_back(h);
    }
    EXPECT_EQ(pool.GetSlabCount(), slabs);
    for (const Held& h : kept) {
        ASSERT_TRUE(Intact(h)) << "size " << h.size;
    }

    for (const Held& h : kept) {
        pool.Free(h.block, h.size);
    }
    for (const Held& h : again) {
        pool.Free(h.block, h.size);
    }
    EXPECT_EQ(pool.GetLiveCount(), 0u);
    // All back: one slab is kept for the next batch.
    EXPECT_EQ(pool.GetSlabCount(), 1u);
}

// An emptied pool forgets its free lists and carves from its first slab's start again. A pool
// that keeps its slabs carves them again in order, so the same round gets the same blocks
// without a new slab, and gives back those a round did not carve; another keeps one slab.
TEST(BlockPool, AnEmptiedPoolCarvesFromItsFirstSlabAgain) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeping its slabs" : "keeping one slab");
        BlockPool pool(BlockPool::kMaxBlock, BlockPool::kStep, keep);
        std::vector<void*> first;
        while (pool.GetSlabCount() < 3) {
            first.push_back(pool.Allocate(16));
        }
        for (void* block : first) {
            pool.Free(block, 16);
        }
        EXPECT_EQ(pool.GetSlabCount(), keep ? 3u : 1u);
        std::vector<void*> second;
        for (size_t i = 0; i < first.size(); ++i) {
            second.push_back(pool.Allocate(16));
        }
        EXPECT_EQ(second.front(), first.front());
        if (keep) {
            EXPECT_EQ(second, first);
        }
        EXPECT_EQ(pool.GetSlabCount(), 3u);
        for (void* block : second) {
            pool.Free(block, 16);
        }
        // Another size carves from the first slab's start too.
        void* a = pool.Allocate(32);
        void* b = pool.Allocate(32);
        EXPECT_EQ(a, first.front());
        EXPECT_EQ(static_cast<char*>(b), static_cast<char*>(a) + 32);
        pool.Free(a, 32);
        pool.Free(b, 32);
        // That round needed one slab: the two it did not carve are given back either way.
        EXPECT_EQ(pool.GetSlabCount(), 1u);
        pool.Free(nullptr, 16);  // nothing
        EXPECT_EQ(pool.GetLiveCount(), 0u);
    }
}

TEST(BlockPool, EventsAreMadeInTheEventPoolAndGiveTheirBlocksBack) {
    BlockPool& pool = BlockPool::Events();
    const size_t before = pool.GetLiveCount();
    {
        std::vector<std::unique_ptr<CZREventT<CZREventEnum>>> events;
        for (int32_t i = 0; i < 1000; ++i) {
            events.push_back(kernel_test::MakeEvent(i));
            events.push_back(std::make_unique<CZREventUpdateKernelProp>(i));
        }
        EXPECT_EQ(pool.GetLiveCount(), before + events.size());
        for (int32_t i = 0; i < 1000; ++i) {
            const auto* event = dynamic_cast<const kernel_test::CTestEvent*>(events[2 * i].get());
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(event->GetValue(), i);
            const auto* prop =
                dynamic_cast<const CZREventUpdateKernelProp*>(events[2 * i + 1].get());
            ASSERT_NE(prop, nullptr);
            EXPECT_EQ(prop->GetPropertyID(), i);
        }
    }
    EXPECT_EQ(pool.GetLiveCount(), before);
}

// Pools of other block sizes and steps: each size is served from its own class, blocks are as
// far apart as the class is wide, aligned to the step (up to the heap's alignment), reused per
// class, and sizes above the largest block (every size, for a pool of no blocks) go to the
// general heap.
TEST(BlockPool, PoolsOfEveryStepServeTheirClassesAndPassLargerSizesOn) {
    struct Case {
        size_t max_block;
        size_t step;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {
        {512, 8, {1, 8, 9, 16, 136, 144, 150, 152, 224, 288, 505, 512}},
        {128, 32, {1, 32, 33, 96, 128}},
        {0, 8, {1, 8, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.max_block << "/" << c.step);
        BlockPool pool(c.max_block, c.step);
        EXPECT_EQ(pool.GetMaxBlock(), c.max_block);
        EXPECT_EQ(pool.GetStep(), c.step);
        std::vector<size_t> sizes = c.sizes;
        sizes.push_back(c.max_block + 1);
        sizes.push_back(4096);
        std::vector<Held> held;
        for (size_t size : sizes) {
            const size_t width = (size + c.step - 1) / c.step * c.step;
            void* a = pool.Allocate(size);
            void* b = pool.Allocate(size);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            // Slabs and heap blocks are aligned as the heap's are; pooled blocks as their step
            // up to that.
            const size_t align = std::min(c.step, alignof(std::max_align_t));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % align, 0u) << "size " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % align, 0u) << "size " << size;
            if (size <= c.max_block) {
                EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a),
                          static_cast<ptrdiff_t>(width))
                    << "size " << size;
            }
            held.push_back({a, size, static_cast<unsigned char>(held.size() * 5 + 1)});
            held.push_back({b, size, static_cast<unsigned char>(held.size() * 5 + 1)});
        }
        for (const Held& h : held) {
            Fill(h);
        }
        for (const Held& h : held) {
            ASSERT_TRUE(Intact(h)) << "size " << h.size;
        }
        EXPECT_EQ(pool.GetLiveCount(), held.size());
        EXPECT_EQ(pool.GetSlabCount(), c.max_block == 0 ? 0u : 1u);
        // A freed pooled block is the next one of its class.
        for (size_t size : c.sizes) {
            if (size > c.max_block) {
                continue;
            }
            void* block = pool.Allocate(size);
            pool.Free(block, size);
            EXPECT_EQ(pool.Allocate(size), block) << "size " << size;
            pool.Free(block, size);
        }
        for (const Held& h : held) {
            pool.Free(h.block, h.size);
        }
        EXPECT_EQ(pool.GetLiveCount(), 0u);
    }
}

// Random takes and gives of every size, against a plain model of the free lists: a pooled size
// gets the block of its class given back last, else a new one; a size of 0 or above the largest
// block a heap block; every block keeps its bytes while held.
TEST(BlockPool, RandomTakesAndGivesMatchAPlainModelOfTheFreeLists) {
    struct Case {
        size_t max_block;
        size_t step;
    };
    const Case cases[] = {{BlockPool::kMaxBlock, BlockPool::kStep}, {512, 8}, {128, 32}, {0, 8}};
    std::mt19937 random(1216);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.max_block << "/" << c.step);
        BlockPool pool(c.max_block, c.step);
        std::map<size_t, std::vector<void*>> free_lists;  // by block width
        std::vector<Held> held;
        for (int round = 0; round < 20000; ++round) {
            if (held.empty() || random() % 5 < 3) {
                const size_t size = random() % (c.max_block + 3);
                const bool pooled = size != 0 && size <= c.max_block;
                const size_t width = pooled ? (size + c.step - 1) / c.step * c.step : 0;
                void* block = pool.Allocate(size);
                ASSERT_NE(block, nullptr);
                if (pooled && !free_lists[width].empty()) {
                    ASSERT_EQ(block, free_lists[width].back()) << "size " << size;
                    free_lists[width].pop_back();
                }
                for (const auto& [other, list] : free_lists) {
                    ASSERT_EQ(std::count(list.begin(), list.end(), block), 0) << "size " << size;
                }
                held.push_back({block, size, static_cast<unsigned char>(round % 251 + 1)});
                Fill(held.back());
            } else {
                const size_t at = random() % held.size();
                const Held h = held[at];
                held[at] = held.back();
                held.pop_back();
                ASSERT_TRUE(Intact(h)) << "size " << h.size;
                pool.Free(h.block, h.size);
                if (h.size != 0 && h.size <= c.max_block) {
                    free_lists[(h.size + c.step - 1) / c.step * c.step].push_back(h.block);
                }
                if (held.empty()) {
                    free_lists.clear();  // an emptied pool forgets its free lists
                }
            }
            ASSERT_EQ(pool.GetLiveCount(), held.size());
        }
        for (const Held& h : held) {
            ASSERT_TRUE(Intact(h)) << "size " << h.size;
            pool.Free(h.block, h.size);
        }
        EXPECT_EQ(pool.GetLiveCount(), 0u);
        EXPECT_LE(pool.GetSlabCount(), 1u);
    }
}

// The undo commands, one per object an undo step created or changed, come from a pool of their
// own, so the object pool counts the objects and records alone.
TEST(BlockPool, KernelObjectsAndRecordsAreMadeInTheObjectPoolAndGiveTheirBlocksBack) {
    BlockPool& pool = BlockPool::Objects();
    BlockPool& commands = BlockPool::Commands();
    const size_t before = pool.GetLiveCount();
    const size_t commands_before = commands.GetLiveCount();
    {
        kernel_test::KernelFixture fixture;
        ASSERT_NE(fixture.RegisterItemManager(), nullptr);
        const size_t withKernel = pool.GetLiveCount();
        const size_t commands_with_kernel = commands.GetLiveCount();
        EXPECT_GT(withKernel, before);  // the managers are kernel objects
        std::vector<kernel_test::CTestItem*> items;
        for (int32_t i = 0; i < 100; ++i) {
            fixture.undo.BeginGroup(u"add");
            kernel_test::CTestItem* item = fixture.NewItem();
            ASSERT_NE(item, nullptr);
            item->GetCurrentState()->number = i;
            item->GetCurrentState()->name = u"a name long enough for the heap";
            fixture.undo.EndGroup();
            items.push_back(item);
        }
        // Each item and its records.
        size_t blocks = 0;
        for (const kernel_test::CTestItem* item : items) {
            EXPECT_GE(item->GetStateCount(), 1u);
            blocks += 1 + item->GetStateCount();
        }
        EXPECT_EQ(pool.GetLiveCount(), withKernel + blocks);
        EXPECT_GE(commands.GetLiveCount(), commands_with_kernel + items.size());
        for (int32_t i = 0; i < 100; ++i) {
            EXPECT_EQ(items[i]->GetCurrentState()->number, i);
        }
    }
    EXPECT_EQ(pool.GetLiveCount(), before);
    EXPECT_EQ(commands.GetLiveCount(), commands_before);
}

// One pool shared by threads that take and give back blocks at once, while a single-threaded
// process uses the same pool without its lock: no block is handed to two threads, and every
// block comes back.
TEST(BlockPool, ThreadsSharingAPoolNeverGetTheSameBlock) {
    BlockPool pool;
    // Used by this thread alone first, then while the others run.
    std::vector<Held> mine;
    for (size_t i = 0; i < 40; ++i) {
        mine.push_back(Held{pool.Allocate(8 + i % 56), 8 + i % 56, 0xEE});
        Fill(mine.back());
    }
    constexpr int kThreads = 4;
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &damaged, t] {
            std::vector<Held> held;
            for (int round = 0; round < 4000; ++round) {
                for (size_t k = 0; k < 6; ++k) {
                    const size_t size = 1 + (static_cast<size_t>(round) * 7 + k * 13) % 64;
                    held.push_back(Held{pool.Allocate(size), size,
                                        static_cast<unsigned char>(t * 16 + k + 1)});
                    Fill(held.back());
                }
                for (const Held& h : held) {
                    damaged[t] += Intact(h) ? 0 : 1;
                    pool.Free(h.block, h.size);
                }
                held.clear();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(damaged, std::vector<int>(kThreads, 0));
    for (const Held& h : mine) {
        EXPECT_TRUE(Intact(h));
        pool.Free(h.block, h.size);
    }
    EXPECT_EQ(pool.GetLiveCount(), 0u);
}

}  // namespace
