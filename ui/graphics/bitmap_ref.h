#pragma once
// KVBitmapRef: a small picture (an icon, an image from a file or one of our own compiled-in
// pictures) that painters draw with DrawBitmapRef and DrawBitmapRefRect.

#include <cstdint>
#include <string>

#include "platform/bm_context.h"

class KVBitmapRef {
public:
    int32_t GetWidth() const { return m_picture.GetWidth(); }
    int32_t GetHeight() const { return m_picture.GetHeight(); }
    bool HasPicture() const { return m_picture.GetPixels() != nullptr; }
    // The picture's pixels, for painters.
    const KVBMContext& GetContext() const { return m_picture; }

    // False, keeping the old picture, when the file cannot be opened for reading. Otherwise
    // true: the file's picture replaces the old one, and a file that does not decode as a
    // picture leaves none.
    bool LoadFromFile(const std::u16string& path);
    // Replaces the picture by our own picture of that number (compiled in as the resource
    // ":/bitmaps/<id>"); an unknown number leaves none.
    void LoadFromResource(int32_t id);

private:
    KVBMContext m_picture;
};
