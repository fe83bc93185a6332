#pragma once
// Command routing. A command (menu item, toolbar button, accelerator) is offered to the command
// targets in a fixed order: the active child frame, the document, the main frame, the
// application. The first target that handles the command runs it.
//
// A command's state is decided in two passes over the same order: the first target with an
// update rule for the command decides; when none has one, the command is enabled exactly when
// some target handles it. Nothing handles it: disabled.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SQPCommandState {
    bool enabled = false;
    bool checked = false;
    // The item's text while this state holds (a tab before the shortcut text); empty keeps the
    // command's own text.
    std::u16string text;
};

class IQPCommandTarget {
public:
    virtual ~IQPCommandTarget() = default;
    virtual bool HandlesCommand(int32_t id) const = 0;
    // Runs a command this target handles.
    virtual void RunCommand(int32_t id) = 0;
    // True when this target has an update rule for the command; the rule then sets the state.
    virtual bool UpdateCommand(int32_t id, SQPCommandState& state) { return false; }
};

// A target built from a table of entries: one id or a range of ids, a handler, and an optional
// update rule. The first matching entry counts.
class CQPCommandMap : public IQPCommandTarget {
public:
    using Handler = std::function<void(int32_t id)>;
    using Updater = std::function<void(int32_t id, SQPCommandState& state)>;

    // A null handler makes an entry that only has an update rule.
    void Add(int32_t id, Handler handler, Updater updater = nullptr);
    void AddRange(int32_t first, int32_t last, Handler handler, Updater updater = nullptr);

    bool HandlesCommand(int32_t id) const override;
    void RunCommand(int32_t id) override;
    bool UpdateCommand(int32_t id, SQPCommandState& state) override;

    // Update rules that only enable, or only enable on a condition.
    static Updater Always();
    static Updater EnabledWhen(std::function<bool()> condition);

private:
    struct Entry {
        int32_t first;
        int32_t last;
        Handler handler;
        Updater updater;
    };
    const Entry* FindHandler(int32_t id) const;
    const Entry* FindUpdater(int32_t id) const;

    std::vector<Entry> entries_;
};

class CQPCommandRouter {
public:
    // Supplies the targets at the moment of routing, in routing order; nulls are skipped.
    using TargetSource = std::function<std::vector<IQPCommandTarget*>()>;

    explicit CQPCommandRouter(TargetSource source) : source_(std::move(source)) {}

    // Runs the command in the first target that handles it; false when none does.
    bool Execute(int32_t id);
    SQPCommandState Update(int32_t id);

private:
    TargetSource source_;
};
