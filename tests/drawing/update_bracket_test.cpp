// The update bracket of the draw manager: nesting, one undo step per outermost pair, cancels
// at any depth, and calls made while the outermost end runs.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "draw_kernel_fixture.h"

namespace hmp::drawing::test {
namespace {

// Counts the outermost begins and commits, and can run code inside the commit.
class ProbeDrawManager : public CZRDDrawManager {
public:
    using CZRDDrawManager::CZRDDrawManager;
    void OnUpdateBegin() override { ++begins; }
    void OnUpdateCommit() override {
        ++commits;
        if (during_commit) {
            during_commit();
        }
    }

    int begins = 0;
    int commits = 0;
    std::function<void()> during_commit;
};

class ProbeKernel : public CZRDrawKernel {
public:
    bool RegisterDrawManager() override {
        return RegisterManager(ZR_CLASS_ID(CZRDDrawManager), &MakeObject<ProbeDrawManager>);
    }
};

struct ProbeFixture {
    ProbeFixture() {
        kernel.CreateDefaultStyles();
        manager = dynamic_cast<ProbeDrawManager*>(kernel.GetDrawManager());
        context = kernel.GetContext();
        context->BeginUpdate();
        zone = dynamic_cast<CZRDActiveZone*>(
            kernel.GetObjectManager()->CreateObject(ZR_CLASS_ID(CZRDActiveZone)));
        context->EndUpdate();
        manager->begins = manager->commits = 0;
    }
    CZRStateUndoManager& Undo() { return *kernel.GetUndoManager(); }

    ProbeKernel kernel;
    ProbeDrawManager* manager = nullptr;
    CZRDContext* context = nullptr;
    CZRDActiveZone* zone = nullptr;
};

TEST(DrawKernelConstruction, RunsTheDerivedKernelsDrawManagerRegistration) {
    ProbeFixture f;
    ASSERT_NE(f.manager, nullptr);
    ASSERT_NE(f.zone, nullptr);
}

struct BracketCase {
    const char* script;   // B begin, E end, C cancel, M move the zone by (1, 0)
    const char* nesting;  // the count after each step
    int begins;           // outermost begins
    int commits;          // outermost ends that committed
    int undo_steps;
    double x;  // where the zone ends up: the moves kept
};

const BracketCase kBracketCases[] = {
    {"BME", "110", 1, 1, 1, 1.0},
    {"BMBMEE", "112210", 1, 1, 1, 2.0},
    {"BBBMEEE", "1233210", 1, 1, 1, 1.0},
    {"BMEBME", "110110", 2, 2, 2, 2.0},
    // A cancel at any depth makes the outermost end roll back, moves before it included.
    {"BMC", "110", 1, 0, 0, 0.0},
    {"BBMCE", "12210", 1, 0, 0, 0.0},
    {"BMBBMCEE", "11233210", 1, 0, 0, 0.0},
    {"BMBMCE", "112210", 1, 0, 0, 0.0},
    // The cancelled flag ends with the bracket it cancelled.
    {"BMCBME", "110110", 2, 1, 1, 1.0},
    {"BMEBMC", "110110", 2, 1, 1, 1.0},
    // Ends and cancels without a bracket change nothing, not even the next bracket.
    {"EBME", "0110", 1, 1, 1, 1.0},
    {"CBME", "0110", 1, 1, 1, 1.0},
};

void PrintTo(const BracketCase& c, std::ostream* os) {
    *os << c.script;
}

class BracketTable : public ::testing::TestWithParam<BracketCase> {};

TEST_P(BracketTable, NestsIntoOneUndoStepPerOutermostPair) {
    const BracketCase& c = GetParam();
    ProbeFixture f;
    std::string nesting;
    for (const char* step = c.script; *step; ++step) {
        switch (*step) {
            case 'B':
                EXPECT_EQ(f.context->BeginUpdate(), &f.manager->GetUpdater());
                break;
            case 'E':
                f.context->EndUpdate();
                break;
            case 'C':
                f.context->CancelUpdate();
                break;
            case 'M':
                f.zone->MoveBy(CZRSize(1.0, 0.0));
                break;
        }
        const int32_t depth = f.manager->GetUpdater().GetNesting();
        nesting += static_cast<char>('0' + depth);
        // An undo group is open exactly while the bracket is.
        EXPECT_EQ(f.Undo().IsGroupOpen(), depth > 0) << c.script << " step " << step - c.script;
    }
    EXPECT_EQ(nesting, c.nesting);
    EXPECT_EQ(f.manager->commits, c.commits);
    EXPECT_EQ(f.manager->begins, c.begins);
    EXPECT_EQ(f.Undo().GetUndoCount(), c.undo_steps + 1);  // + the zone's creation
    EXPECT_DOUBLE_EQ(f.zone->GetOrigin().x, c.x);
    EXPECT_FALSE(f.manager->GetUpdater().IsCancelled());
}

INSTANTIATE_TEST_SUITE_P(Scripts, BracketTable, ::testing::ValuesIn(kBracketCases),
                         [](const ::testing::TestParamInfo<BracketCase>& info) {
                             return std::string("case") + std::to_string(info.index);
                         });

TEST(BracketWhileCommitting, BeginEndAndCancelChangeNothing) {
    ProbeFixture f;
    std::vector<int32_t> seen;
    std::vector<bool> busy;
    f.manager->during_commit = [&] {
        busy.push_back(f.manager->GetUpdater().IsBusy());
        f.context->BeginUpdate();
        seen.push_back(f.manager->GetUpdater().GetNesting());
        f.context->BeginUpdate();
        f.context->EndUpdate();
        seen.push_back(f.manager->GetUpdater().GetNesting());
        f.context->CancelUpdate();
        seen.push_back(f.manager->GetUpdater().GetNesting());
    };
    f.context->BeginUpdate();
    f.zone->MoveBy(CZRSize(3.0, 0.0));
    EXPECT_EQ(f.context->EndUpdate(), 0);

    EXPECT_EQ(busy, std::vector<bool>{true});
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(f.manager->commits, 1);
    EXPECT_FALSE(f.manager->GetUpdater().IsBusy());
    EXPECT_FALSE(f.Undo().IsGroupOpen());
    // The cancel inside the commit did not undo the committed move.
    EXPECT_DOUBLE_EQ(f.zone->GetOrigin().x, 3.0);
    EXPECT_EQ(f.Undo().GetUndoCount(), 2);

    // The next bracket works normally.
    f.manager->during_commit = nullptr;
    f.context->BeginUpdate();
    f.zone->MoveBy(CZRSize(1.0, 0.0));
    f.context->EndUpdate();
    EXPECT_DOUBLE_EQ(f.zone->GetOrigin().x, 4.0);
    EXPECT_EQ(f.Undo().GetUndoCount(), 3);
}

}  // namespace
}  // namespace hmp::drawing::test
