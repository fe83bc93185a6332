// The project document's imports and exports: text outlines, MS Project XML files and the
// documents of the mind-map product.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/document.h"
#include "app/export_choices.h"
#include "app/kernel_class_id_decoder.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "gantt/gantt_controller.h"
#include "gantt/gantt_view_manager.h"
#include "mindmap/mind_map_kernel.h"
#include "mindmap/outline_codec.h"
#include "model/outline/project.h"
#include "model/outline/project_interface.h"
#include "model/outline/project_manager_interface.h"
#include "model/resources/assignment_interface.h"
#include "model/resources/assignment_manager_interface.h"
#include "model/resources/resource_interface.h"
#include "model/resources/resource_manager_interface.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/scheduling/working_time.h"
#include "model/tasks/task.h"
#include "model/tasks/task_interface.h"
#include "model/tasks/task_manager.h"
#include "msproject/ms_project_import.h"
#include "msproject/ms_project_xml_arch.h"
#include "platform/rich_text.h"
#include "platform/utf.h"
#include "reports/format_manager.h"

namespace {

constexpr int32_t kMindMapSignature = 0x4D4D4D48;  // "HMMM"
constexpr int32_t kMindMapNewestVersion = 11;
constexpr int32_t kDocInfoSection = 1;
constexpr int32_t kKernelSection = 30;

// The start AddChildTask gives a new child: its project's start under a project's root, else
// its parent's scheduled start.
double DefaultStartOfChild(CQPTask* parent) {
    const CQPProject* project = parent->GetProject();
    return project != nullptr ? project->GetStartDate() : parent->GetDesignStartDate();
}

// The task manager's recalculation memo, open for a scope.
class RecalcMemo {
public:
    explicit RecalcMemo(CQPTaskManager* tasks) : tasks_(tasks) {
        if (tasks_ != nullptr) {
            tasks_->BeginRecalcMemo();
        }
    }
    ~RecalcMemo() {
        if (tasks_ != nullptr) {
            tasks_->EndRecalcMemo();
        }
    }
    RecalcMemo(const RecalcMemo&) = delete;
    RecalcMemo& operator=(const RecalcMemo&) = delete;

private:
    CQPTaskManager* tasks_;
};

using TaskCopies = std::vector<std::pair<IQPTask*, IQPTask*>>;

// Sorts the copies by source, keeping the copy order among the copies of one source.
void SortBySource(TaskCopies& copies) {
    std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
        return std::less<IQPTask*>()(a.first, b.first);
    });
}

// The copy of a source task in copies sorted by source: the last one made when it was copied
// more than once. Null when it was not copied.
IQPTask* CopyOf(const TaskCopies& copies, IQPTask* source) {
    const auto after = std::upper_bound(
        copies.begin(), copies.end(), source,
        [](IQPTask* task, const auto& copy) { return std::less<IQPTask*>()(task, copy.first); });
    if (after == copies.begin() || std::prev(after)->first != source) {
        return nullptr;
    }
    return std::prev(after)->second;
}

int32_t ProjectCount(CZRObjectManagerT<ql_ClassID>* objects) {
    IQPProjectManager* projects = objects != nullptr ? GetProjectManager(objects) : nullptr;
    return projects != nullptr ? projects->GetProjectCount() : 0;
}

// Writes through a temporary file beside the target, which replaces the target only once the
// writer has finished it.
bool WriteReplacing(const std::string& target,
                    const std::function<bool(const std::string&)>& write) {
    const std::filesystem::path path(target);
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // mkostemp makes the file for the owner only; a new file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat existing {};
    const mode_t mode =
        stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : (0666 & ~mask);
    const bool ok = fchmod(fd, mode) == 0 && close(fd) == 0;
    if (!ok || !write(pattern) || std::rename(pattern.c_str(), target.c_str()) != 0) {
        std::remove(pattern.c_str());
        return false;
    }
    return true;
}

}  // namespace

