/*
 * Holds pointers to open documents without duplicates, in order of arrival, beside one pointer to
 * the active document; auto-save runs over the whole list or that one alone.
 */
#include "app/document_list.h"

#include <algorithm>

#include "app/application_data.h"
#include "app/halvermoore_project_doc.h"

void CQPDocumentList::Add(CHalvermooreProjectDoc* document) {
    if (document != nullptr &&
        std::find(documents_.begin(), documents_.end(), document) == documents_.end()) {
        documents_.push_back(document);
    }
}

void CQPDocumentList::Remove(CHalvermooreProjectDoc* document) {
    // Erasing keeps the order of the rest, and an unlisted pointer erases nothing. No successor is
    // picked: the active pointer stays null until the next SetActive.
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
    if (active_ == document) {
        active_ = nullptr;
    }
}

void CQPDocumentList::AutoSaveDocuments(const CQPApplicationData* application) {
    if (application == nullptr) {
        return;
    }
    const bool rename = application->GetAutosaveRename() == 1;
    if (application->GetAutosaveAllProjects() == 1) {
        // A copy: a save may not change the list, but nothing here depends on that.
        const std::vector<CHalvermooreProjectDoc*> documents = documents_;
        for (CHalvermooreProjectDoc* document : documents) {
            document->AutoSave(rename);
        }
        return;
    }
    if (active_ != nullptr) {
        active_->AutoSave(rename);
    }
}
