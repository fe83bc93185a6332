/*
 * Gives command code child frames and a frame host that live in memory, so commands can be tested
 * without windows. The host owns the frames and tracks the active one, and each frame carries its
 * view, its project and a command map of its own. A command sent to the host is noted and, if a
 * router is set, run through it at once, which may change the active frame before the call
 * returns. Erasing a frame destroys it, so active has to be set anew if it pointed there.
 */
#pragma once
// Fake frames and a fake main window for the command layer.

#include <memory>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/command_router.h"
#include "app/document_commands.h"

struct FakeView : IQPCommandView {
    // -1 means that no filter is set.
    int32_t filter = -1;
    bool editing = false;
    int32_t end_edits = 0;
    std::u16string face = u"Arial";
    int32_t size = 9;
    std::vector<std::pair<std::u16string, int32_t>> fonts_set;

    int32_t GetFilterID() const override { return filter; }
    void SetFilterID(int32_t id) override { filter = id; }
    bool IsEditing() const override { return editing; }
    void EndEditing() override {
        editing = false;
        ++end_edits;
    }
    std::u16string GetFontFace() const override { return face; }
    int32_t GetFontSize() const override { return size; }
    void SetFont(const std::u16string& f, int32_t s) override {
        fonts_set.emplace_back(f, s);
        face = f;
        size = s;
    }
};

struct FakeFrame : IQPChildFrame {
    EQPFrameKind kind;
    CQPProject* project = nullptr;
    FakeView view;
    CQPCommandMap commands;

    explicit FakeFrame(EQPFrameKind k, CQPProject* p = nullptr) : kind(k), project(p) {}
    EQPFrameKind GetFrameKind() const override { return kind; }
    IQPCommandView* GetCommandView() override {
        // The network diagram has no command view. This null is what commands on fonts and filters
        // meet there.
        return kind == EQPFrameKind::kNetDiagram ? nullptr : &view;
    }
    CQPProject* GetShownProject() const override { return project; }
    IQPCommandTarget* GetCommandTarget() override { return &commands; }
};

// Keeps frames in creation order; commands it is sent go through the router it is given.
struct FakeFrameHost : IQPFrameHost {
    std::vector<std::unique_ptr<FakeFrame>> frames;
    FakeFrame* active = nullptr;
    // The kinds that CreateFrame accepts. A test shortens the list to act out a frame that cannot
    // be made yet.
    std::vector<EQPFrameKind> registered = {EQPFrameKind::kGantt, EQPFrameKind::kResourceSheet,
                                            EQPFrameKind::kProjectList, EQPFrameKind::kNetDiagram};
    int32_t created = 0;
    std::vector<int32_t> sent;
    CQPCommandRouter* router = nullptr;

    IQPChildFrame* GetActiveChildFrame() const override { return active; }
    std::vector<IQPChildFrame*> GetChildFrames() const override {
        std::vector<IQPChildFrame*> out;
        for (const auto& frame : frames)
            out.push_back(frame.get());
        return out;
    }
    bool CanCreateFrame(EQPFrameKind kind) const override {
        for (EQPFrameKind k : registered) {
            if (k == kind)
                return true;
        }
        return false;
    }
    IQPChildFrame* CreateFrame(EQPFrameKind kind, CQPProject* project) override {
        // A refused kind leaves the counter and the active frame as they were.
        if (!CanCreateFrame(kind))
            return nullptr;
        ++created;
        frames.push_back(std::make_unique<FakeFrame>(kind, project));
        active = frames.back().get();
        return active;
    }
    void ActivateFrame(IQPChildFrame* frame) override { active = static_cast<FakeFrame*>(frame); }
    void SendCommand(int32_t id) override {
        sent.push_back(id);
        if (router)
            router->Execute(id);
    }
    // Sets up a frame for a test. Unlike CreateFrame it ignores the registered kinds and leaves
    // created alone, so that counter shows just what the commands made.
    FakeFrame* Add(EQPFrameKind kind, CQPProject* project = nullptr) {
        frames.push_back(std::make_unique<FakeFrame>(kind, project));
        active = frames.back().get();
        return active;
    }
};