void CQPDocument::RebuildGanttRows() {
    IQPProjectManager* projects = GetProjectManager(GetObjectManager());
    if (projects == nullptr || !gantt_views_) {
        return;
    }
    // The views were made when the projects arrived, before their tasks: they draw them now.
    for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
        if (CQPGanttController* controller =
                gantt_views_->GetController(it.GetCurrent()->GetObjectID())) {
            controller->RebuildAll();
        }
    }
}

bool CQPDocument::ImportOutline(const char16_t* path, int32_t option) {
    if (path == nullptr || !kernel_) {
        return false;
    }
    COutlineCodec codec(kernel_.get());
    const bool read = codec.ReadFile(path, option);
    RebuildGanttRows();
    ClearUndo();
    return read;
}

CQPDocument::XmlImport CQPDocument::ImportMSProjectXml(const char16_t* path) {
    return ImportMSProjectXmlIntoWorkspace(path);
}

CQPDocument::XmlImport CQPDocument::ImportMSProjectXmlIntoWorkspace(const char16_t* path) {
    if (path == nullptr || !kernel_) {
        return XmlImport::kFailed;
    }
    const int32_t before = ProjectCount(GetObjectManager());
    BeginUndoGroup();
    CurrencySettingsOf<CQLFormatManager> currency(*format_manager_);
    const bool clean = ::ImportMSProjectXml(path, kernel_.get(), &currency);
    if (ProjectCount(GetObjectManager()) <= before) {
        // Whatever a file without a project left behind (resources, calendars) goes again.
        CancelUndoGroup();
        ClearUndo();
        return XmlImport::kFailed;
    }
    RebuildGanttRows();
    // As with the mind-map import: what the import changed becomes the committed state directly
    // rather than a step that would only be cleared, and the redo steps go as a step would have
    // taken them.
    if (CZRStateUndoManager* undo = GetStateUndoManager()) {
        undo->SettleChangedObjects();
        EndUndoGroup();
        undo->ClearRedo();
    } else {
        EndUndoGroup();
    }
    ClearUndo();
    return clean ? XmlImport::kDone : XmlImport::kWithErrors;
}

bool CQPDocument::ExportOutline(const char16_t* path) {
    export_declined_ = false;
    if (path == nullptr || !kernel_) {
        return false;
    }
    CQPDefaultExportChoices defaults;
    IQPExportChoices& choices = export_choices_ != nullptr ? *export_choices_ : defaults;
    const std::optional<SQPOutlineExportChoice> choice = choices.ChooseOutlineExport();
    if (!choice) {
        export_declined_ = true;
        return false;
    }
    COutlineCodec codec(kernel_.get());
    codec.SetIndentCharacter(choice->use_spaces ? 1 : 0);
    return WriteReplacing(hmp::platform::ToUtf8(path), [&](const std::string& temporary) {
        return codec.WriteProjects(temporary, choice->include_subprojects);
    });
}

bool CQPDocument::ExportMSProjectXml(const char16_t* path) {
    export_declined_ = false;
    if (path == nullptr || !kernel_) {
        return false;
    }
    std::map<int32_t, std::u16string> names;
    if (IQPProjectManager* projects = GetProjectManager(GetObjectManager())) {
        for (auto it = projects->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPProject* project = it.GetCurrent();
            names[project->GetObjectID()] = project->GetName();
        }
    }
    CQPDefaultExportChoices defaults;
    IQPExportChoices& choices = export_choices_ != nullptr ? *export_choices_ : defaults;
    const std::optional<SQPMSProjectXmlExportChoice> choice =
        choices.ChooseMSProjectXmlExport(names);
    if (!choice) {
        export_declined_ = true;
        return false;
    }
    IQPProject* project = nullptr;
    if (choice->project_id != 0) {
        project = dynamic_cast<IQPProject*>(
            GetObjectManager()->FindObjectById(choice->project_id, false));
        if (project == nullptr) {
            return false;
        }
    }
    CurrencyReaderOf<CQLFormatManager> currency(*format_manager_);
    // The XML writer replaces its target only with a complete file.
    return ::ExportMSProjectXml(path, kernel_.get(), project, &currency,
                                choice->include_subprojects ? 1 : 0);
}

