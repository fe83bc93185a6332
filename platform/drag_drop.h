#pragma once
// Drag and drop as the framework sees it: reference-counted data objects, format enumerators,
// drop sources and drop targets, and the window system that registers targets and runs a drag.
// The shapes and result codes are those the framework's drag-and-drop objects are written
// against; the in-process window system serves tests and headless runs until the
// user-interface layer installs the desktop one through SetDragDropSystem.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clipboard.h"
#include "platform/dib.h"

namespace hmp::platform {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

inline constexpr uint32_t DROPEFFECT_NONE = 0;
inline constexpr uint32_t DROPEFFECT_COPY = 1;
inline constexpr uint32_t DROPEFFECT_MOVE = 2;
inline constexpr uint32_t DROPEFFECT_LINK = 4;

inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;

inline constexpr uint32_t TYMED_NULL = 0;
inline constexpr uint32_t TYMED_HGLOBAL = 1;
inline constexpr uint32_t TYMED_GDI = 16;
inline constexpr uint32_t TYMED_ENHMF = 64;

inline constexpr uint32_t DVASPECT_CONTENT = 1;
inline constexpr uint32_t DATADIR_GET = 1;
inline constexpr uint32_t DATADIR_SET = 2;

enum class Iid { kUnknown, kDataObject, kEnumFormatEtc, kDropSource, kDropTarget };

// Reference-counted objects: created with a count of 1, deleted by their last Release.
class IUnknown {
public:
    virtual HRESULT QueryInterface(Iid iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// A format offered or asked for. The target device is a copy owned by each FORMATETC.
struct FORMATETC {
    uint32_t cfFormat = 0;
    std::optional<std::vector<uint8_t>> ptd;
    uint32_t dwAspect = DVASPECT_CONTENT;
    int32_t lindex = -1;
    uint32_t tymed = TYMED_HGLOBAL;
};

// A medium: global memory (TYMED_HGLOBAL) is a block of bytes; a bitmap (TYMED_GDI) is carried
// as its device-independent bitmap block, the form the desktop bridge exchanges it in.
struct STGMEDIUM {
    uint32_t tymed = TYMED_NULL;
    DataBlock hGlobal;
    IUnknown* pUnkForRelease = nullptr;
};
void ReleaseStgMedium(STGMEDIUM* medium);

class IEnumFORMATETC;

class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC& format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC& format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC* out) = 0;
    virtual HRESULT SetData(const FORMATETC& format, STGMEDIUM* medium, bool release) = 0;
    virtual HRESULT EnumFormatEtc(uint32_t direction, IEnumFORMATETC** out) = 0;
    virtual HRESULT DAdvise(const FORMATETC& format, uint32_t flags, IUnknown* sink,
                            uint32_t* connection) = 0;
    virtual HRESULT DUnadvise(uint32_t connection) = 0;
    virtual HRESULT EnumDAdvise(IUnknown** out) = 0;
};

class IEnumFORMATETC : public IUnknown {
public:
    virtual HRESULT Next(uint32_t count, FORMATETC* formats, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** out) = 0;
};

class IDropSource : public IUnknown {
public:
    virtual HRESULT QueryContinueDrag(bool escapePressed, uint32_t keyState) = 0;
    virtual HRESULT GiveFeedback(uint32_t effect) = 0;
};

struct POINTL {
    int32_t x = 0;
    int32_t y = 0;
};

class IDropTarget : public IUnknown {
public:
    virtual HRESULT DragEnter(IDataObject* data, uint32_t keyState, POINTL point,
                              uint32_t* effect) = 0;
    virtual HRESULT DragOver(uint32_t keyState, POINTL point, uint32_t* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, uint32_t keyState, POINTL point, uint32_t* effect) = 0;
};

// A window of the window system.
using WindowHandle = uintptr_t;

// The picture that follows the cursor during a drag.
class IDragImage {
public:
    virtual ~IDragImage() = default;
    // Starts the drag at a screen position (the image's top-left corner).
    virtual void BeginDrag(POINTL position) = 0;
    virtual void DragMove(POINTL position) = 0;
    virtual void DragShow(bool show) = 0;
    virtual void EndDrag() = 0;
};

class IDragDropSystem {
public:
    virtual ~IDragDropSystem() = default;

