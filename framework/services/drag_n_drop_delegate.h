#pragma once
// What a view does with drags over it and drops on it. Points are the window's client
// coordinates. The defaults refuse everything.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bm_context.h"

class IZRDragNDropDelegate {
public:
    virtual ~IZRDragNDropDelegate() = default;

    // The logical format to take from a drop, 0 for none.
    virtual int32_t ChooseDropFormat(const int32_t* formats, int32_t count) { return 0; }
    virtual bool OnDragEnter(const int32_t* formats, int32_t count, double x, double y) {
        return false;
    }
    virtual bool OnDragOver(double x, double y) { return false; }
    virtual void OnDragLeave() {}
    virtual void OnDropText(const std::u16string& text, double x, double y) {}
    // A dropped picture in a new context, which the delegate takes over.
    virtual void OnDropImage(std::unique_ptr<KVBMContext> image, double x, double y) {}
    // The dropped bytes stay valid only during the call.
    virtual void OnDropData(const void* data, int32_t size, int32_t format, double x, double y) {}
};
