#pragma once
// The framework application object: start and exit hooks and the printer information that the
// printing fills in. It is an auto-release object, deleted at process exit if still alive.

#include "framework/kernel/auto_release_object.h"
#include "framework/services/class_id.h"

// The printer page as the last print preparation found it; zero until then.
struct CZRPrinterInfo {
    double printer_dpi_x = 0.0;
    double printer_dpi_y = 0.0;
    double screen_dpi_x = 0.0;
    double screen_dpi_y = 0.0;
    double physical_offset_x = 0.0;
    double physical_offset_y = 0.0;
    double printable_width_inches = 0.0;
    double printable_height_inches = 0.0;
    double printable_width_pixels = 0.0;
    double printable_height_pixels = 0.0;
};

class IZRApplicationDelegate : public virtual RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class IZRApplication : public IZRApplicationDelegate {
public:
    const ClassID* GetTypeDescriptor() const override;

    // True when InitInstance holds and ProcessCommandLine or StartDefault does.
    virtual bool OnStart() = 0;
    // Runs ExitInstance; true.
    virtual bool OnExit() = 0;
    virtual bool InitInstance() = 0;
    virtual bool ExitInstance() = 0;
    // Whether the command line started the application's work.
    virtual bool ProcessCommandLine() = 0;
    // Whether the application starts its own way when the command line did not.
    virtual bool StartDefault() = 0;
    virtual CZRPrinterInfo* GetPrinterInfo() = 0;
};

class CZRApplication : public IZRApplication, public CZRAutoReleaseObject {
public:
    CZRApplication() = default;
    ~CZRApplication() override;
    CZRApplication(const CZRApplication&) = delete;
    CZRApplication& operator=(const CZRApplication&) = delete;

    const ClassID* GetTypeDescriptor() const override;

    bool OnStart() override;
    bool OnExit() override;
    bool InitInstance() override { return true; }
    bool ExitInstance() override { return true; }
    bool ProcessCommandLine() override { return false; }
    bool StartDefault() override { return true; }
    CZRPrinterInfo* GetPrinterInfo() override { return &printer_info_; }

private:
    CZRPrinterInfo printer_info_;
};

// The process-wide application object, made on the first call. It is not the one the start-up
// makes for itself.
CZRApplication* GetZRApplication();