// --- Mind-map documents ------------------------------------------------------------------------

bool CQPDocument::ImportMindMapDocument(const char16_t* path) {
    if (path == nullptr) {
        return false;
    }
    std::string bytes;
    {
        std::FILE* file = std::fopen(hmp::platform::ToUtf8(path).c_str(), "rb");
        if (file == nullptr) {
            return false;
        }
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.append(buffer, n);
        }
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) {
            return false;
        }
    }
    return ImportMindMapBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool CQPDocument::ImportMindMapBytes(std::vector<uint8_t> bytes) {
    CZRStateUndoManager* undo = GetStateUndoManager();
    if (!kernel_ || undo == nullptr || bytes.empty()) {
        return false;
    }
    CZRArch archive(bytes.data(), bytes.size(), true);
    int32_t signature = 0;
    int32_t version = 0;
    int32_t count = 0;
    int32_t section = 0;
    archive >> signature >> version >> count >> section;
    if (archive.IsFailed() || signature != kMindMapSignature || version > kMindMapNewestVersion ||
        section != kDocInfoSection) {
        return false;
    }
    {
        CZRDocInfoSerializationItem info;
        info.BeforeSerialize(archive);
        info.Serialize(archive);
    }
    archive >> section;
    if (archive.IsFailed() || section != kKernelSection) {
        return false;
    }

    // The whole mind-map kernel is read before the workspace is touched: a damaged or cut file
    // leaves the workspace as it was. The kernel is only read from and then dropped, so it
    // keeps no history: its objects hold their one record each, with nothing to register,
    // compare or settle.
    CQPKernelClassIDDecoder decoder;
    std::unique_ptr<CZRKernel<ql_ClassID>> source = CreateMindMapKernel(nullptr);
    if (!source) {
        return false;
    }
    CZRObjectManagerT<ql_ClassID>* source_objects = source->GetObjectManager();
    source_objects->SetClassIDDecoder(&decoder);
    const bool read = source_objects->Serialize(archive);
    source_objects->ClearIDTranslation();
    int32_t trailing = 0;
    archive >> trailing;
    if (!read || archive.IsFailed()) {
        return false;
    }

    CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
    IQPProjectManager* source_projects = GetProjectManager(source_objects);
    IQPProjectManager* projects = GetProjectManager(objects);
    IQPResourceManager* source_resources = GetResourceManager(source_objects);
    IQPResourceManager* resources = GetResourceManager(objects);
    IQPAssignmentManager* source_assignments = GetAssignmentManager(source_objects);
    IQPAssignmentManager* assignments = GetAssignmentManager(objects);
    IQPCalendarManagerMS* source_calendars = GetCalendarManager(source_objects);
    IQPCalendarManagerMS* calendars = GetCalendarManager(objects);
    if (source_projects == nullptr || projects == nullptr || source_resources == nullptr ||
        resources == nullptr || source_assignments == nullptr || assignments == nullptr ||
        source_calendars == nullptr || calendars == nullptr) {
        return false;
    }

    BeginUndoGroup();
    kernel_->BeginTransaction();
    mind_map_tasks_.clear();
    if (CQPTaskManager* source_tasks = GetTaskManagerObject(source_objects)) {
        mind_map_tasks_.reserve(static_cast<size_t>(source_tasks->GetTaskCount()));
    }
    mind_map_resources_.clear();
    bool copied = true;
    // The default working week is read once for the copy and once more after the calendar's
    // copy changed it, not once per task recalculated at the transaction's end. Released before
    // a cancel puts the calendars back, which the change count does not follow.
    std::optional<hmp::model::WeekPin> week;
    if (const CQPCalendarManagerMS* manager = GetCalendarManagerMS(objects)) {
        week.emplace(dynamic_cast<const IQPCalendarMSGetData*>(calendars->GetDefaultCalendar()),
                     manager->GetChangeCounter());
    }
    projects->BeginDeferredAdds();
    // No calendar changes while the tasks are copied, and nothing is delivered before the end:
    // the many alike tasks share their recalculations.
    {
        const RecalcMemo memo(GetTaskManagerObject(objects));
        for (auto it = source_projects->CreateIterator(); copied && !it.IsDone(); it.Next()) {
            IQPProject* from = it.GetCurrent();
            IQPProject* to = projects->AddProject();
            if (to == nullptr || from->GetRootTask() == nullptr || to->GetRootTask() == nullptr) {
                copied = false;
                break;
            }
            to->SetName(from->GetName());
            to->SetAuthor(from->GetAuthor());
            to->SetCompany(from->GetCompany());
            to->SetStartDate(from->GetStartDate());
            to->SetFinishDate(from->GetFinishDate());
            CopyMindMapTask(from->GetRootTask(), to->GetRootTask(), true);
        }
    }
    projects->EndDeferredAdds();
    if (copied) {
        if (IQPCalendarMS* from = source_calendars->GetDefaultCalendar()) {
            if (IQPCalendarMS* to = calendars->GetDefaultCalendar()) {
                CopyMindMapCalendar(from, to);
            }
        }
        for (auto it = source_resources->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPResource* from = it.GetCurrent();
            IQPResource* to = resources->CreateResource(from->GetType(), true);
            if (to == nullptr) {
                copied = false;
                break;
            }
            mind_map_resources_[from] = to;
            to->SetName(hmp::platform::PlainTextOfStored(from->GetName()));
            to->SetNote(hmp::platform::PlainTextOfStored(from->GetNote()));
            to->SetEmail(from->GetEmail());
            to->SetCostAccrual(from->GetCostAccrual());
            to->SetStandardRate(from->GetStandardRate());
            to->SetRateUnit(from->GetRateUnit());
            if (from->GetCalendar() != nullptr && to->GetCalendar() != nullptr) {
                CopyMindMapCalendar(from->GetCalendar(), to->GetCalendar());
            }
        }
    }
    if (copied) {
        bool sorted = false;
        for (auto it = source_assignments->CreateIterator(); !it.IsDone(); it.Next()) {
            IQPAssignment* from = it.GetCurrent();
            if (!sorted) {
                SortBySource(mind_map_tasks_);
                sorted = true;
            }
            IQPTask* task = CopyOf(mind_map_tasks_, from->GetTask());
            const auto resource = mind_map_resources_.find(from->GetResource());
            if (task == nullptr || resource == mind_map_resources_.end()) {
                continue;
            }
            assignments->AddAssignment(resource->second, task, from->GetUnits());
        }
    }
    if (!copied) {
        week.reset();
        kernel_->CancelTransaction();
        CancelUndoGroup();
        mind_map_tasks_ = TaskCopies();
        mind_map_resources_.clear();
        return false;
    }
    {
        // The calendars arrived: the recalculations delivered at the transaction's end share
        // answers afresh.
        const RecalcMemo memo(GetTaskManagerObject(objects));
        kernel_->EndTransaction();
    }
    week.reset();
    // Nothing points into the source kernel once it is gone.
    mind_map_tasks_ = TaskCopies();
    mind_map_resources_.clear();
    RebuildGanttRows();
    // The import leaves nothing to undo: what it changed becomes the committed state directly,
    // without the undo step a commit would record only for it to be cleared. The group's end
    // then records nothing, so the redo steps go as a recorded step would have taken them.
    undo->SettleChangedObjects();
    EndUndoGroup();
    undo->ClearRedo();
    ClearUndo();
    return true;
}

