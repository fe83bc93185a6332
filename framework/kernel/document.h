#pragma once
// The framework document between the application shell and the model: it owns the document's
// undo manager (made by its document controller), keeps the modified flag, the path and the
// printing properties, and forwards the undo commands of the menus. CWZRDocument is the
// application-side document that creates the framework document on new and open.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/kernel/printing_properties.h"
#include "framework/kernel/undo_manager.h"
#include "framework/services/class_id.h"

class CZRArch;
class IZRDocument;

class IZRDocumentDelegate : public IZRUndoDelegate, public virtual RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override;
};

class IZRDocumentController : public virtual RTTIObject {
public:
    const ClassID* GetTypeDescriptor() const override;

    // The document this controller serves; null by default.
    virtual IZRDocument* GetControlledDocument() const { return nullptr; }
    // A new undo manager for the document, or null.
    virtual std::unique_ptr<IZRUndoManager> CreateUndoManager() = 0;
};

class IZRDocument : public IZRDocumentDelegate, public IZRDocumentController {
public:
    const ClassID* GetTypeDescriptor() const override;

    virtual IZRDocument* GetDocument() = 0;
    virtual bool NewDocument() = 0;
    virtual void CloseDocument() = 0;
    virtual bool IsModified() const = 0;
    virtual bool OpenDocument(const char16_t* path, void* data) = 0;
    virtual bool SaveDocument(const char16_t* path, void* data) = 0;
    virtual bool InitDocument() = 0;
    virtual void ClearModified() = 0;
    virtual bool LoadDocument(const char16_t* path, void* data) = 0;
    virtual bool SaveAs(const char16_t* path, void* data) = 0;
    virtual bool DoSave() = 0;
    virtual const char16_t* GetPathName() const = 0;
    virtual void* GetSaveData() const = 0;
    virtual bool Serialize(CZRArch& archive) = 0;
    virtual void SetModified(bool modified) = 0;

    // The undo history, forwarded to the undo manager; without one they do nothing and answer
    // false or 0.
    virtual void EnableUndo() = 0;
    virtual void DisableUndo() = 0;
    virtual bool IsUndoEnabled() const = 0;
    virtual bool SetUndoLimit(int32_t limit) = 0;
    virtual int32_t GetUndoLimit() const = 0;
    virtual int32_t GetRedoCount() const = 0;
    virtual void BeginUndoGroup() = 0;
    virtual void EndUndoGroup() = 0;
    virtual void CancelUndoGroup() = 0;
    virtual bool IsUndoGroupOpen() const = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual bool DoUndo() = 0;
    virtual bool DoRedo() = 0;
    virtual void ClearUndo() = 0;

    virtual CZRPrintingProperties* GetPrintingProperties() = 0;
    virtual void GetPageDefaults(double& first, double& second) const = 0;
    virtual void SetPageDefaults(double first, double second) = 0;
};

class CZRDocument : public IZRDocument {
public:
    // Takes the document controller, which makes the undo managers; the undo manager itself is
    // made by InitDocument.
    explicit CZRDocument(std::unique_ptr<IZRDocumentController> controller);
    // The undo manager goes before the controller that made it.
    ~CZRDocument() override;
    CZRDocument(const CZRDocument&) = delete;
    CZRDocument& operator=(const CZRDocument&) = delete;

    const ClassID* GetTypeDescriptor() const override;

    bool Undo() override;
    bool Redo() override;

    // The controller's new undo manager.
    std::unique_ptr<IZRUndoManager> CreateUndoManager() override;

    IZRDocument* GetDocument() override { return this; }
    bool NewDocument() override { return InitDocument(); }
    void CloseDocument() override { ClearModified(); }
    bool IsModified() const override { return modified_; }
    bool OpenDocument(const char16_t* path, void* data) override {
        return LoadDocument(path, data);
    }
    bool SaveDocument(const char16_t* path, void* data) override { return SaveAs(path, data); }
    // Clears the modified flag and the history; then replaces the undo manager by a new one
    // from the document controller.
    bool InitDocument() override;
    // Clears the modified flag and the whole undo history.
    void ClearModified() override;
    bool LoadDocument(const char16_t*, void*) override { return false; }
    // Only a document that has a path and save data already: stores the new ones and saves;
    // a failed save puts the old ones back.
    bool SaveAs(const char16_t* path, void* data) override;
    bool DoSave() override { return false; }
    const char16_t* GetPathName() const override;
    void* GetSaveData() const override { return save_data_; }
    bool Serialize(CZRArch&) override { return false; }
    void SetModified(bool modified) override { modified_ = modified; }

    void EnableUndo() override;
    void DisableUndo() override;
    bool IsUndoEnabled() const override;
    bool SetUndoLimit(int32_t limit) override;
    int32_t GetUndoLimit() const override;
    int32_t GetRedoCount() const override;
    void BeginUndoGroup() override;
    void EndUndoGroup() override;
    void CancelUndoGroup() override;
    bool IsUndoGroupOpen() const override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    bool DoUndo() override;
    bool DoRedo() override;
    void ClearUndo() override;

    CZRPrintingProperties* GetPrintingProperties() override { return &printing_properties_; }
    void GetPageDefaults(double& first, double& second) const override;
    void SetPageDefaults(double first, double second) override;

    // Null until InitDocument made one.
    IZRUndoManager* GetUndoManager() const { return undo_manager_.get(); }
    IZRDocumentController* GetDocumentController() const { return controller_.get(); }

protected:
    // For documents that open or save files themselves; null clears the path.
    void SetPathName(const char16_t* path);
    void SetSaveData(void* data) { save_data_ = data; }

private:
    std::optional<std::u16string> path_;
    void* save_data_ = nullptr;
    std::unique_ptr<IZRDocumentController> controller_;
    std::unique_ptr<IZRUndoManager> undo_manager_;
    CZRPrintingProperties printing_properties_;
    bool modified_ = false;
    double page_default_first_ = 0.0;
    double page_default_second_ = 0.0;
};

// The application's document: creates its framework document on the first new or open, and
// counts a change recorded only in the framework document as a modification.
class CWZRDocument {
public:
    CWZRDocument() = default;
    virtual ~CWZRDocument() = default;
    CWZRDocument(const CWZRDocument&) = delete;
    CWZRDocument& operator=(const CWZRDocument&) = delete;

    // The application document's framework document (made once).
    virtual std::unique_ptr<IZRDocument> CreateFrameworkDocument() = 0;

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const char16_t* path);
    // The document's own flag, or failing that the framework document's.
    virtual bool IsModified() const;
    void SetModifiedFlag(bool modified) { modified_ = modified; }

    // Null before the first new or open.
    IZRDocument* GetFrameworkDocument() const { return framework_document_.get(); }

protected:
    // The document-level steps that come before the framework document: a new document starts
    // unmodified; an open needs a file that can be read.
    virtual bool OnNewDocumentBase();
    virtual bool OnOpenDocumentBase(const char16_t* path);

private:
    void EnsureFrameworkDocument();

    std::unique_ptr<IZRDocument> framework_document_;
    bool modified_ = false;
};
