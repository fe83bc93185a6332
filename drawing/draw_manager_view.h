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

    // Mouse delegate: every answer is 0, so the view's other listeners see the event too.
    int32_t OnMouseLeave(double x, double y, uint32_t flags) override;
    int32_t OnMouseMove(double x, double y, uint32_t flags) override;
    int32_t OnLButtonDblClk(double x, double y, uint32_t flags) override;
    int32_t OnLButtonDown(double x, double y, uint32_t flags) override;
    int32_t OnLButtonUp(double x, double y, uint32_t flags) override;
    int32_t OnRButtonDown(double x, double y, uint32_t flags) override;
    int32_t OnRButtonUp(double x, double y, uint32_t flags) override;

    // Keyboard delegate.
    int32_t OnKeyUp(int32_t key, uint32_t flags) override;
    int32_t OnChar(int32_t character, uint32_t flags) override;

    // Printing delegate.
    void GetPageCount(int32_t& pages) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    void PrintPage(int32_t page, IKVGraphics* graphics) override;

private:
    CZRDDrawManager& owner_;
};
