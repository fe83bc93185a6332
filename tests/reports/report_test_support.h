#pragma once
// A report class of the tests: takes the parameter kinds and columns it is given and builds a
// fixed text, so the base's pipeline can be watched without the project model.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/services/date_time.h"
#include "reports/report.h"
#include "reports/report_manager.h"
#include "reports/report_store_manager.h"

namespace hmp::reports::test {

class FakeReport : public CQPReportBaseTime {
public:
    FakeReport(int32_t id, std::vector<int32_t> kinds, CQPRColumnList columns = {})
        : m_id(id), m_kinds(std::move(kinds)), m_columns(std::move(columns)) {}

    int32_t GetID() const override { return m_id; }
    void Build(CQLReportStoreManager* store) override {
        ++builds;
        for (int32_t i = 0; i < bodyTexts; ++i)
            store->GetRoot()->AddText(-1)->SetText(u"Body of the report");
    }
    std::vector<int32_t> GetParamKinds() const override { return m_kinds; }
    CQPRColumnList GetColumnList() const override { return m_columns; }

    int32_t builds = 0;
    int32_t bodyTexts = 1;

private:
    int32_t m_id;
    std::vector<int32_t> m_kinds;
    CQPRColumnList m_columns;
};

// Puts a FakeReport under every id of the catalogue.
inline void RegisterFakeReports(CQPReportManager& manager, std::vector<int32_t> kinds = {}) {
    for (int32_t id = 1; id <= 16; ++id) {
        manager.GetReportFactory()->SetReportClass(
            id, [id, kinds] { return std::make_unique<FakeReport>(id, kinds); });
    }
}

inline double Ole(int32_t year, int32_t month, int32_t day) {
    CZRDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    return date.ToOleDate();
}

}  // namespace hmp::reports::test
