#pragma once
// The project document: the object kernel with every model object, the container of document
// sections that makes up the native file, and the document's undo manager (through its
// controller, with a depth limit of 30).

#include <cstdint>
#include <memory>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/document.h"
#include "framework/kernel/kernel.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "framework/persistence/serialization_manager.h"
#include "views/view_document.h"

class CQPDocument;
class CQPTimeScaleManager;
class CZRStateUndoManager;
class IQPTimeScaleFactory;

// Makes the project document's undo manager.
class CQPDocumentController : public IZRDocumentController {
public:
    static constexpr int32_t kUndoLimit = 30;

    // Set once, right after the document is made.
    void SetDocument(CQPDocument* document) { document_ = document; }
    IZRDocument* GetControlledDocument() const override;
    // A state-undo manager with the depth limit 30; null without a document or when the
    // document already has one.
    std::unique_ptr<IZRUndoManager> CreateUndoManager() override;

private:
    CQPDocument* document_ = nullptr;
};

class CQPDocument : public CZRDocument, public IQPViewDocument {
public:
    // "HMPR" as a little-endian int32.
    static constexpr uint32_t kSignature = 0x52504D48;
    // Written by older versions; still read.
    static constexpr uint32_t kOlderSignature = 0x37898563;
    static constexpr int32_t kVersion = 11;

    // Empty until InitDocument builds it.
    CQPDocument();
    // The kernel and the sections go before the undo manager their objects are registered with.
    ~CQPDocument() override;

    // Builds the document: the undo manager, the kernel with its default properties and
    // workspace calendar, the sections, the signature and version. A second call starts a new,
    // empty document. Leaves nothing to undo and the document unmodified.
    bool InitDocument() override;
    // Stores or loads the whole container. A load is one undo group: a failed one (a foreign
    // signature, a newer version, an unknown section, damaged data) is rolled back and leaves the
    // document as it was. (A kernel older than format version 10 is recalculated inside the
    // load by the kernel's dependency manager.)
    bool Serialize(CZRArch& archive) override;
    // Opens a native file into the document; on success the document takes the path and nothing
    // is left to undo.
    bool LoadDocument(const char16_t* path, void* data) override;
    // Saves to the document's path (see SaveToFile).
    bool DoSave() override;
    // Saves through a temporary file beside the target that replaces it only once completely
    // written; a failed save leaves the old file and the modified flag as they were. On success
    // the document takes the path.
    bool SaveToFile(const char16_t* path);

    CZRStateUndoManager* GetStateUndoManager() const override;
    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRObjectManagerT<ql_ClassID>* GetObjectManager() const {
        return kernel_ ? kernel_->GetObjectManager() : nullptr;
    }
    // The sections of the native file: the kernel section is registered here; the sections of
    // the other subsystems register themselves with RegisterItem when the document makes them.
    CZRSerializationManager* GetSerializationManager() const { return sections_.get(); }
    CZRSerializationKernelItem<ql_ClassID>* GetKernelSection() const {
        return kernel_section_.get();
    }
    // Section 90: the time scales of documents up to version 9.
    CQPTimeScaleManager* GetTimeScaleManager() const { return time_scale_section_.get(); }
    // Makes the time scales the project view attributes own.
    IQPTimeScaleFactory* GetTimeScaleFactory() const { return time_scale_factory_.get(); }

    // What the views ask of the document: sections 240, 300 and 270, the view fonts, the
    // broadcaster the view controllers hear and the printing flag.
    CQPTaskDataManager* GetTaskDataManager() const override { return task_data_.get(); }
    CQPProjectDataManager* GetProjectDataManager() const override { return project_data_.get(); }
    CQPResourceDataManager* GetResourceDataManager() const override { return resource_data_.get(); }
    CQPFontDataManager* GetFontDataManager() const override { return font_data_.get(); }
    CZRBroadcaster* GetViewBroadcaster() override { return &view_broadcaster_; }
    bool IsPrinting() const override { return printing_; }
    void SetPrinting(bool printing) override { printing_ = printing; }

private:
    // Kernel properties and the workspace calendar of a new document.
    void InitializeKernel();
    void Clear();

    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    std::unique_ptr<CZRSerializationManager> sections_;
    std::unique_ptr<CZRSerializationKernelItem<ql_ClassID>> kernel_section_;
    std::unique_ptr<CQPTimeScaleManager> time_scale_section_;
    std::unique_ptr<IQPTimeScaleFactory> time_scale_factory_;
    // Registered with the undo manager too; they go before it.
    std::unique_ptr<CQPTaskDataManager> task_data_;
    std::unique_ptr<CQPProjectDataManager> project_data_;
    std::unique_ptr<CQPResourceDataManager> resource_data_;
    std::unique_ptr<CQPFontDataManager> font_data_;
    CZRBroadcaster view_broadcaster_;
    bool printing_ = false;
};
