#pragma once
// The drag-and-drop objects of the framework's views: a drop source with the drag image that
// follows the cursor, a data object over the formats a view offers, their format enumerator,
// and the drop target that hands dropped text, pictures and payloads to a view's delegate by
// logical clipboard format. Dropped data may come from any program: text ends at the end of
// its block, pictures are checked against their block, and a bad payload reaches no delegate.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/services/drag_n_drop_delegate.h"
#include "platform/drag_drop.h"

class CWZROLEDropSource : public hmp::platform::IDropSource {
public:
    hmp::platform::HRESULT QueryInterface(hmp::platform::Iid iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    hmp::platform::HRESULT QueryContinueDrag(bool escapePressed, uint32_t keyState) override;
    hmp::platform::HRESULT GiveFeedback(uint32_t effect) override;

    // Shows the picture centred on the cursor for the rest of the drag.
    bool BeginDragImage(const hmp::platform::ArgbImage& bitmap);
    void ShowDragImage(hmp::platform::WindowHandle window);
    void HideDragImage(hmp::platform::WindowHandle window);

    bool HasDragImage() const { return image_ != nullptr; }

private:
    friend hmp::platform::HRESULT CreateOleDropSource(CWZROLEDropSource** out);
    CWZROLEDropSource() = default;
    ~CWZROLEDropSource() override;
    void EndDragImage();

    std::atomic<uint32_t> refs_{1};
    std::unique_ptr<hmp::platform::IDragImage> image_;
    int32_t imageWidth_ = 0;
    int32_t imageHeight_ = 0;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
};

class CWZROLEDataObject : public hmp::platform::IDataObject {
public:
    hmp::platform::HRESULT QueryInterface(hmp::platform::Iid iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    hmp::platform::HRESULT GetData(const hmp::platform::FORMATETC& format,
                                   hmp::platform::STGMEDIUM* medium) override;
    hmp::platform::HRESULT GetDataHere(const hmp::platform::FORMATETC& format,
                                       hmp::platform::STGMEDIUM* medium) override;
    hmp::platform::HRESULT QueryGetData(const hmp::platform::FORMATETC& format) override;
    hmp::platform::HRESULT GetCanonicalFormatEtc(const hmp::platform::FORMATETC& in,
                                                 hmp::platform::FORMATETC* out) override;
    hmp::platform::HRESULT SetData(const hmp::platform::FORMATETC& format,
                                   hmp::platform::STGMEDIUM* medium, bool release) override;
    hmp::platform::HRESULT EnumFormatEtc(uint32_t direction,
                                         hmp::platform::IEnumFORMATETC** out) override;
    hmp::platform::HRESULT DAdvise(const hmp::platform::FORMATETC& format, uint32_t flags,
                                   hmp::platform::IUnknown* sink, uint32_t* connection) override;
    hmp::platform::HRESULT DUnadvise(uint32_t connection) override;
    hmp::platform::HRESULT EnumDAdvise(hmp::platform::IUnknown** out) override;

private:
    friend hmp::platform::HRESULT CreateOleDataObject(const hmp::platform::FORMATETC* formats,
                                                      const hmp::platform::STGMEDIUM* media,
                                                      int32_t count,
                                                      hmp::platform::IDataObject** out);
    CWZROLEDataObject(const hmp::platform::FORMATETC* formats,
                      const hmp::platform::STGMEDIUM* media, int32_t count);
    ~CWZROLEDataObject() override = default;
    int32_t Find(const hmp::platform::FORMATETC& format) const;

    std::atomic<uint32_t> refs_{1};
    // The media are shared with the creator, who keeps them and releases them after the drag.
    std::vector<hmp::platform::FORMATETC> formats_;
    std::vector<hmp::platform::STGMEDIUM> media_;
    int32_t count_ = 0;
};

class CQMOLEEnumFormatEtc : public hmp::platform::IEnumFORMATETC {
public:
    hmp::platform::HRESULT QueryInterface(hmp::platform::Iid iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    hmp::platform::HRESULT Next(uint32_t count, hmp::platform::FORMATETC* formats,
                                uint32_t* fetched) override;
    hmp::platform::HRESULT Skip(uint32_t count) override;
    hmp::platform::HRESULT Reset() override;
    hmp::platform::HRESULT Clone(hmp::platform::IEnumFORMATETC** out) override;

private:
    friend hmp::platform::HRESULT CreateOleEnumFormatEtc(uint32_t count,
                                                         const hmp::platform::FORMATETC* formats,
                                                         hmp::platform::IEnumFORMATETC** out);
    CQMOLEEnumFormatEtc(std::vector<hmp::platform::FORMATETC> formats, uint64_t index)
        : index_(index), formats_(std::move(formats)) {}
    ~CQMOLEEnumFormatEtc() override = default;

    std::atomic<uint32_t> refs_{1};
    uint64_t index_ = 0;
    std::vector<hmp::platform::FORMATETC> formats_;
};

class CWZROLEDropTarget : public hmp::platform::IDropTarget {
public:
    hmp::platform::HRESULT QueryInterface(hmp::platform::Iid iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    hmp::platform::HRESULT DragEnter(hmp::platform::IDataObject* data, uint32_t keyState,
                                     hmp::platform::POINTL point, uint32_t* effect) override;
    hmp::platform::HRESULT DragOver(uint32_t keyState, hmp::platform::POINTL point,
                                    uint32_t* effect) override;
    hmp::platform::HRESULT DragLeave() override;
    hmp::platform::HRESULT Drop(hmp::platform::IDataObject* data, uint32_t keyState,
                                hmp::platform::POINTL point, uint32_t* effect) override;

    bool HasKnownFormat() const { return knownFormat_; }

private:
    friend hmp::platform::HRESULT RegisterOleDropTarget(hmp::platform::WindowHandle window,
                                                        CWZROLEDropTarget** target,
                                                        IZRDragNDropDelegate* delegate);
    CWZROLEDropTarget(hmp::platform::WindowHandle window, IZRDragNDropDelegate* delegate)
        : window_(window), delegate_(delegate) {}
    ~CWZROLEDropTarget() override = default;
    std::vector<int32_t> CollectFormats(hmp::platform::IDataObject* data);
    void ReadDrop(hmp::platform::IDataObject* data, int32_t format, double x, double y);

    std::atomic<uint32_t> refs_{1};
    hmp::platform::WindowHandle window_;
    bool knownFormat_ = false;
    IZRDragNDropDelegate* delegate_;  // not owned
};

hmp::platform::HRESULT CreateOleDropSource(CWZROLEDropSource** out);
hmp::platform::HRESULT CreateOleDataObject(const hmp::platform::FORMATETC* formats,
                                           const hmp::platform::STGMEDIUM* media, int32_t count,
                                           hmp::platform::IDataObject** out);
hmp::platform::HRESULT CreateOleEnumFormatEtc(uint32_t count,
                                              const hmp::platform::FORMATETC* formats,
                                              hmp::platform::IEnumFORMATETC** out);
// Registers a drop target for the window once; a variable that already holds one is kept.
hmp::platform::HRESULT RegisterOleDropTarget(hmp::platform::WindowHandle window,
                                             CWZROLEDropTarget** target,
                                             IZRDragNDropDelegate* delegate);
// Revokes and releases the target; the result is its remaining reference count.
uint32_t RevokeOleDropTarget(hmp::platform::WindowHandle window, CWZROLEDropTarget** target);

// The effect of a drop from the keys held and the effects the source allows.
uint32_t ComputeDropEffect(uint32_t keyState, uint32_t allowed);
