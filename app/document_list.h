#pragma once
// The open application documents in the order they were opened, the active one among them,
// and the auto-save that runs over them.

#include <cstddef>
#include <vector>

class CHalvermooreProjectDoc;
class CQPApplicationData;

class CQPDocumentList {
public:
    // Not owned; a document is added once.
    void Add(CHalvermooreProjectDoc* document);
    // Also clears the active document when it is this one.
    void Remove(CHalvermooreProjectDoc* document);
    const std::vector<CHalvermooreProjectDoc*>& GetDocuments() const { return documents_; }
    size_t GetCount() const { return documents_.size(); }

    // The document of the active child frame; null when no child frame is active.
    void SetActive(CHalvermooreProjectDoc* document) { active_ = document; }
    CHalvermooreProjectDoc* GetActive() const { return active_; }

    // The auto-save timer's work: every document (AutosaveAllProjects 1) or the active one,
    // with the application's AutosaveRename. Nothing without application data.
    void AutoSaveDocuments(const CQPApplicationData* application);

private:
    std::vector<CHalvermooreProjectDoc*> documents_;
    CHalvermooreProjectDoc* active_ = nullptr;
};
