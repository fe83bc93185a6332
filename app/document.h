#pragma once
// The project document: the object kernel with every model object, the container of document
// sections that makes up the native file, and the document's undo manager (through its
// controller, with a depth limit of 30).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/kernel/document.h"
#include "framework/kernel/kernel.h"
#include "framework/persistence/serialization_kernel_item.h"
#include "framework/persistence/serialization_manager.h"
#include "views/printing_properties.h"
#include "views/view_document.h"

class CQLFormatManager;
class CQLROutputExcel;
class CQLROutputHTML;
class CQLROutputRTF;
class CQLStringResDecoder;
class CQPDocument;
class CQPProject;
class CQPReportManager;
class CQPDocumentProperty;
class CQPDskStore;
class CQPGanttListManager;
class CQPGanttViewManager;
class CQPNetDiagramViewData;
class CQPProjectViewData;
class CQPResourceViewData;
class CQPKernelClassIDDecoder;
class CQPTimeScaleManager;
class CZRStateUndoManager;
class IQPTimeScaleFactory;
class IQPCalendarMS;
class IQPExportChoices;
class IQPTask;
class IQPResource;

// Makes the project document's undo manager.
class CQPDocumentController : public IZRDocumentController {
public:
    static constexpr int32_t kUndoLimit = 30;

    // Set once, right after the document is made.
    void SetDocument(CQPDocument* document) { document_ = document; }
    IZRDocument* GetControlledDocument() const override;
    // A state-undo manager with the depth limit 30; null without a document or when the
    // document already has one.
    std::unique_ptr<IZRUndoManager> CreateUndoManager() override;

private:
    CQPDocument* document_ = nullptr;
};

class CQPDocument : public CZRDocument, public IQPViewDocument {
public:
    // Bits of the project-change map.
    static constexpr uint32_t kProjectAdded = 1;
    static constexpr uint32_t kProjectDeleted = 2;

    // "HMPR" as a little-endian int32.
    static constexpr uint32_t kSignature = 0x52504D48;
    // Written by older versions; still read.
    static constexpr uint32_t kOlderSignature = 0x37898563;
    static constexpr int32_t kVersion = 11;

    // Empty until InitDocument builds it.
    CQPDocument();
    // The kernel and the sections go before the undo manager their objects are registered with.
    ~CQPDocument() override;

    // Builds the document: the undo manager, the kernel with its default properties and
    // workspace calendar, the format manager as a copy of the application's, the sections, the
    // signature and version, landscape printing. A second call starts a new, empty document.
    // Leaves nothing to undo and the document unmodified.
    bool InitDocument() override;
    // Stores or loads the whole container. A load is one undo group: a failed one (a foreign
    // signature, a newer version, an unknown section, damaged data) is rolled back and leaves the
    // document as it was. (A kernel older than format version 10 is recalculated inside the
    // load by the kernel's dependency manager.) Settings outside the kernel (the currency
    // format, the fonts, the application's week) change only when the whole load succeeds.
    bool Serialize(CZRArch& archive) override;
    // Opens a native file into the document; on success the document takes the path and nothing
    // is left to undo.
    bool LoadDocument(const char16_t* path, void* data) override;
    // Saves to the document's path (see SaveToFile).
    bool DoSave() override;
    // Saves through a temporary file beside the target that replaces it only once completely
    // written; a failed save leaves the old file and the modified flag as they were. On success
    // the document takes the path.
    bool SaveToFile(const char16_t* path);

    CZRStateUndoManager* GetStateUndoManager() const override;

    // False while a view prints, whatever the history holds.
    bool CanUndo() const override;
    bool CanRedo() const override;
    // End the cell being edited first, then step through the history.
    bool Undo() override;
    bool Redo() override;
    // Ends the cell edits of the Gantt grids (and of the sheets, once they exist).
    void EndInPlaceEditing();
    bool IsNotPrinting() const { return !printing_; }

