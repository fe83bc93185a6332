/*
 * Supplies a view document with real print settings and real fonts and null for the other
 * managers, so the page setup controller can load from it and write back without a kernel. Changes
 * land directly in the public members, where a test prepares and checks them.
 */
#pragma once
// A document for the page setup tests: print settings, the fonts, and a count of the times it
// was marked modified.

#include <memory>

#include "views/font_data_manager.h"
#include "views/printing_properties.h"
#include "views/view_document.h"

namespace page_setup_test {

class SetupDocument : public IQPViewDocument {
public:
    CZRKernel<ql_ClassID>* GetKernel() const override { return nullptr; }
    CZRStateUndoManager* GetStateUndoManager() const override { return nullptr; }
    CZRBroadcaster* GetViewBroadcaster() override { return nullptr; }
    bool IsPrinting() const override { return false; }
    void SetPrinting(bool) override {}
    CQPTaskDataManager* GetTaskDataManager() const override { return nullptr; }
    CQPProjectDataManager* GetProjectDataManager() const override { return nullptr; }
    CQPResourceDataManager* GetResourceDataManager() const override { return nullptr; }
    CQPFontDataManager* GetFontDataManager() const override { return fonts.get(); }
    CQPPrintingProperties* GetPrintingProperties() override { return &setup; }
    // Counts instead of setting a flag, so a test can tell one mark from two.
    void SetDocumentModified() override { ++modified; }

    CQPPrintingProperties setup;
    // Made without a kernel; the document owns the fonts, and GetFontDataManager only lends them
    // out.
    std::unique_ptr<CQPFontDataManager> fonts = std::make_unique<CQPFontDataManager>(nullptr);
    int modified = 0;
};

}  // namespace page_setup_test
