#pragma once
// What a view does with drags over it, drops on it and drags it starts. Points are in the
// coordinates of whoever calls: the drop target passes window client pixels; a view converts
// them to its own before its delegate sees them. The last argument of the drop-side operations
// is the view the event arrived on; the drop target calling a window's own delegate passes null.
// The defaults refuse everything and offer nothing.

#include <cstdint>
#include <string>

#include "framework/services/geometry.h"
#include "platform/bm_context.h"

class IZRView;

class IZRDragNDropDelegate {
public:
    virtual ~IZRDragNDropDelegate() = default;

    // The logical format the receiver will read at drop time; 0 refuses the drop.
    virtual int32_t ChooseDropFormat(const int32_t* formats, int32_t count, IZRView* view) {
        return 0;
    }
    // A drag entered with these logical formats.
    virtual bool CanAcceptDrag(const int32_t* formats, int32_t count, CZRPoint* point,
                               IZRView* view) {
        return false;
    }
    // The drag moved.
    virtual bool CanDropAt(CZRPoint* point, IZRView* view) { return false; }
    virtual void OnDragLeave() {}
    virtual bool CanDropFormats(const int32_t* formats, int32_t count, CZRPoint* point,
                                IZRView* view) {
        return false;
    }
    virtual void OnDropText(const std::u16string& text, CZRPoint* point, IZRView* view) {}
    // The picture belongs to the caller and lives for the call; copy it to keep it.
    virtual void OnDropImage(KVBMContext* image, CZRPoint* point, IZRView* view) {}
    // A block of another registered format; the bytes stay valid only during the call.
    virtual void OnDropBlock(const void* data, int32_t size, int32_t format, CZRPoint* point,
                             IZRView* view) {}
    virtual bool ReservedQuery() { return false; }

    // Drag start: what the delegate offers. The picture and the block stay the delegate's and
    // must live until the drag ends.
    virtual bool GetDragText(std::u16string& text) { return false; }
    virtual KVBMContext* GetDragImage() { return nullptr; }
    virtual const void* GetDragBlock(int32_t& size) { return nullptr; }
};
