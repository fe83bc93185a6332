#pragma once
// Opens the files the application is given into project documents and hands the newest one to
// the main window: native documents (.hmp) are loaded, MS Project XML files imported. New makes
// an empty document.

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/qt/application.h"

class CMainFrame;

class CQPWorkspaceOpener : public IQPDocumentOpener {
public:
    explicit CQPWorkspaceOpener(CMainFrame* frame) : frame_(frame) {}
    ~CQPWorkspaceOpener() override;

    bool OpenDocument(const std::u16string& path) override;
    void NewDocument() override;

    const std::vector<std::unique_ptr<CQPDocument>>& Documents() const { return documents_; }

private:
    void Show(std::unique_ptr<CQPDocument> document, const std::u16string& title);

    CMainFrame* frame_;
    std::vector<std::unique_ptr<CQPDocument>> documents_;
    int untitled_ = 0;
};
