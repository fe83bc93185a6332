#pragma once
// The open documents of the application: makes them on New and Open, finds a file that is
// already open instead of reading it twice, keeps one of them active (the one the main window's
// commands reach), runs the file commands on it, and closes documents only after asking about
// their changes. The recent-file list is kept here and shown through the shell.

#include <memory>
#include <string>
#include <vector>

#include "app/document_commands.h"
#include "app/document_list.h"
#include "app/halvermoore_project_doc.h"
#include "app/recent_file_list.h"

class CQPApplicationData;
class IQPExportChoices;

// What the open documents need of the main window.
class IQPDocumentShell {
public:
    virtual ~IQPDocumentShell() = default;
    // The active document changed, or its title, path or modified flag may have; null when no
    // document is open.
    virtual void ShowActiveDocument(CHalvermooreProjectDoc* document) = 0;
    // The document is about to go: its frames close.
    virtual void CloseDocumentFrames(CHalvermooreProjectDoc* document) = 0;
    // The recent files changed (newest first).
    virtual void ShowRecentFiles(const std::vector<std::u16string>& files) = 0;
};

class CQPDocumentManager : public IQPDocumentFileCommands {
public:
    struct Services {
        IQPFileDialogs* dialogs = nullptr;
        IQPDocumentFrameHost* frames = nullptr;
        IQPExportChoices* export_choices = nullptr;
        IQPDocumentShell* shell = nullptr;
    };

    // Reads the recent-file list from the settings store.
    explicit CQPDocumentManager(Services services);
    ~CQPDocumentManager() override;

    // A new, active document; null when it could not be made.
    CHalvermooreProjectDoc* NewDocument();
    // Opens the file as a new active document, or activates the document that has it open
    // already. Null when the open failed (the document has said why).
    CHalvermooreProjectDoc* OpenDocument(const std::u16string& path);
    // The same for an entry of the recent-file list, which leaves the list when it fails.
    CHalvermooreProjectDoc* OpenRecentFile(const std::u16string& path);

    // Asks about the document's changes and closes it; false when the user kept it open.
    bool CloseDocument(CHalvermooreProjectDoc* document);
    // The two halves of that: asking (the document becomes the active one first), and closing
    // without asking.
    bool QueryCloseDocument(CHalvermooreProjectDoc* document);
    void DiscardDocument(CHalvermooreProjectDoc* document);
    bool CloseActiveDocument();
    // Closes every document, newest first; stops at the first one the user keeps.
    bool CloseAllDocuments();
    // The end of the desktop session without a user: each modified document gets its "C_"
    // copy beside its file; nothing is closed.
    void SaveCopies();
    // The auto-save timer's work.
    void AutoSaveDocuments(const CQPApplicationData* application);

    void Activate(CHalvermooreProjectDoc* document);
    CHalvermooreProjectDoc* GetActive() const { return list_.GetActive(); }
    // The document whose project document is `document`; null for none.
    CHalvermooreProjectDoc* FindByProjectDocument(const CQPDocument* document) const;
    const std::vector<CHalvermooreProjectDoc*>& GetDocuments() const {
        return list_.GetDocuments();
    }
    const CQPRecentFileList& GetRecentFiles() const { return recent_; }

    // IQPDocumentFileCommands, on the active document.
    void Save() override;
    void SaveAs() override;
    void ImportMsProjectToWorkspace() override;
    void ExportOutline() override;
    void ExportMsProjectXml() override;

private:
    std::unique_ptr<CHalvermooreProjectDoc> MakeDocument();
    CHalvermooreProjectDoc* FindByPath(const std::u16string& path) const;
    CHalvermooreProjectDoc* Adopt(std::unique_ptr<CHalvermooreProjectDoc> document);
    // Tells the shell what changed after a command on the active document.
    void Changed();

    Services services_;
    CQPRecentFileList recent_;
    CQPDocumentList list_;
    std::vector<std::unique_ptr<CHalvermooreProjectDoc>> documents_;
    int untitled_count_ = 0;
};
