#pragma once
// The open documents in the main window: New, Open (the dialog, the command line, recent files,
// dropped and forwarded files), Save and Save As, Close, the questions before the window closes
// or the desktop session ends, and auto-save, all through CQPDocumentManager. The window's title
// names the active document and marks unsaved changes; the File menu lists the recent files.
//
// A document shows its projects in the frames the main window can make: a kind without a frame
// maker shows nothing, and the document still opens, changes and saves.

#include <QObject>
#include <QTimer>
#include <memory>

#include "app/dialog_export_choices.h"
#include "app/document_manager.h"
#include "app/qt/application.h"
#include "app/qt/file_dialogs.h"

class CMainFrame;
class CQPApplicationData;

class CQPDocumentWindows : public QObject,
                           public IQPDocumentOpener,
                           public IQPDocumentShell,
                           public IQPDocumentFrameHost {
    Q_OBJECT

public:
    // Installs itself in the frame (file commands, close questions, auto-save, recent files);
    // `data` may be null. The frame outlives this object.
    CQPDocumentWindows(CMainFrame* frame, CQPApplicationData* data,
                       IQPFileDialogs* dialogs = nullptr);
    ~CQPDocumentWindows() override;

    CQPDocumentManager& Manager() { return *manager_; }

    // IQPDocumentOpener
    bool OpenDocument(const std::u16string& path) override;
    void NewDocument() override;

    // IQPDocumentShell
    void ShowActiveDocument(CHalvermooreProjectDoc* document) override;
    void CloseDocumentFrames(CHalvermooreProjectDoc* document) override;
    void ShowRecentFiles(const std::vector<std::u16string>& files) override;

    // IQPDocumentFrameHost, for the active document.
    bool HasGanttFrame() override;
    void ShowGantt(IQPProject* project) override;
    void ShowProjectList() override;
    void CloseGanttFrame() override;
    void SetStatusText(const std::u16string& text) override;

    // "<application> - <document title>" with Qt's modified mark; the application alone without
    // a document.
    static QString WindowTitleFor(const QString& application,
                                  const CHalvermooreProjectDoc* document);

private:
    // Attaches the active document's project document to the frame when it is not yet.
    void AttachActive();
    void UpdateTitle();

    CMainFrame* frame_;
    CQPApplicationData* data_;
    QString application_title_;
    std::unique_ptr<CQPQtFileDialogs> own_dialogs_;
    // The export dialogs of the application data; the starting values without it.
    CQPDialogExportChoices export_choices_;
    std::unique_ptr<CQPDocumentManager> manager_;
    QTimer title_timer_;
};
