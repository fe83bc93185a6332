// Drawings, links and the draw manager tell senders and notifications apart by class record.
// Every class in a chart kernel and every notification they hear must answer by record exactly
// as the C++ type does, or a move, a style change or an undo would be taken for something else.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart_kernel_fixture.h"
#include "drawing/inner_message.h"
#include "drawing/style.h"
#include "framework/kernel/notification.h"
#include "framework/kernel/state_undo_manager.h"

namespace hmp::gantt::test {
namespace {

// A record the fast paths ask about, and the C++ answer it stands for.
struct Kind {
    // Only labels a failed expectation, so the test can report which message was asked as which
    // kind.
    const char* name;
    const ClassID* record;
    // Holds the cast for one class behind a common signature, so kinds of different C++ types fit
    // in one array and one loop.
    std::function<bool(RTTIObject*)> is;
};

// The type argument and the record are given separately and nothing ties them together. Both must
// name the same class, or the test compares answers about two different classes.
template <class T>
Kind KindOf(const char* name, const ClassID* record) {
    // The cast also succeeds for classes derived from T, so the record must answer yes for derived
    // classes too.
    return {name, record, [](RTTIObject* object) { return dynamic_cast<T*>(object) != nullptr; }};
}

TEST(ChartRecordKinds, NotificationsAnswerByRecordAsByType) {
    const Kind kinds[] = {
        KindOf<CZRDInnerMessageAZChangeOrigin>("origin",
                                               ZR_CLASS_ID(CZRDInnerMessageAZChangeOrigin)),
        KindOf<CZRDInnerMessageAZChangeSize>("size", ZR_CLASS_ID(CZRDInnerMessageAZChangeSize)),
        KindOf<CZRDInnerMessageChangeVisible>("visible",
                                              ZR_CLASS_ID(CZRDInnerMessageChangeVisible)),
        KindOf<CZRDInnerMessageClickZone>("click", ZR_CLASS_ID(CZRDInnerMessageClickZone)),
        KindOf<CZRDInnerMessageTextZone>("text", ZR_CLASS_ID(CZRDInnerMessageTextZone)),
        KindOf<CZRStateUndoNotification>("undo", ZR_CLASS_ID(CZRStateUndoNotification)),
    };
    // Held by base pointer, so the concrete class has to be found at run time by both the cast and
    // the record.
    std::vector<std::pair<std::string, std::unique_ptr<CZRNotification>>> messages;
    messages.emplace_back("plain", std::make_unique<CZRNotification>());
    messages.emplace_back("message", std::make_unique<CZRNotificationMessage>(1, 2, 3));
    // Undo and redo are the same class and differ only in the first argument, so both must match
    // the undo kind.
    messages.emplace_back("undo", std::make_unique<CZRStateUndoNotification>(0, nullptr));
    messages.emplace_back("redo", std::make_unique<CZRStateUndoNotification>(1, nullptr));
    messages.emplace_back("style", std::make_unique<CZRDStyleNotification>(nullptr));
    messages.emplace_back("inner", std::make_unique<CZRDInnerMessage>());
    messages.emplace_back("az", std::make_unique<CZRDInnerMessageAZ>(nullptr, 1, 2));
    messages.emplace_back("origin",
                          std::make_unique<CZRDInnerMessageAZChangeOrigin>(nullptr, 1, 2));
    messages.emplace_back("size", std::make_unique<CZRDInnerMessageAZChangeSize>(nullptr, 1, 2));
    messages.emplace_back("angle", std::make_unique<CZRDInnerMessageAZChangeAngle>(nullptr, 0.5));
    messages.emplace_back("visible", std::make_unique<CZRDInnerMessageChangeVisible>(nullptr));
    messages.emplace_back("click", std::make_unique<CZRDInnerMessageClickZone>(nullptr));
    messages.emplace_back("text", std::make_unique<CZRDInnerMessageTextZone>(nullptr, 1, 2));
    messages.emplace_back("delete", std::make_unique<CZRDInnerMessageDeleteDrawing>(nullptr));
    // Guards against empty agreement: if record and cast both said no everywhere, every comparison
    // below would still pass.
    int32_t matches = 0;
    for (const auto& [name, message] : messages) {
        for (const Kind& kind : kinds) {
            const bool by_type = kind.is(message.get());
            EXPECT_EQ(message->IsKindOf(kind.record), by_type) << name << " as " << kind.name;
            // The same question put to the type descriptor instead of the object; both routes must
            // agree with the cast.
            EXPECT_EQ(message->GetTypeDescriptor()->IsDerivedFrom(kind.record), by_type)
                << name << " as " << kind.name;
            matches += by_type ? 1 : 0;
        }
    }
    // Each kind is the type of at least one message, the undo kind of two.
    EXPECT_EQ(matches, 7);
}

TEST(ChartRecordKinds, EveryObjectOfAChartAnswersByRecordAsByType) {
    const Kind kinds[] = {
        KindOf<CZRDStyle>("style", ZR_CLASS_ID(CZRDStyle)),
        KindOf<CZRDActiveZone>("zone", ZR_CLASS_ID(CZRDActiveZone)),
        KindOf<CZRDDrawing>("drawing", ZR_CLASS_ID(CZRDDrawing)),
    };
    ChartKernel k;
    CQLDTaskDrawing* task = k.Bar(10, 50, 20);
    CQLDTaskDrawing* phase = k.Bar(60, 120, 40, CQLDTaskDrawing::kPhase);
    CQLDTaskDrawing* milestone = k.Bar(130, 130, 60, CQLDTaskDrawing::kMilestone);
    // Stops here if a bar is missing, since the links below take these pointers as their ends.
    ASSERT_TRUE(task && phase && milestone);
    ASSERT_TRUE(k.Link(CQLDGanttLink::kFinishStart, task, phase));
    ASSERT_TRUE(k.Link(CQLDGanttLink::kStartFinish, phase, milestone));

    int32_t broadcasters = 0;
    int32_t styles = 0;
    int32_t zones = 0;
    // Walks everything registered with the kernel, not just the bars and links made above, so
    // objects created along with them are checked too.
    for (const auto& entry : k.kernel.GetObjectManager()->GetObjects()) {
        auto* broadcaster = dynamic_cast<CZRBroadcaster*>(entry.second);
        if (broadcaster == nullptr) {
            continue;
        }
        ++broadcasters;
        // A class record may carry no name, and a std::string must not be built from a null
        // pointer.
        const std::string name = broadcaster->GetTypeDescriptor()->name != nullptr
                                     ? broadcaster->GetTypeDescriptor()->name
                                     : "?";
        for (const Kind& kind : kinds) {
            EXPECT_EQ(broadcaster->IsKindOf(kind.record), kind.is(broadcaster))
                << name << " as " << kind.name;
        }
        // Styles and zones are counted independently; an object that was both would count twice
        // and could upset the last comparison.
        styles += dynamic_cast<CZRDStyle*>(broadcaster) != nullptr ? 1 : 0;
        zones += dynamic_cast<CZRDActiveZone*>(broadcaster) != nullptr ? 1 : 0;
    }
    // The chart holds styles, and bars with their handles and links.
    EXPECT_GT(styles, 0);
    // Three bars and two links make five, so passing needs more zones than one for each of them.
    EXPECT_GT(zones, 5);
    // Not an equality, because broadcasters that are neither style nor zone are counted as well.
    EXPECT_GE(broadcasters, styles + zones);
}

}  // namespace
}  // namespace hmp::gantt::test
