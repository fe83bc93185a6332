#pragma once
// The draw manager's window side: a framework view whose paint, mouse, key and print
// notifications go to its draw manager, and through which the draw manager reaches its window
// (invalidation, scroll area, scroll position, cursor). A window bridge takes it as a listener;
// headless tests give it a host of their own.

#include <cstdint>

#include "ui/view/view.h"

class CZRDDrawManager;

class CZRDDrawManagerView : public CZRView {
public:
    explicit CZRDDrawManagerView(CZRDDrawManager& owner) : owner_(owner) {}

    // A host other than a window bridge (tests, printing previews).
    void AttachHost(IZRViewController* host) {
        SetHost(host);
        OnAttach();
    }
    void DetachHost() {
        OnDetach();
        SetHost(nullptr);
    }
    CZRDDrawManager& GetDrawManager() { return owner_; }

    void Draw(IKVGraphics* graphics, CZRRect updateRect) override;
    // The extent follows the new host.
    void OnAttachedHook() override;
    void OnResize(double width, double height) override;

private:
    CZRDDrawManager& owner_;
};