    // Section 330: each project's Gantt view data, kept in step with the projects at the end of
    // every event batch; null before InitDocument.
    CQPGanttViewManager* GetGanttViewManager() const { return gantt_views_.get(); }
    // Sections 390 and 360: the project list and the resource sheet; null before InitDocument.
    CQPProjectViewData* GetProjectViewData() const { return project_view_.get(); }
    CQPResourceViewData* GetResourceViewData() const { return resource_view_.get(); }
    // The project most recently announced as added, while it is alive.
    CQPProject* GetLastAddedProject() const;
    // Set when the model changes what the network diagram shows, after every load, undo and
    // redo; the diagram clears it when it has laid itself out again.
    bool IsNetDiagramRebuildNeeded() const { return net_diagram_rebuild_; }
    void SetNetDiagramRebuildNeeded(bool needed) { net_diagram_rebuild_ = needed; }
    // The network diagram's view data (section 510 in form, never stored in the file); null
    // before InitDocument.
    CQPNetDiagramViewData* GetNetDiagramViewData() const { return net_diagram_.get(); }

    // The application document's title without its extension.
    void SetTitle(const std::u16string& title);
    const std::u16string& GetTitle() const { return title_; }

    // Imports and exports. Each import ends with nothing to undo.
    // Reads an outline file into new projects; false (the workspace as it was) when the file
    // cannot be read.
    bool ImportOutline(const char16_t* path, int32_t option);
    // Results of an MS Project XML import.
    enum class XmlImport { kFailed, kWithErrors, kDone };
    // Reads an MS Project XML file into a new project. An import that made no project is
    // undone and answers kFailed; one that logged errors keeps what it read (kWithErrors).
    XmlImport ImportMSProjectXml(const char16_t* path);
    XmlImport ImportMSProjectXmlIntoWorkspace(const char16_t* path);
    // Write the projects, after the export choices agreed; false when the user declined or the
    // file could not be written. The target is replaced only by a complete file.
    bool ExportOutline(const char16_t* path);
    bool ExportMSProjectXml(const char16_t* path);
    // Whether the last export stopped because the user declined it (no error to report).
    bool WasExportDeclined() const { return export_declined_; }
    // Asked before an export; the defaults (the choices' reset values) when none is set.
    void SetExportChoices(IQPExportChoices* choices) { export_choices_ = choices; }
    // Adds the projects, default calendar, resources and assignments of a mind-map document
    // to the workspace. False, with the workspace as it was, when the file is not a readable
    // mind-map document.
    bool ImportMindMapDocument(const char16_t* path);
    // The same, from the bytes of such a document.
    bool ImportMindMapBytes(std::vector<uint8_t> bytes);
    // Copy one task (with its subtree) or one calendar's name and week from a mind-map kernel.
    void CopyMindMapTask(IQPTask* source, IQPTask* target, bool with_children);
    void CopyMindMapCalendar(IQPCalendarMS* source, IQPCalendarMS* target);

    // Made on first use with its three writers (1 HTML, 2 Excel, 3 RTF), writer 1 selected.
    CQPReportManager* GetReportManager();
    CZRKernel<ql_ClassID>* GetKernel() const override { return kernel_.get(); }
    CZRObjectManagerT<ql_ClassID>* GetObjectManager() const {
        return kernel_ ? kernel_->GetObjectManager() : nullptr;
    }
    // The sections of the native file, registered from one table when the document is built.
    CZRSerializationManager* GetSerializationManager() const { return sections_.get(); }
    CZRSerializationKernelItem<ql_ClassID>* GetKernelSection() const {
        return kernel_section_.get();
    }
    // Section 60: cost and duration formats.
    CQLFormatManager* GetFormatManager() const { return format_manager_.get(); }
    // Section 120: the view fonts and the application's week.
    CQPDocumentProperty* GetDocumentProperty() const { return document_property_.get(); }
    // Section 90: the time scales of documents up to version 9.
    CQPTimeScaleManager* GetTimeScaleManager() const { return time_scale_section_.get(); }
    // Makes the time scales the project view attributes own.
    IQPTimeScaleFactory* GetTimeScaleFactory() const { return time_scale_factory_.get(); }

