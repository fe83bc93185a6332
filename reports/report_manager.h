#pragma once
// The entry point of the reports for a document: the catalogue of report groups, the factory
// that makes each report once, the parameter factory, the shared report store, the registered
// writers and the folder the report files go to.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "reports/report.h"

class IQLFormatManager;
class IQLStringResDecoder;
class IQLROutput;
class CQLReportStoreManager;
class CQPReportManager;

class IQPReportGroup {
public:
    virtual ~IQPReportGroup() = default;
    virtual std::u16string GetName() const = 0;
    virtual IQPReport* GetReport(int32_t index) = 0;
    virtual int32_t GetReportCount() const = 0;
    virtual int32_t GetBitmapId() const = 0;
};

class CQPReportGroup : public IQPReportGroup {
public:
    std::u16string GetName() const override { return m_name; }
    IQPReport* GetReport(int32_t index) override;
    int32_t GetReportCount() const override { return static_cast<int32_t>(m_reports.size()); }
    int32_t GetBitmapId() const override { return m_bitmapId; }

    void SetName(std::u16string name) { m_name = std::move(name); }
    void SetBitmapId(int32_t id) { m_bitmapId = id; }
    // Appends unless the group holds the report already; null is ignored.
    void AddReport(IQPReport* report);

private:
    std::vector<IQPReport*> m_reports;
    std::u16string m_name;
    int32_t m_bitmapId = 0;
};

class IQPReportFactory {
public:
    virtual ~IQPReportFactory() = default;
    virtual IQPReport* Create(int32_t id) = 0;
};

class CQPReportFactory : public IQPReportFactory {
public:
    // Makes a new, unconfigured report of one class.
    using Maker = std::function<std::unique_ptr<CQPReport>()>;

    explicit CQPReportFactory(CQPReportManager* manager);
    CQPReportFactory(const CQPReportFactory&) = delete;
    CQPReportFactory& operator=(const CQPReportFactory&) = delete;
    ~CQPReportFactory() override;

    // The report of the id, made and named on first call; null for an id outside 1 to 16 or
    // one whose report class is not available.
    IQPReport* Create(int32_t id) override;

    // Whether a report class is available for the id.
    bool HasReportClass(int32_t id) const;
    // Puts a report class under an id of the catalogue (1 to 16), in place of the built-in one;
    // false for another id. Reports made already stay as they are.
    bool SetReportClass(int32_t id, Maker maker);

private:
    std::map<int32_t, std::unique_ptr<CQPReport>> m_cache;
    std::map<int32_t, Maker> m_makers;
    CQPReportManager* m_manager;
};

namespace hmp::reports {
// The report classes built into the program, by id; an empty maker for an id whose class is
// not available. Each report class adds its line to this table.
CQPReportFactory::Maker BuiltInReportClass(int32_t id);
}  // namespace hmp::reports

class IQPReportManager {
public:
    virtual ~IQPReportManager() = default;
    virtual IQLFormatManager* GetFormatManager() const = 0;
    virtual void SetFormatManager(IQLFormatManager* formatManager) = 0;
    // Number 0 is ignored; a number registered again gets the new writer.
    virtual void RegisterOutput(int32_t number, IQLROutput* writer) = 0;
    virtual void SetCurrentOutput(int32_t number) = 0;
    // Null when none is selected or none is registered under the number.
    virtual IQLROutput* GetCurrentOutput() const = 0;
    virtual const IQLStringResDecoder* GetStringDecoder() const = 0;
    virtual void SetStringDecoder(const IQLStringResDecoder* decoder) = 0;
    virtual IQPReport* CreateReport(int32_t id) = 0;
    virtual IQPReportGroup* GetGroup(int32_t index) = 0;
    virtual int32_t GetGroupCount() const = 0;
    virtual CZRKernel<ql_ClassID>* GetKernel() const = 0;
    virtual void SetReportFolder(std::u16string folder) = 0;
};

class CQPReportManager : public IQPReportManager {
public:
    // The report folder starts as the user's documents folder.
    CQPReportManager();
    CQPReportManager(const CQPReportManager&) = delete;
    CQPReportManager& operator=(const CQPReportManager&) = delete;
    ~CQPReportManager() override;

    IQLFormatManager* GetFormatManager() const override { return m_formatManager; }
    void SetFormatManager(IQLFormatManager* formatManager) override {
        m_formatManager = formatManager;
    }
    void RegisterOutput(int32_t number, IQLROutput* writer) override;
    void SetCurrentOutput(int32_t number) override { m_currentOutput = number; }
    IQLROutput* GetCurrentOutput() const override;
    const IQLStringResDecoder* GetStringDecoder() const override { return m_decoder; }
    void SetStringDecoder(const IQLStringResDecoder* decoder) override { m_decoder = decoder; }
    IQPReport* CreateReport(int32_t id) override;
    IQPReportGroup* GetGroup(int32_t index) override;
    int32_t GetGroupCount() const override { return static_cast<int32_t>(m_groups.size()); }
    CZRKernel<ql_ClassID>* GetKernel() const override { return m_kernel; }
    void SetReportFolder(std::u16string folder) override { m_reportFolder = std::move(folder); }

    void SetKernel(CZRKernel<ql_ClassID>* kernel) { m_kernel = kernel; }
    std::u16string GetReportFolder() const { return m_reportFolder; }
    CQLReportStoreManager* GetStore();
    CQPRParamFactory* GetParamFactory();
    CQPReportFactory* GetReportFactory();
    // A group named by the key's text holding the reports of the ids in order; ids without an
    // available report are left out.
    void AddGroup(int32_t nameKey, int32_t bitmapId, const std::vector<int32_t>& ids);
    // The four groups of the catalogue.
    void InitGroups();

private:
    std::vector<std::unique_ptr<CQPReportGroup>> m_groups;
    std::map<int32_t, IQLROutput*> m_outputs;
    int32_t m_currentOutput = 0;
    std::unique_ptr<CQLReportStoreManager> m_store;
    IQLFormatManager* m_formatManager = nullptr;
    std::unique_ptr<CQPRParamFactory> m_paramFactory;
    std::unique_ptr<CQPReportFactory> m_reportFactory;
    const IQLStringResDecoder* m_decoder = nullptr;
    CZRKernel<ql_ClassID>* m_kernel = nullptr;
    std::u16string m_reportFolder;
};
