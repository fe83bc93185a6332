#pragma once
// Libraries that are loaded when needed and bound entry point by entry point (dlopen/dlsym).

#include <cstddef>
#include <cstdint>
#include <memory>

class IZRLibraryLoader {
public:
    virtual ~IZRLibraryLoader() = default;
    // Releases any library held, then loads `name` (a shared-library name found through the
    // system's search path, or a path). True when a library is now held.
    virtual bool Load(const char* name) = 0;
    virtual bool IsLoaded() const = 0;
    // The address of an entry point, or null when none is held or the name is null or unknown.
    virtual void* GetProc(const char* name) const = 0;
};

// One loaded module.
class CZRDLLLoader : public IZRLibraryLoader {
public:
    CZRDLLLoader() = default;
    CZRDLLLoader(const CZRDLLLoader&) = delete;
    CZRDLLLoader& operator=(const CZRDLLLoader&) = delete;
    ~CZRDLLLoader() override;

    bool Load(const char* name) override;
    bool IsLoaded() const override { return m_module != nullptr; }
    void* GetProc(const char* name) const override;

private:
    void Free();

    void* m_module = nullptr;
};

// Loads through a CZRDLLLoader that it owns; the classes that bind a library derive from it.
class CZRLibraryLoader : public IZRLibraryLoader {
public:
    CZRLibraryLoader() = default;
    ~CZRLibraryLoader() override = default;

    bool Load(const char* name) override;
    bool IsLoaded() const override { return m_loader != nullptr; }
    void* GetProc(const char* name) const override;

private:
    std::unique_ptr<CZRDLLLoader> m_loader;
};

// The image service: converts stored image bytes to 32-bit ARGB bitmaps and encodes such
// bitmaps into a compressed format. Only these two calls are made; each answers the number of
// bytes its result needs and fills `destination` when it is given with enough capacity.
class IImageService {
public:
    virtual int32_t ConvertImage(const void* source, int32_t sourceSize, void* destination,
                                 int32_t capacity, const char* targetFormat) = 0;
    virtual int32_t EncodeImage(const void* rawImage, void* destination, int32_t capacity,
                                const char* targetFormat) = 0;

protected:
    ~IImageService() = default;  // the service is never released by its users
};

// Reaches the image service for one picture conversion. There is no image-service library on
// this platform (pictures go through the PNG codec instead), so the service is never
// available: users treat a null service as a failed conversion.
class CImageServiceLoader {
public:
    using GetIMServiceProc = IImageService* (*)();

    CImageServiceLoader() = default;
    CImageServiceLoader(const CImageServiceLoader&) = delete;
    CImageServiceLoader& operator=(const CImageServiceLoader&) = delete;

    IImageService* GetService() const { return m_service; }
    bool IsAvailable() const { return m_service != nullptr; }

private:
    [[maybe_unused]] GetIMServiceProc m_getIMService = nullptr;
    CZRLibraryLoader m_loader;
    IImageService* m_service = nullptr;
};