    // What the views ask of the document: sections 240, 300 and 270, the view fonts, the
    // broadcaster the view controllers hear and the printing flag.
    CQPTaskDataManager* GetTaskDataManager() const override { return task_data_.get(); }
    CQPProjectDataManager* GetProjectDataManager() const override { return project_data_.get(); }
    CQPResourceDataManager* GetResourceDataManager() const override { return resource_data_.get(); }
    CQPFontDataManager* GetFontDataManager() const override { return font_data_.get(); }
    CZRBroadcaster* GetViewBroadcaster() override { return &view_broadcaster_; }
    bool IsPrinting() const override { return printing_; }
    void SetPrinting(bool printing) override { printing_ = printing; }
    // Section 150: the page setup of every view, not undoable.
    CQPPrintingProperties* GetPrintingProperties() override { return &print_setup_; }
    std::u16string GetPrintTitle() const override { return title_; }
    IQLFormatManager* GetViewFormats() const override;
    CZRFilterManager* GetFilterManager() const override;
    // The application's dialogs and panes; null without application data.
    IQLDialogRegistry* GetDialogRegistry() const override;
    void SetDocumentModified() override { SetModified(true); }

private:
    // Every project's Gantt rows and bars anew, after an import.
    void RebuildGanttRows();
    // Kernel properties and the workspace calendar of a new document.
    void InitializeKernel();
    // The format manager: the application's settings, or the defaults without an application.
    void InitializeFormats();
    void RegisterSections();
    void Clear();
    // Serialize's load; with settle, what the load made and changed becomes the committed state
    // directly, for a caller that clears the undo history right after.
    bool Load(CZRArch& archive, bool settle);

    // The model's events on the user-interface side, and the undo manager's notices.
    class Listener;
    friend class Listener;
    // Section 120's fonts, kept by the font data manager.
    class FontsHook;
    void OnBatchBegin();
    void OnBatchEnd();
    void OnModelEvent(int32_t event, CQPProject* project);

    // Outlives every kernel it is given to.
    std::unique_ptr<CQPKernelClassIDDecoder> class_id_decoder_;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel_;
    std::unique_ptr<CQLFormatManager> format_manager_;
    std::unique_ptr<CZRSerializationManager> sections_;
    std::unique_ptr<CZRSerializationKernelItem<ql_ClassID>> kernel_section_;
    std::unique_ptr<CQPDocumentProperty> document_property_;
    std::unique_ptr<CQPTimeScaleManager> time_scale_section_;
    std::unique_ptr<CQPGanttListManager> gantt_list_section_;
    std::unique_ptr<CQPDskStore> dsk_store_section_;
    std::unique_ptr<IQPTimeScaleFactory> time_scale_factory_;
    std::unique_ptr<CQLStringResDecoder> string_decoder_;
    std::unique_ptr<CQLROutputHTML> html_writer_;
    std::unique_ptr<CQLROutputExcel> excel_writer_;
    std::unique_ptr<CQLROutputRTF> rtf_writer_;
    // Goes before the writers it points to.
    std::unique_ptr<CQPReportManager> report_manager_;
    std::unique_ptr<Listener> listener_;
    IQPExportChoices* export_choices_ = nullptr;  // not owned
    bool export_declined_ = false;
    // Source object -> its copy, during a mind-map import. The tasks in copy order, sorted by
    // source only when an assignment looks them up: a flat list rather than a node per task.
    std::vector<std::pair<IQPTask*, IQPTask*>> mind_map_tasks_;
    std::map<IQPResource*, IQPResource*> mind_map_resources_;
    // Project id -> the project and its change bits, within one event batch.
    std::map<int32_t, std::pair<CQPProject*, uint32_t>> project_changes_;
    int32_t last_added_project_ = -1;
    std::u16string title_;
    CQPPrintingProperties print_setup_;
    bool printing_ = false;
    bool net_diagram_rebuild_ = false;
    // Registered with the undo manager too; they go before it.
    std::unique_ptr<CQPTaskDataManager> task_data_;
    std::unique_ptr<CQPProjectDataManager> project_data_;
    std::unique_ptr<CQPResourceDataManager> resource_data_;
    std::unique_ptr<CQPFontDataManager> font_data_;
    std::unique_ptr<FontsHook> fonts_hook_;
    // Its controllers use the row data and fonts above; it goes first.
    std::unique_ptr<CQPGanttViewManager> gantt_views_;
    std::unique_ptr<CQPProjectViewData> project_view_;
    std::unique_ptr<CQPResourceViewData> resource_view_;
    CZRBroadcaster view_broadcaster_;
    // The diagram reads and clears the rebuild flag through this.
    class NetDiagramFlag;
    std::unique_ptr<NetDiagramFlag> net_diagram_flag_;
    // Hears the kernel and the view broadcaster above; goes first.
    std::unique_ptr<CQPNetDiagramViewData> net_diagram_;
};
