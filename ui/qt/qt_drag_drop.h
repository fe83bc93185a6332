#pragma once
// Drag and drop on Qt: the window system the framework's drag-and-drop objects run on. A drag
// runs as a QDrag carrying the data object's formats as MIME data, copy only as offered; drops
// arrive through the host widgets' drop events, which hand them to the drop target registered
// for the widget. Windows are the host widgets, known by their handles.

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/drag_drop.h"

namespace hmp::qt {

// Host widgets make their client widget known under their handle for as long as they live.
void RegisterClientWidget(hmp::platform::WindowHandle handle, QWidget* client);
void UnregisterClientWidget(hmp::platform::WindowHandle handle);
QWidget* ClientWidgetOf(hmp::platform::WindowHandle handle);

// The drop target registered for a window with the process-wide window system; null when none.
hmp::platform::IDropTarget* DropTargetOf(hmp::platform::WindowHandle handle);

// Drop-side key state (MK_ flags) from Qt's buttons and modifiers.
uint32_t KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

class QtDragDropSystem : public hmp::platform::IDragDropSystem {
public:
    ~QtDragDropSystem() override;

    hmp::platform::HRESULT RegisterDragDrop(hmp::platform::WindowHandle window,
                                            hmp::platform::IDropTarget* target) override;
    hmp::platform::HRESULT RevokeDragDrop(hmp::platform::WindowHandle window) override;
    hmp::platform::HRESULT LockObjectExternal(hmp::platform::IUnknown* object, bool lock,
                                              bool lastUnlockReleases) override;
    bool ScreenToClient(hmp::platform::WindowHandle window, hmp::platform::POINTL* point) override;
    void SetFocus(hmp::platform::WindowHandle window) override;
    bool GetCursorPos(hmp::platform::POINTL* point) override;
    // The picture becomes the pixmap of the next drag.
    std::unique_ptr<hmp::platform::IDragImage> CreateDragImage(
        const hmp::platform::ArgbImage& picture) override;
    hmp::platform::HRESULT DoDragDrop(hmp::platform::IDataObject* data,
                                      hmp::platform::IDropSource* source, uint32_t allowed,
                                      uint32_t* effect) override;

    hmp::platform::IDropTarget* TargetOf(hmp::platform::WindowHandle window) const;

private:
    std::map<hmp::platform::WindowHandle, hmp::platform::IDropTarget*> targets_;
    hmp::platform::ExternalLocks locks_;
    hmp::platform::ArgbImage pendingPicture_;
};

// Makes Qt's drag and drop the process-wide window system.
void InstallQtDragDrop();

}  // namespace hmp::qt
