// The value texts that name model objects: each id is looked up in the kernel (a saved id
// through the load-time map); ids that no longer name a live object of the kind are skipped.
#include "framework/kernel/kernel_object.h"
#include "model/outline/project_interface.h"
#include "model/resources/resource_interface.h"
#include "reports/report_param.h"

namespace {

template <class Interface>
std::u16string JoinNames(CZRKernel<ql_ClassID>* kernel, const std::vector<int32_t>& ids) {
    std::u16string joined;
    if (kernel == nullptr || kernel->GetObjectManager() == nullptr)
        return joined;
    for (int32_t id : ids) {
        auto* object =
            dynamic_cast<Interface*>(kernel->GetObjectManager()->FindObjectById(id, true));
        if (object == nullptr || object->IsDeleted())
            continue;
        if (!joined.empty())
            joined += u"; ";
        joined += object->GetName();
    }
    return joined;
}

}  // namespace

std::u16string CQPRParamProjects::GetValueText() const {
    return JoinNames<IQPProject>(m_kernel, m_ids.Ids());
}

std::u16string CQPRParamResources::GetValueText() const {
    return JoinNames<IQPResource>(m_kernel, m_ids.Ids());
}
