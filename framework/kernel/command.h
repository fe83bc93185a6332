#pragma once
// Undo commands and the macro command that makes a group of them one step.

#include <memory>
#include <vector>

class IZRCommand {
public:
    virtual ~IZRCommand() = default;
    // May be null.
    virtual const char16_t* GetName() const = 0;
    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    virtual bool IsValid() const { return true; }
};

// A group of commands run as one: redo first to last, undo last to first. A run that fails
// part-way puts back what it already did, so the model is as it was before the run; only when
// that fails too is the macro left partly applied (IsPartlyApplied).
class CZRMacroCommand : public IZRCommand {
public:
    CZRMacroCommand() = default;
    ~CZRMacroCommand() override;
    CZRMacroCommand(const CZRMacroCommand&) = delete;
    CZRMacroCommand& operator=(const CZRMacroCommand&) = delete;

    // A group keeps no name.
    const char16_t* GetName() const override { return nullptr; }
    bool Redo() override;
    bool Undo() override;
    // True when the group holds a command.
    bool IsValid() const override { return !commands_.empty(); }

    // Appends a non-null command; true when the list grew by one.
    bool Add(std::unique_ptr<IZRCommand> command);
    // Unlinks the first entry holding the command and hands it back; null when absent.
    std::unique_ptr<IZRCommand> Remove(const IZRCommand* command);
    // Empties the list, handing the commands back in order.
    std::vector<std::unique_ptr<IZRCommand>> RemoveAll();
    // Deletes every command, first to last.
    bool DeleteAll();

    // Room for `more` commands past the current ones, growing at least twofold, so that a
    // large step's commands are not moved from buffer to buffer as they are added.
    void Reserve(size_t more);
    // Gives back the room a Reserve left unused, when it is more than the commands held.
    void ReleaseSpare();

    size_t GetCount() const { return commands_.size(); }
    IZRCommand* GetAt(size_t index) const { return commands_[index].get(); }
    // True when a failed run could not put back what it had done.
    bool IsPartlyApplied() const { return partly_applied_; }

private:
    std::vector<std::unique_ptr<IZRCommand>> commands_;
    bool partly_applied_ = false;
};
