#pragma once
// The clipboard payload of the project list ("CBF_QP_PROJECT") and of the resource sheet
// ("CBF_QP_RESOURCE"), in order:
//   model objects  project-kernel object block: per copied row, the project and its outline
//                  items (root first, each item before its children), or the resource
//   row styles     grid-kernel object block: the rows' styles that are not the grid's default
//   style links    link list object id -> row style id
// The sheet's view data owns one and hands it to its controller, which calls it for Copy, Cut
// (copy, then its own delete) and Paste; the sheet's batch end adds the rows of the pasted objects
// as for any other addition.

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/kernel/kernel_object.h"
#include "views/clipboard_payload.h"
#include "views/sheet_dialogs.h"

class CZRGridControlRow;
class CZRGridKernel;
class IQPViewDocument;

class CQPSheetPayload : public IQPSheetClipboard {
public:
    // The sheet's grid kernel (may be null: styles then do not travel).
    using GridKernelOf = std::function<CZRGridKernel*()>;
    // The grid row showing a model object, or null.
    using RowOf = std::function<CZRGridControlRow*(IZRObject*)>;

    // kind: kProjects or kResources.
    CQPSheetPayload(hmp::views::PayloadKind kind, GridKernelOf grid, RowOf rows);

    // Puts the objects, in the order given, on the clipboard; false when nothing was put.
    bool Copy(const std::vector<IZRObject*>& objects, IQPViewDocument* document) override;
    // Whether the clipboard offers this sheet's format.
    bool CanPaste() const override;
    // Adds the clipboard's objects to the document in one undo step, with their row styles.
    // False when the clipboard offers nothing or the payload is bad; the document is then as
    // it was, no undo step remains and a bad payload is reported.
    bool Paste(IQPViewDocument* document, const std::function<void()>& finish = {}) override;

    int32_t Format() const;

private:
    hmp::views::PayloadKind kind_;
    GridKernelOf grid_;
    RowOf rows_;
};