void CQPDocument::CopyMindMapTask(IQPTask* source, IQPTask* target, bool with_children) {
    if (source == nullptr || target == nullptr) {
        return;
    }
    mind_map_tasks_.emplace_back(source, target);
    // A setter handed the value its task already holds changes nothing, and a new task mostly
    // holds the source's plain values already: those setters are called only for a value that
    // differs at all.
    if (const double cost = source->GetBaseCost(); cost != target->GetBaseCost()) {
        target->SetBaseCost(cost);
    }
    target->SetStartAndFinish(source->GetDesignStartDate(), source->GetDesignFinishDate());
    if (const double complete = source->GetComplete(); complete != target->GetComplete()) {
        target->SetComplete(complete);
    }
    target->SetCompleteByDate(source->GetCompleteDate());
    if (const double deadline = source->GetDeadline(); deadline != target->GetDeadline()) {
        target->SetDeadline(deadline);
    }
    const std::u16string hyperlink = source->GetHyperlink();
    const int32_t hyperlink_value = source->GetHyperlinkValue();
    if (hyperlink != target->GetHyperlink() || hyperlink_value != target->GetHyperlinkValue()) {
        target->SetHyperlink(hyperlink, hyperlink_value);
    }
    target->SetMilestone(source->IsMilestone());
    target->SetName(hmp::platform::PlainTextOfStored(source->GetName()));
    target->SetNote(hmp::platform::PlainTextOfStored(source->GetNote()));
    if (!with_children) {
        return;
    }
    // Each child is made with its name, its day of duration and its default start in one step,
    // scheduled once when that step closes: the task AddChildTask and then SetName would leave,
    // with the same edit marks, values, events and name counter. The setters below overwrite
    // the start and add the finish as they would on the task made the other way.
    // The target's own kernel makes its children, as its AddChildTask would.
    auto* parent = hmp::framework::CachedCast<CQPTask>(target);
    CZRObjectManagerT<ql_ClassID>* objects =
        parent != nullptr ? parent->GetObjectManager() : nullptr;
    CQPTaskManager* tasks = objects != nullptr ? GetTaskManagerObject(objects) : nullptr;
    IQPCalendarManagerMS* calendars = objects != nullptr ? GetCalendarManager(objects) : nullptr;
    const double day = calendars != nullptr ? calendars->ConvertToDays(1.0, 2) : 1.0;
    for (int32_t i = 0; i < source->GetChildCount(); ++i) {
        IQPTask* from = source->GetChildTask(i);
        IQPTask* child = nullptr;
        if (tasks != nullptr && parent != nullptr && from != nullptr) {
            std::u16string name = hmp::platform::PlainTextOfStored(from->GetName());
            CQPTaskEntry entry;
            entry.date = DefaultStartOfChild(parent);
            entry.days = day;
            entry.unit = 2;
            entry.name = &name;
            child = tasks->AddChildTask(parent, i, entry);
        } else {
            child = target->AddChildTask(i);
        }
        if (child == nullptr) {
            return;
        }
        CopyMindMapTask(from, child, true);
    }
}

void CQPDocument::CopyMindMapCalendar(IQPCalendarMS* source, IQPCalendarMS* target) {
    if (source == nullptr || target == nullptr) {
        return;
    }
    target->SetName(source->GetName());
    for (int32_t day = 0; day < 7; ++day) {
        target->ClearWeekDayIntervals(day);
        // Setting the working flag clears the default flag, so it goes first.
        target->SetWeekDayWorking(day, source->IsWeekDayWorking(day));
        target->SetWeekDayDefault(day, source->IsWeekDayDefault(day));
        for (int32_t i = 0; i < source->GetWeekDayIntervalCount(day); ++i) {
            const SQPWorkingInterval interval = source->GetWeekDayInterval(day, i);
            target->AddWeekDayInterval(day, interval.start, interval.end);
        }
    }
    target->ClearExceptedDays();
}
