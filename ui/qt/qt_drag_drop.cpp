/*
 * Runs the framework's OLE-style drag and drop on Qt. A table maps window handles to client
 * widgets, and QtDragDropSystem keeps one reference-counted drop target per window. For an
 * outgoing drag, CreateDragImage stores the picture, then DoDragDrop translates the data and
 * actions, runs a QDrag to its end and maps the outcome back to an effect. The remaining functions
 * let callers find a window's widget or target and translate Qt's input state and coordinates.
 */
#include "ui/qt/qt_drag_drop.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>

#include "ui/qt/mime_formats.h"

namespace hmp::qt {
namespace {

using namespace hmp::platform;

// QPointer turns null when its widget is destroyed, so an entry that was not unregistered cannot
// leave a dangling pointer. ClientWidgetOf therefore returns null both for an unknown handle and
// for a destroyed widget.
std::map<WindowHandle, QPointer<QWidget>>& Clients() {
    static std::map<WindowHandle, QPointer<QWidget>> clients;
    return clients;
}

// The picture follows the cursor as the drag's pixmap; nothing to do for it here.
class QtDragImage : public IDragImage {
public:
    void BeginDrag(POINTL) override {}
    void DragMove(POINTL) override {}
    void DragShow(bool) override {}
    void EndDrag() override {}
};

}  // namespace

void RegisterClientWidget(WindowHandle handle, QWidget* client) {
    Clients()[handle] = client;
}

void UnregisterClientWidget(WindowHandle handle) {
    Clients().erase(handle);
}

QWidget* ClientWidgetOf(WindowHandle handle) {
    auto it = Clients().find(handle);
    return it != Clients().end() ? it->second.data() : nullptr;
}

// Works with either drag system that keeps a target table, and gives null for any other kind. No
// reference is added, so the caller must not release the result.
IDropTarget* DropTargetOf(WindowHandle handle) {
    IDragDropSystem& system = DragDropSystem();
    if (auto* qt = dynamic_cast<QtDragDropSystem*>(&system)) {
        return qt->TargetOf(handle);
    }
    if (auto* local = dynamic_cast<InProcessDragDrop*>(&system)) {
        return local->TargetOf(handle);
    }
    return nullptr;
}

// Only the left button, Shift and Ctrl are carried over: a left drag with Ctrl held gives
// MK_LBUTTON | MK_CONTROL, and a right button adds nothing.
uint32_t KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uint32_t state = 0;
    if (buttons & Qt::LeftButton) {
        state |= MK_LBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        state |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        state |= MK_CONTROL;
    }
    return state;
}

QtDragDropSystem::~QtDragDropSystem() {
    for (auto& entry : targets_) {
        // Gives back the reference RegisterDragDrop took for each target that was not revoked.
        entry.second->Release();
    }
}

HRESULT QtDragDropSystem::RegisterDragDrop(WindowHandle window, IDropTarget* target) {
    if (target == nullptr) {
        return E_INVALIDARG;
    }
    if (targets_.count(window) != 0) {
        return DRAGDROP_E_ALREADYREGISTERED;
    }
    // The table holds its own reference until RevokeDragDrop or the destructor releases it. Both
    // checks come first, so a refused call leaves the count unchanged.
    target->AddRef();
    targets_[window] = target;
    // Drops are switched on here only if the widget is already known, so RegisterClientWidget
    // should come before this call.
    if (QWidget* client = ClientWidgetOf(window)) {
        client->setAcceptDrops(true);
    }
    return S_OK;
}

HRESULT QtDragDropSystem::RevokeDragDrop(WindowHandle window) {
    auto it = targets_.find(window);
    if (it == targets_.end()) {
        return DRAGDROP_E_NOTREGISTERED;
    }
    IDropTarget* target = it->second;
    // The entry goes before the release, because Release may destroy the target and the table must
    // not still point to it.
    targets_.erase(it);
    target->Release();
    return S_OK;
}

