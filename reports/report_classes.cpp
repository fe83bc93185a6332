// The report classes of the catalogue by id. A report class joins the program by adding its
// case here, e.g.  case 2: return [] { return std::make_unique<CQPReportTaskAll>(); };
// Ids without a case have no report class yet: the factory answers null for them and the
// groups leave them out.

#include "reports/report_manager.h"

namespace hmp::reports {

CQPReportFactory::Maker BuiltInReportClass(int32_t id) {
    switch (id) {
        default:
            return {};
    }
}

}  // namespace hmp::reports
