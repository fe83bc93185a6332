#pragma once
// Report 1, the parameter dump: writes its own parameters back as plain lines (the column
// choice, the chosen projects and resources, the date period). It belongs to no group.

#include <cstdint>
#include <vector>

#include "reports/report.h"

class CQPReport_Test : public CQPReport {
public:
    int32_t GetID() const override { return 1; }
    void Build(CQLReportStoreManager* store) override;
    std::vector<int32_t> GetParamKinds() const override;
    CQPRColumnList GetColumnList() const override;
};