HRESULT QtDragDropSystem::LockObjectExternal(IUnknown* object, bool lock,
                                             bool /*lastUnlockReleases*/) {
    return locks_.Lock(object, lock);
}

bool QtDragDropSystem::ScreenToClient(WindowHandle window, POINTL* point) {
    QWidget* client = ClientWidgetOf(window);
    if (client == nullptr || point == nullptr) {
        return false;
    }
    // Converts in place; on failure the point keeps its screen coordinates.
    const QPoint local = client->mapFromGlobal(QPoint(point->x, point->y));
    point->x = local.x();
    point->y = local.y();
    return true;
}

void QtDragDropSystem::SetFocus(WindowHandle window) {
    if (QWidget* client = ClientWidgetOf(window)) {
        client->setFocus(Qt::OtherFocusReason);
    }
}

bool QtDragDropSystem::GetCursorPos(POINTL* point) {
    if (point == nullptr) {
        return false;
    }
    const QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return true;
}

std::unique_ptr<IDragImage> QtDragDropSystem::CreateDragImage(const ArgbImage& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
        return nullptr;
    }
    // The picture waits here for the next DoDragDrop, which attaches it to the drag. The returned
    // object has nothing to do itself.
    pendingPicture_ = picture;
    return std::make_unique<QtDragImage>();
}

HRESULT QtDragDropSystem::DoDragDrop(IDataObject* data, IDropSource* source, uint32_t allowed,
                                     uint32_t* effect) {
    if (data == nullptr || source == nullptr || effect == nullptr) {
        return E_INVALIDARG;
    }
    QObject* owner = QGuiApplication::focusObject();
    // QDrag needs a source object, so the application stands in when nothing has the focus.
    if (owner == nullptr) {
        owner = QGuiApplication::instance();
    }
    auto* drag = new QDrag(owner);
    // All formats are fetched now, before the drag starts, and the QDrag takes ownership of the
    // result.
    drag->setMimeData(MimeDataFromDataObject(data));
    if (pendingPicture_.width > 0) {
        QImage image(reinterpret_cast<const uchar*>(pendingPicture_.pixels.data()),
                     pendingPicture_.width, pendingPicture_.height, QImage::Format_ARGB32);
        // The QImage only borrows pendingPicture_'s pixels, so a copy is made before that buffer
        // is dropped below. The hot spot is the centre: (16, 8) for a 32x16 picture.
        drag->setPixmap(QPixmap::fromImage(image.copy()));
        drag->setHotSpot(QPoint(pendingPicture_.width / 2, pendingPicture_.height / 2));
        // Clears the stored picture so that a later drag without one does not show it again.
        pendingPicture_ = ArgbImage();
    }
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY) {
        actions |= Qt::CopyAction;
    }
    if (allowed & DROPEFFECT_MOVE) {
        actions |= Qt::MoveAction;
    }
    if (allowed & DROPEFFECT_LINK) {
        actions |= Qt::LinkAction;
    }
    // Blocks until the drag ends, with copy proposed as the default action. The source is checked
    // for null above but is not consulted during the drag.
    const Qt::DropAction done = drag->exec(actions, Qt::CopyAction);
    drag->deleteLater();
    *effect = done == Qt::CopyAction   ? DROPEFFECT_COPY
              : done == Qt::MoveAction ? DROPEFFECT_MOVE
              : done == Qt::LinkAction ? DROPEFFECT_LINK
                                       : DROPEFFECT_NONE;
    // An outcome other than copy, move or link has become DROPEFFECT_NONE and is reported as a
    // cancelled drag.
    return *effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}

IDropTarget* QtDragDropSystem::TargetOf(WindowHandle window) const {
    auto it = targets_.find(window);
    return it != targets_.end() ? it->second : nullptr;
}

void InstallQtDragDrop() {
    // Targets registered with the earlier system are not carried over, so windows register theirs
    // after this call.
    SetDragDropSystem(std::make_unique<QtDragDropSystem>());
}

}  // namespace hmp::qt
