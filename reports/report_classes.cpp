// The report classes of the catalogue by id.

#include <memory>

#include "reports/report_base_res_task.h"
#include "reports/report_cost_period.h"
#include "reports/report_manager.h"
#include "reports/report_overview_prj.h"
#include "reports/report_res_overload.h"
#include "reports/report_task.h"
#include "reports/report_test.h"
#include "reports/report_who_does_work.h"

namespace hmp::reports {

namespace {

// The returned maker captures nothing and creates a new report on each call, so reports made from
// the same id share no state through it. Report needs a default constructor.
template <class Report>
CQPReportFactory::Maker MakerOf() {
    return [] { return std::make_unique<Report>(); };
}

}  // namespace

// Ids outside 1 to 16 give an empty maker, which a caller has to test for before calling it. The
// range matches the one FindReportInfo accepts, so a new report needs an entry in both.
CQPReportFactory::Maker BuiltInReportClass(int32_t id) {
    switch (id) {
        case 1:
            return MakerOf<CQPReport_Test>();
        case 2:
            return MakerOf<CQPReportTaskAll>();
        case 3:
            return MakerOf<CQPReportTaskAllPeriod>();
        case 4:
            return MakerOf<CQPReportTaskBegin>();
        case 5:
            return MakerOf<CQPReportTaskBeginPeriod>();
        case 6:
            return MakerOf<CQPReportTaskEnd>();
        case 7:
            return MakerOf<CQPReportTaskEndPeriod>();
        case 8:
            return MakerOf<CQPReportTaskProcess>();
        case 9:
            return MakerOf<CQPReportTaskProcessPeriod>();
        case 10:
            return MakerOf<CQPReportTaskFirstLevel>();
        case 11:
            return MakerOf<CQPReport_WhoDoesWork>();
        case 12:
            return MakerOf<CQPReportCostPeriod>();
        case 13:
            return MakerOf<CQPReportOverviewPrj>();
        // The id must agree with the class's own GetID, which returns 14 here and 15 for the next
        // class, because texts and picture are looked up by id.
        case 14:
            return MakerOf<CQPReport_WhoDoesWhatThen>();
        case 15:
            return MakerOf<CQPReportResCostPeriod>();
        case 16:
            return MakerOf<CQPReportResOverload>();
        default:
            return {};
    }
}

}  // namespace hmp::reports
