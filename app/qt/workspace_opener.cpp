/*
 * Builds project documents from files or from nothing and shows the latest in the main window.
 * Both paths end in Show, which stores the document in documents_ before attaching it; earlier
 * documents stay there until the opener is destroyed.
 */
#include "app/qt/workspace_opener.h"

#include <QFileInfo>

#include "app/document.h"
#include "app/qt/main_frame.h"
#include "msproject/ms_project_import.h"
#include "reports/format_manager.h"

CQPWorkspaceOpener::~CQPWorkspaceOpener() {
    // Runs before documents_ is destroyed, so the frame lets go of its document while that still
    // exists.
    if (frame_ != nullptr) {
        frame_->AttachDocument(nullptr);
    }
}

void CQPWorkspaceOpener::Show(std::unique_ptr<CQPDocument> document, const std::u16string& title) {
    document->SetTitle(title);
    // Taken before the move, which leaves the unique_ptr null.
    CQPDocument* shown = document.get();
    documents_.push_back(std::move(document));
    if (frame_ != nullptr) {
        frame_->AttachDocument(shown);
        frame_->setWindowTitle(QString::fromStdU16String(title) +
                               QStringLiteral(" - Halvermoore Project 3"));
    }
}

bool CQPWorkspaceOpener::OpenDocument(const std::u16string& path) {
    const QFileInfo info(QString::fromStdU16String(path));
    if (!info.isFile() || !info.isReadable()) {
        return false;
    }
    auto document = std::make_unique<CQPDocument>();
    if (!document->InitDocument()) {
        return false;
    }
    // Lower case makes "PLAN.XML" import like "plan.xml"; any other suffix leaves opened false.
    const QString suffix = info.suffix().toLower();
    bool opened = false;
    if (suffix == QStringLiteral("hmp")) {
        opened = document->LoadDocument(path.c_str(), nullptr);
    } else if (suffix == QStringLiteral("xml")) {
        CurrencySettingsOf<CQLFormatManager> currency(*document->GetFormatManager());
        opened = ImportMSProjectXml(path.c_str(), document->GetKernel(), &currency);
        // Keeps the import itself from being undoable.
        document->ClearUndo();
    }
    if (!opened) {
        return false;
    }
    // Only the last suffix is dropped: "plan.v2.hmp" gets the title "plan.v2".
    Show(std::move(document), info.completeBaseName().toStdU16String());
    return true;
}

void CQPWorkspaceOpener::NewDocument() {
    auto document = std::make_unique<CQPDocument>();
    if (!document->InitDocument()) {
        return;
    }
    ++untitled_;
    Show(std::move(document), u"Workspace" + std::u16string(1, u'0' + untitled_ % 10));
}
