#pragma once
// The base of every report: its texts, its parameter list, and the generation pipeline that
// writes the title, the parameter header and the report's own content into the shared report
// store and hands the store to the selected writer. CQPReportBaseTime adds the slicing of a
// date period into consecutive periods of one time unit.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/report_param.h"

class CQPReportManager;
class CQLReportStoreManager;
class IQLROutput;
class IQLRTable;

class IQPReport {
public:
    virtual ~IQPReport() = default;
    virtual int32_t GetID() const = 0;
    virtual std::u16string GetName() const = 0;
    virtual std::u16string GetShortName() const = 0;
    virtual std::u16string GetDescription() const = 0;
    virtual void SetShortName(std::u16string shortName) = 0;
    virtual void SetName(std::u16string name) = 0;
    virtual void SetDescription(std::u16string description) = 0;
    virtual int32_t GetBitmapId() const = 0;
    virtual IQPRParamManager* GetParamManager() = 0;
    // Writes the report through the selected writer and opens the file; false when no writer is
    // selected or the file could not be written.
    virtual bool Generate() = 0;
};

class CQPReport : public IQPReport {
public:
    CQPReport() = default;
    CQPReport(const CQPReport&) = delete;
    CQPReport& operator=(const CQPReport&) = delete;
    ~CQPReport() override;

    std::u16string GetName() const override { return m_name; }
    std::u16string GetShortName() const override { return m_shortName; }
    std::u16string GetDescription() const override { return m_description; }
    void SetShortName(std::u16string shortName) override { m_shortName = std::move(shortName); }
    void SetName(std::u16string name) override { m_name = std::move(name); }
    void SetDescription(std::u16string description) override {
        m_description = std::move(description);
    }
    // The picture of the report's id in the catalogue.
    int32_t GetBitmapId() const override;
    IQPRParamManager* GetParamManager() override;
    bool Generate() override;

    // Keyed-text handles of the texts the factory stores; by default those of the report's id.
    virtual int32_t GetShortNameKey() const;
    virtual int32_t GetNameKey() const;
    virtual int32_t GetDescriptionKey() const;
    // Fills the report store with the report's own content.
    virtual void Build(CQLReportStoreManager* store) = 0;
    // The parameter kinds the report takes, in the order the header lists them.
    virtual std::vector<int32_t> GetParamKinds() const = 0;
    // The columns of a report with a Columns parameter; empty otherwise.
    virtual CQPRColumnList GetColumnList() const { return {}; }
    virtual void Initialize() {}

    void SetManager(CQPReportManager* manager) { m_manager = manager; }
    CQPReportManager* GetManager() const { return m_manager; }
    // Fills the store and lets the writer write the file; false when the writer could not
    // create or write it.
    bool Write(IQLROutput* writer);
    void WriteHeader(CQLReportStoreManager* store);
    IQPRParamDatePeriod* GetDatePeriod();
    // Why the last Generate failed; empty after one that succeeded.
    const std::u16string& GetLastError() const { return m_lastError; }

protected:
    // The keyed string table's text; empty without a manager or decoder.
    std::u16string Decode(int32_t key) const;

private:
    CQPReportManager* m_manager = nullptr;
    std::u16string m_shortName;
    std::u16string m_name;
    std::u16string m_description;
    std::unique_ptr<CQPRParamManager> m_paramManager;
    std::u16string m_lastError;
};

namespace hmp::reports {

// One column of a time-based report: the days from start to finish (both OLE dates, finish the
// midnight of the last day).
struct ReportPeriod {
    double start = 0.0;
    double finish = 0.0;
    std::u16string label;
    // By project object id, -1 for all projects together.
    std::map<int32_t, double> totals;
    double costSum = 0.0;
    double baseCostSum = 0.0;
};

// The periods first to last - 1; a negative number means all periods.
struct PeriodRange {
    int32_t first = -1;
    int32_t last = -1;
    bool IsAll() const { return first < 0 || last < 0; }
};

// The texts, parameter kinds and picture of a report id (1 to 16); null outside.
struct ReportInfo {
    int32_t id;
    int32_t nameKey;
    int32_t shortNameKey;
    int32_t descriptionKey;
    int32_t bitmapId;
};
const ReportInfo* FindReportInfo(int32_t id);

// Whether a task or assignment scheduled from start to finish falls into the period: it starts
// before the day after the period's last day and finishes after the period's first midnight.
bool OverlapsPeriod(double start, double finish, const ReportPeriod& period);

}  // namespace hmp::reports

class CQPReportBaseTime : public CQPReport {
public:
    // Cuts the Date period into periods of the Time interval's unit: the first starts on the
    // period's start, the last ends on its finish.
    virtual void ComputePeriods();
    // A heading row: a blank first cell, one cell per period of the range, and "All period"
    // when the range reaches the end. True when a valid range reached past the last period.
    virtual bool AddPeriodHeaderRow(IQLRTable* table, hmp::reports::PeriodRange range,
                                    int32_t columnSpan, int32_t rowSpan, int32_t width);

    IQPRParamTimeInterval* GetTimeInterval();
    std::vector<hmp::reports::ReportPeriod>& GetPeriods() { return m_periods; }

private:
    std::vector<hmp::reports::ReportPeriod> m_periods;
};