    // The system holds a reference to a registered target until it is revoked.
    virtual HRESULT RegisterDragDrop(WindowHandle window, IDropTarget* target) = 0;
    virtual HRESULT RevokeDragDrop(WindowHandle window) = 0;
    // An external lock is a reference held for the object's outside users; unlocking with
    // `lastUnlockReleases` lets that reference go.
    virtual HRESULT LockObjectExternal(IUnknown* object, bool lock, bool lastUnlockReleases) = 0;
    virtual bool ScreenToClient(WindowHandle window, POINTL* point) = 0;
    virtual void SetFocus(WindowHandle window) = 0;
    virtual bool GetCursorPos(POINTL* point) = 0;
    // An image list of the picture's size holding the picture; null when it cannot be made.
    virtual std::unique_ptr<IDragImage> CreateDragImage(const ArgbImage& picture) = 0;
    // Runs a drag until it is dropped or cancelled.
    virtual HRESULT DoDragDrop(IDataObject* data, IDropSource* source, uint32_t allowed,
                               uint32_t* effect) = 0;
};

// The references external locks hold, counted per object; what is still locked when the
// window system goes away is let go with it. Nothing keeps an object alive apart from its
// references, so every unlock lets one lock's reference go; unlocking an object that is not
// locked does nothing.
class ExternalLocks {
public:
    ExternalLocks() = default;
    ~ExternalLocks();
    ExternalLocks(const ExternalLocks&) = delete;
    ExternalLocks& operator=(const ExternalLocks&) = delete;

    HRESULT Lock(IUnknown* object, bool lock);

private:
    std::map<IUnknown*, int32_t> counts_;
};

// A window system living in this process: windows are placed at screen origins, and a drag
// moves from where the pointer is to a drop at the same place.
class InProcessDragDrop : public IDragDropSystem {
public:
    ~InProcessDragDrop() override;

    HRESULT RegisterDragDrop(WindowHandle window, IDropTarget* target) override;
    HRESULT RevokeDragDrop(WindowHandle window) override;
    HRESULT LockObjectExternal(IUnknown* object, bool lock, bool lastUnlockReleases) override;
    bool ScreenToClient(WindowHandle window, POINTL* point) override;
    void SetFocus(WindowHandle window) override { focus_ = window; }
    bool GetCursorPos(POINTL* point) override;
    std::unique_ptr<IDragImage> CreateDragImage(const ArgbImage& picture) override;
    HRESULT DoDragDrop(IDataObject* data, IDropSource* source, uint32_t allowed,
                       uint32_t* effect) override;

    void PlaceWindow(WindowHandle window, POINTL origin) { origins_[window] = origin; }
    // Where the pointer is, over which window, and the keys held during a drag.
    void SetPointer(WindowHandle window, POINTL screen, uint32_t keyState);
    void SetEscapePressed(bool pressed) { escape_ = pressed; }

    WindowHandle Focus() const { return focus_; }
    IDropTarget* TargetOf(WindowHandle window) const;

    // What the last drag image did, for tests.
    struct DragImageState {
        bool dragging = false;
        bool visible = false;
        POINTL position;
        int32_t width = 0;
        int32_t height = 0;
    };
    const DragImageState& ImageState() const { return *image_; }

private:
    std::map<WindowHandle, IDropTarget*> targets_;
    std::map<WindowHandle, POINTL> origins_;
    ExternalLocks locks_;
    WindowHandle focus_ = 0;
    WindowHandle pointerWindow_ = 0;
    POINTL pointer_;
    uint32_t keyState_ = MK_LBUTTON;
    bool escape_ = false;
    std::shared_ptr<DragImageState> image_ = std::make_shared<DragImageState>();
};

// The process-wide window system: in-process until the user-interface layer installs its own.
IDragDropSystem& DragDropSystem();
void SetDragDropSystem(std::unique_ptr<IDragDropSystem> system);

}  // namespace hmp::platform
