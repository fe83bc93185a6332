/*
 * Exercises the links between a broadcaster and its observers, which point at each other. Adding,
 * removing or destroying either side must update the other, even in the middle of a broadcast.
 */
#include "framework/kernel/kernel_message_broadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class CRecordingObserver : public CZRKernelMessageObserver {
public:
    CRecordingObserver(int id, std::vector<int>* log) : id_(id), log_(log) {}
    void OnKernelMessage(int32_t message) override {
        // Puts observer and message in one number: observer 1 receiving message 7 logs 107.
        log_->push_back(id_ * 100 + message);
        if (on_message) {
            on_message();
        }
    }
    std::function<void()> on_message;

private:
    int id_;
    std::vector<int>* log_;
};

TEST(KernelMessageBroadcaster, CallsObserversInOrderAndKeepsBackPointers) {
    std::vector<int> log;
    auto broadcaster = std::make_unique<CZRKernelMessageBroadcaster>();
    CRecordingObserver first(1, &log);
    CRecordingObserver second(2, &log);
    broadcaster->AddObserver(&first);
    broadcaster->AddObserver(&second);
    broadcaster->AddObserver(&first);  // already there
    EXPECT_EQ(first.GetBroadcaster(), broadcaster.get());

    // An observer removed during a broadcast is not called in it.
    first.on_message = [&] { broadcaster->RemoveObserver(&second); };
    // The first observer's callback removes the second before its turn, so 207 never reaches the
    // log.
    broadcaster->Broadcast(7);
    EXPECT_EQ(log, (std::vector<int>{107}));
    EXPECT_EQ(second.GetBroadcaster(), nullptr);

    {
        CRecordingObserver short_lived(3, &log);
        broadcaster->AddObserver(&short_lived);
    }
    // Only the first observer is left: its repeated add made no second entry, and short_lived left
    // the list when destroyed.
    EXPECT_EQ(broadcaster->GetObservers().size(), 1u);

    broadcaster.reset();
    EXPECT_EQ(first.GetBroadcaster(), nullptr);  // its destructor will not touch a dead list
}

}  // namespace
