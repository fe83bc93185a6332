#pragma once
// The application document: one per open workspace. It owns the project document and turns
// the user's file operations into its loads, saves, imports and exports. The reader is chosen
// by the file's extension; the form the document was opened in decides how Save writes, and is
// passed to SaveToPath rather than kept, so an export never changes how the next Save writes.
//
// Nothing here knows a window: the user is asked through the file dialogs and the message box
// service, told through the status text, and the frame decisions (which view a document shows
// after new and open) go to a frame host.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/kernel/document.h"

class CQPDocument;
class CQPRecentFileList;
class IQPExportChoices;
class IQPProject;

// The forms a document is read or written in.
enum class EQPDocumentForm : int32_t {
    kNative = 0,
    kOutline = 1,
    kRtf = 2,
    kMSProjectXml = 3,
    kMindMap = 4,
};

// The form a file's extension stands for: nothing for an extension no reader takes. "qpr" is
// the native form as well (SetImported tells it apart).
std::optional<EQPDocumentForm> FormOfPath(const std::u16string& path);

// The file dialogs the document needs.
class IQPFileDialogs {
public:
    struct SaveRequest {
        std::u16string proposed_name;      // without a folder
        std::u16string default_extension;  // added when the user types none, e.g. "hmp"
        // "Name (*.ext)|*.ext|" entries.
        std::u16string filter;
    };
    virtual ~IQPFileDialogs() = default;
    // The chosen path (after the dialog's own overwrite question), nothing when cancelled.
    virtual std::optional<std::u16string> AskSavePath(const SaveRequest& request) = 0;
    // Existing files, in the dialog's order; empty when cancelled.
    virtual std::vector<std::u16string> AskOpenPaths(const std::u16string& filter) = 0;
};

// The frame side of a document: the frame issues fill it in.
class IQPDocumentFrameHost {
public:
    virtual ~IQPDocumentFrameHost() = default;
    // True when the document has a Gantt chart frame.
    virtual bool HasGanttFrame() = 0;
    // Shows the project's Gantt chart in that frame.
    virtual void ShowGantt(IQPProject* project) = 0;
    // The Projects view command.
    virtual void ShowProjectList() = 0;
    virtual void CloseGanttFrame() = 0;
    // The main window's status text.
    virtual void SetStatusText(const std::u16string& text) = 0;
};

class CHalvermooreProjectDoc : public CWZRDocument {
public:
    CHalvermooreProjectDoc();
    ~CHalvermooreProjectDoc() override;

    std::unique_ptr<IZRDocument> CreateFrameworkDocument() override;

    // A new workspace with one project and nothing to undo, unmodified.
    bool OnNewDocument() override;
    // Reads the file by its extension. Imports (all but "hmp") start modified; a failed open
    // says why, naming the file, and returns false (the caller then drops the document).
    bool OnOpenDocument(const char16_t* path) override;

    // Save: nothing when unmodified; Save As when there is no path or the document was
    // imported; else the native file at the document's path.
    void OnFileSave();
    // Asks for a path: ".txt" exports an outline, ".xml" MS Project XML, anything else is
    // written natively (".hmp" added when missing).
    void OnFileSaveAs();
    // Writes the document in the form to the path (empty: the document's path). Exports leave
    // path and modified flag alone; a native save takes the path, clears the flag and enters
    // the recent-file list. A failed native save keeps the old file, path and flag and says
    // "Could not save document". True when the file was written.
    bool SaveToPath(const std::u16string& path, EQPDocumentForm form = EQPDocumentForm::kNative);
    // Auto-save: native documents only (not those opened from ".txt" or ".xml"). With rename a
    // "C_" copy beside the file is written and the document keeps path, flag and recent files;
    // an imported document is auto-saved only as that copy. A failure leaves the document
    // modified and says so in the status text.
    void AutoSave(bool rename);
    // Every folder may be written to.
    bool IsSaveAllowed(const std::u16string& path) const;
    // Asks whether to save a modified document; true when it may close.
    bool SaveModified();
    void OnExportOutline();
    void OnExportMSProjectXml();
    void OnImportMSProjectXmlToWorkspace();

    void SetTitle(const std::u16string& title);
    const std::u16string& GetTitle() const { return title_; }
    std::u16string GetPathName() const;
    bool IsImported() const { return imported_; }
    void SetImported(bool imported) { imported_ = imported; }
    EQPDocumentForm GetLastForm() const { return last_form_; }
    // The result of the last native load or save.
    bool GetLastSaveResult() const { return last_save_result_; }
    // Clears or sets the flag of this document and of its project document.
    void SetModified(bool modified);

    // Null before the first new or open.
    CQPDocument* GetProjectDocument() const { return project_document_; }

    // Collaborators, not owned; all may be null.
    void SetFileDialogs(IQPFileDialogs* dialogs) { file_dialogs_ = dialogs; }
    void SetFrameHost(IQPDocumentFrameHost* host) { frame_host_ = host; }
    void SetRecentFiles(CQPRecentFileList* recent) { recent_files_ = recent; }
    void SetExportChoices(IQPExportChoices* choices);

private:
    // Asks where to export, proposing the title's stem, and says so when the export fails.
    void ExportTo(const char16_t* extension, const char16_t* filter,
                  bool (CQPDocument::*exporter)(const char16_t*));
    // Native save (or copy) through the safe save; false when the file was not written.
    bool WriteNative(const std::u16string& path, bool as_copy);
    bool SerializeDocument(CZRArch& archive);
    void ShowOpened();
    void SetPath(const std::u16string& path);
    void Fail(const std::u16string& text) const;
    void Status(const std::u16string& text) const;

    CQPDocument* project_document_ = nullptr;  // owned by the framework document slot
    std::u16string path_;
    EQPDocumentForm last_form_ = EQPDocumentForm::kNative;
    bool imported_ = false;
    bool last_save_result_ = false;
    std::u16string title_;
    IQPFileDialogs* file_dialogs_ = nullptr;
    IQPDocumentFrameHost* frame_host_ = nullptr;
    CQPRecentFileList* recent_files_ = nullptr;
    IQPExportChoices* export_choices_ = nullptr;
};
