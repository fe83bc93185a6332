#pragma once
// MS Project XML export: the document's projects, or one of them, written as an MS Project XML
// file in UTF-8 with calendars, tasks, resources and assignments.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/kernel.h"
#include "model/class_ids.h"

class CNewXmlArch;
class IQPAssignment;
class IQPCalendarMS;
class IQPLink;
class IQPProject;
class IQPTask;
class IQPTreeItem;
class IQPTreeItemManager;

// The document's currency settings as the export reads them. The document's format manager
// stands behind it (see CurrencyReaderOf).
class IQPExportCurrencySettings {
public:
    virtual ~IQPExportCurrencySettings() = default;
    virtual int32_t GetCurrencyPosition() const = 0;
    virtual int32_t GetCurrencyDigits() const = 0;
    virtual std::u16string GetCurrencySymbol() const = 0;
};

// Any format manager with the three getters above, seen through the export's interface.
template <class FormatManager>
class CurrencyReaderOf : public IQPExportCurrencySettings {
public:
    explicit CurrencyReaderOf(const FormatManager& manager) : m_manager(manager) {}
    int32_t GetCurrencyPosition() const override { return m_manager.GetCurrencyPosition(); }
    int32_t GetCurrencyDigits() const override { return m_manager.GetCurrencyDigits(); }
    std::u16string GetCurrencySymbol() const override { return m_manager.GetCurrencySymbol(); }

private:
    const FormatManager& m_manager;
};

// What an export takes from outside the document. Tests set both, so that every run writes the
// same bytes.
struct SMSProjectExportEnvironment {
    // Numbers the assignments written for tasks without one; null: the process-wide counter,
    // which runs on from one export to the next.
    int32_t* nullAssignmentCounter = nullptr;
    // Today as an OLE date; empty: the system date.
    std::function<double()> today;
};

// The state of one running export; it reads the model only through its interfaces.
class CMSProjectXmlArch {
public:
    CMSProjectXmlArch();
    virtual ~CMSProjectXmlArch();

    // Writes the project (or, without one, every project of the document) to the path. True when
    // the whole file was written; a file that cannot be created or written gives false and
    // leaves what was at the path as it was.
    bool Export(const char16_t* path, IZRKernel<ql_ClassID>* kernel, IQPProject* project,
                IQPExportCurrencySettings* formatManager, int32_t outlineOption,
                const SMSProjectExportEnvironment& environment);

    // MS Project's codes for the model's link types, resource types and display units.
    int32_t GetMSProjectLinkType(int32_t type) const;
    int32_t GetMSProjectResourceType(int32_t type) const;
    static int32_t GetDurationFormat(int32_t unit);

private:
    // One place of a task in the written outlines.
    struct SOutlineEntry {
        IQPTreeItem* item = nullptr;
        IQPTask* task = nullptr;
        std::u16string outlineNumber;
        int32_t outlineLevel = 0;
    };

    void WriteProject(CNewXmlArch& archive);
    void WriteCalendars(CNewXmlArch& archive);
    void WriteCalendar(CNewXmlArch& archive, IQPCalendarMS* calendar, bool isBase);
    void WriteWorkingTimes(CNewXmlArch& archive, IQPCalendarMS* calendar, bool exceptedDay,
                           int32_t day, double date);
    std::vector<SOutlineEntry> CollectOutline();
    void WriteTasks(CNewXmlArch& archive);
    void WriteTask(CNewXmlArch& archive, const SOutlineEntry& entry, int32_t uid);
    void WriteResources(CNewXmlArch& archive);
    void WriteAssignments(CNewXmlArch& archive);
    void WriteAssignment(CNewXmlArch& archive, IQPAssignment* assignment, int32_t uid,
                         int32_t taskUid);
    // The task's duration as the file carries it: 0 for a milestone, the working time between
    // its scheduled dates for a phase.
    double ExportDuration(IQPTask* task) const;
    double GetKernelProperty(int32_t id, double fallback) const;
    IQPCalendarMS* DefaultCalendar() const;
    int32_t NextNullAssignmentId();

    // The export keeps an error log beside the file it writes.
    bool m_logFlag = true;

    IZRKernel<ql_ClassID>* m_kernel = nullptr;
    IQPProject* m_project = nullptr;
    IQPExportCurrencySettings* m_formatManager = nullptr;
    int32_t m_outlineOption = 0;
    bool m_allProjects = false;
    std::vector<IQPTreeItemManager*> m_trees;
    const SMSProjectExportEnvironment* m_environment = nullptr;

    std::map<int32_t, int32_t> m_linkTypes;
    std::map<int32_t, int32_t> m_resourceTypes;
    // Task object id -> the UIDs under which the task is written, in writing order.
    std::map<int32_t, std::vector<int32_t>> m_taskUids;
    // The tasks written, in writing order, each once.
    std::vector<IQPTask*> m_writtenTasks;
    std::set<int32_t> m_written;
    // Successor task object id -> its links in the link manager's order: one walk over the links
    // rather than one per task.
    std::map<int32_t, std::vector<IQPLink*>> m_linksBySuccessor;
};

// Writes the document's model as an MS Project XML file: the given project, or, without one,
// every project of the document (one project alone is written without its root task). The
// outline option, when not 0, also walks projects shown inside another project's outline. The
// name is passed along and has no effect. True only when the whole file was written.
bool ExportMSProjectXml(const char16_t* path, IZRKernel<ql_ClassID>* kernel, IQPProject* project,
                        IQPExportCurrencySettings* formatManager, int32_t outlineOption = 0,
                        const char16_t* name = nullptr,
                        const SMSProjectExportEnvironment* environment = nullptr);

namespace hmp::msproject {

// "PT%dH%dM%dS" of a duration or an amount of work in model days, rounded to the nearest second.
std::string FormatDuration(double days);
// "%02d:%02d:%02d" of a fraction of a day, rounded to the nearest second.
std::string FormatTimeOfDay(double fraction);
// "%04d-%02d-%02dT%02d:%02d:%02d" of an OLE date, rounded to the nearest second.
std::string FormatDate(double date);

}  // namespace hmp::msproject
