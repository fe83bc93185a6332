#pragma once
// The document's network diagram: its controller and its drawing kernel (with an undo manager
// of its own, outside the document's history). The view data has the form of section 510 but
// the document never registers it, so no file holds a diagram: it is laid out afresh from the
// model when the network view is next activated.
//
// The controller is neither undoable nor listening on its own; the view data registers it with
// the document's notifications and kernel events and takes it off both before it goes.

#include <cstdint>
#include <memory>

#include "framework/persistence/serialization_manager.h"

class CQLDrawKernel;
class CQPNetDiagramController;
class IQLFormatManager;
class IQPNetDiagramRebuildFlag;
class IQPViewDocument;

class CQPNetDiagramViewData : public IZRSerializationItem {
public:
    static constexpr int32_t kID = 510;

    CQPNetDiagramViewData(IQPViewDocument* document, IQLFormatManager* formats,
                          IQPNetDiagramRebuildFlag* rebuild_flag);
    // The controller first (off the document's broadcasters), then the kernel.
    ~CQPNetDiagramViewData() override;

    // The kernel's objects, then the controller's records.
    void Serialize(CZRArch& archive) override;
    // After reading: the kernel's table of stored ids is emptied; a document older than
    // version 10 is laid out afresh.
    void AfterSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

    CQPNetDiagramController* GetController() const { return m_controller.get(); }
    CQLDrawKernel* GetDrawKernel() const { return m_kernel.get(); }

private:
    IQPViewDocument* m_document;  // not owned
    std::unique_ptr<CQPNetDiagramController> m_controller;
    std::unique_ptr<CQLDrawKernel> m_kernel;
};
