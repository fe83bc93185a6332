/*
 * Ties the lifetime of the network diagram's controller to that of the drawing kernel it draws in,
 * and passes saving and loading to both. Construction readies the kernel, hands it to the
 * controller and only then subscribes the controller to the document; destruction runs the other
 * way. Loading takes two steps, Serialize and then AfterSerialize.
 */
#include "gantt/net_diagram_view_data.h"

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/kernel.h"
#include "framework/persistence/arch.h"
#include "gantt/draw_kernel.h"
#include "gantt/net_diagram_controller.h"
#include "views/view_document.h"

CQPNetDiagramViewData::CQPNetDiagramViewData(IQPViewDocument* document, IQLFormatManager* formats,
                                             IQPNetDiagramRebuildFlag* rebuild_flag)
    : m_document(document),
      m_controller(std::make_unique<CQPNetDiagramController>(document)),
      m_kernel(std::make_unique<CQLDrawKernel>(nullptr)) {
    // The styles must exist before InitView, which takes the background colour from the default
    // style.
    m_kernel->CreateDefaultStyles();
    m_controller->SetFormatManager(formats);
    m_controller->SetRebuildFlag(rebuild_flag);
    m_controller->SetDrawKernel(m_kernel.get());
    m_controller->InitView();
    if (!document) {
        return;
    }
    if (CZRBroadcaster* broadcaster = document->GetViewBroadcaster()) {
        broadcaster->AddListener(m_controller.get());
    }
    CZRKernel<ql_ClassID>* kernel = document->GetKernel();
    if (kernel && kernel->GetChainedEventManager()) {
        kernel->GetChainedEventManager()->AddListener(m_controller.get());
    }
}

CQPNetDiagramViewData::~CQPNetDiagramViewData() {
    if (m_document) {
        if (CZRBroadcaster* broadcaster = m_document->GetViewBroadcaster()) {
            broadcaster->RemoveListener(m_controller.get());
        }
        CZRKernel<ql_ClassID>* kernel = m_document->GetKernel();
        if (kernel && kernel->GetChainedEventManager()) {
            kernel->GetChainedEventManager()->RemoveListener(m_controller.get());
        }
    }
    // Members would otherwise be destroyed in reverse order of declaration, kernel first, yet the
    // controller's destructor still deletes its drawings there.
    m_controller.reset();
    m_kernel.reset();
}

void CQPNetDiagramViewData::Serialize(CZRArch& archive) {
    // Objects go first because the controller's records refer to them by id; on failure the
    // records are skipped.
    if (!m_kernel->GetObjectManager()->SerializeObjects(archive)) {
        archive.SetFailed();
        return;
    }
    m_controller->Serialize(archive);
}

void CQPNetDiagramViewData::AfterSerialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        return;
    }
    m_kernel->GetObjectManager()->ClearIDTranslation();
    const CZRSerializationManager* container = GetManager();
    // Without a container the version is -1, so AfterLoad is not called.
    const int32_t version = container ? container->GetFileVersion() : -1;
    if (version >= 0) {
        m_controller->AfterLoad(archive, version);
    }
}
