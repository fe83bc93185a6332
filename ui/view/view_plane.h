#pragma once
// CWZRViewPlane: what a host window gives its window bridge. The plane creates the bridge on
// first request and owns it; hosts (the document-view host, the dialog host) derive from it.

#include <cstdint>
#include <memory>

class CWZRView;
class IZRDocument;

namespace hmp::view {
class IViewWindow;
}

class CWZRViewPlane {
public:
    CWZRViewPlane();
    virtual ~CWZRViewPlane();
    CWZRViewPlane(const CWZRViewPlane&) = delete;
    CWZRViewPlane& operator=(const CWZRViewPlane&) = delete;

    // A new bridge bound to this plane; hosts with their own bridge class override it.
    virtual std::unique_ptr<CWZRView> CreateView();
    // The bridge, made on the first call (its OnViewCreated runs then, once).
    CWZRView* GetView();
    bool HasView() const { return view_ != nullptr; }
    // After the bridge broadcast a middle-button press; non-zero when handled.
    virtual int32_t OnMButtonDown(double x, double y, uint32_t flags) { return 0; }
    virtual hmp::view::IViewWindow* GetWindow() = 0;
    virtual IZRDocument* GetDocument() { return nullptr; }

protected:
    // Hosts drop their bridge before their window goes away.
    void DestroyView();

private:
    std::unique_ptr<CWZRView> view_;
};
