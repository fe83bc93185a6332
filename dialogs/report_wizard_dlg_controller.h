#pragma once
// The report wizard's controller and data. The data holds one editable copy (a DO) of each of
// the report's parameters, loaded when the report list hands over the parameters; the wizard's
// pages edit the DOs and the Finish page the output path. Nothing reaches a parameter before
// Finish: Apply writes back the DOs that changed and splits the chosen path into the report
// folder preference and the file name. Cancel leaves parameters, preference and name alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/property_sheet_logic.h"
#include "framework/kernel/kernel.h"

class IQPRParam;
class IQPRParamManager;
class CQPReportWizardDlgData;

// The preference "ReportPath": the folder report files go to, with its trailing separator.
class IQPReportPathPreference {
public:
    virtual ~IQPReportPathPreference() = default;
    virtual std::u16string GetReportPath() const = 0;
    virtual void SetReportPath(const std::u16string& path) = 0;
};

// The Finish page's Save As question.
class IQPReportSaveDialog {
public:
    struct Request {
        std::u16string filter;             // "Name (*.ext)|*.ext|"
        std::u16string default_extension;  // without the dot; added when the user types none
        std::u16string initial_name;       // without folder and extension
        std::u16string initial_folder;
    };
    virtual ~IQPReportSaveDialog() = default;
    // The chosen path (after the overwrite question); nothing when cancelled.
    virtual std::optional<std::u16string> AskSavePath(const Request& request) = 0;
};

// Base of the parameter copies. A DO loads from and stores into a parameter of its own kind
// only, and stores only when its changed flag is set.
class CQPReportParamDOItem {
public:
    explicit CQPReportParamDOItem(CQPReportWizardDlgData* owner) : owner_(owner) {}
    CQPReportParamDOItem(const CQPReportParamDOItem&) = delete;
    CQPReportParamDOItem& operator=(const CQPReportParamDOItem&) = delete;
    virtual ~CQPReportParamDOItem() = default;

    virtual int32_t GetKind() const = 0;
    // False (nothing loaded) for a parameter of another kind.
    bool Load(IQPRParam* param, CZRKernel<ql_ClassID>* kernel);
    // False (nothing written) for another kind or an unchanged DO.
    bool Store(IQPRParam* param);

    bool IsChanged() const { return changed_; }
    void SetChanged(bool changed = true) { changed_ = changed; }
    CQPReportWizardDlgData* GetOwner() const { return owner_; }

protected:
    // Called with a parameter of the DO's kind.
    virtual void LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) = 0;
    virtual void StoreInto(IQPRParam* param) = 0;

private:
    CQPReportWizardDlgData* owner_;  // not owned
    bool changed_ = false;
};

class CQPReportParamDOColumns : public CQPReportParamDOItem {
public:
    struct Column {
        std::u16string name;
        bool checked = false;
        bool sortable = false;
    };
    using CQPReportParamDOItem::CQPReportParamDOItem;
    int32_t GetKind() const override;

    std::vector<Column> columns;
    int32_t sort_column = -1;
    int32_t descending = 0;

protected:
    void LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) override;
    void StoreInto(IQPRParam* param) override;
};

// The list of the document's projects or resources and which of them are chosen.
class CQPReportParamDOObjSelectItem : public CQPReportParamDOItem {
public:
    struct Object {
        int32_t id = 0;
        std::u16string name;
    };
    using CQPReportParamDOItem::CQPReportParamDOItem;

    // Adds the id unless it is selected already.
    void Select(int32_t id);
    bool IsSelected(int32_t id) const;

    std::vector<Object> objects;
    std::vector<int32_t> selected;
};

class CQPReportParamDOProjects : public CQPReportParamDOObjSelectItem {
public:
    using CQPReportParamDOObjSelectItem::CQPReportParamDOObjSelectItem;
    int32_t GetKind() const override;

    bool can_divide = false;   // the report offers a division by projects
    bool not_divided = false;  // the projects go into one report

protected:
    void LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) override;
    void StoreInto(IQPRParam* param) override;
};

class CQPReportParamDOResources : public CQPReportParamDOObjSelectItem {
public:
    using CQPReportParamDOObjSelectItem::CQPReportParamDOObjSelectItem;
    int32_t GetKind() const override;

protected:
    void LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) override;
    void StoreInto(IQPRParam* param) override;
};

class CQPReportParamDODatePeriod : public CQPReportParamDOItem {
public:
    using CQPReportParamDOItem::CQPReportParamDOItem;
    int32_t GetKind() const override;

    double start = 0.0;  // OLE dates
    double end = 0.0;

protected:
    // An unset period (both dates 0) becomes the projects' span, written back at once.
    void LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) override;
    void StoreInto(IQPRParam* param) override;
};

class CQPReportParamDOTimeInterval : public CQPReportParamDOItem {
public:
    using CQPReportParamDOItem::CQPReportParamDOItem;
    int32_t GetKind() const override;

    int32_t interval = 0;  // 0 days, 1 weeks, 2 months, 3 quarters, 4 half years, 5 years

protected:
    void LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) override;
    void StoreInto(IQPRParam* param) override;
};

class CQPReportParamDOLevelTask : public CQPReportParamDOItem {
public:
    using CQPReportParamDOItem::CQPReportParamDOItem;
    int32_t GetKind() const override;

    int32_t level = 0;  // 0 only projects, 1..3 that level, 4 all

protected:
    void LoadFrom(IQPRParam* param, CZRKernel<ql_ClassID>* kernel) override;
    void StoreInto(IQPRParam* param) override;
};

class CQPReportWizardDlgData : public CQLDlgData {
public:
    // The DO of a kind, or null.
    CQPReportParamDOItem* Find(int32_t kind) const;
    template <class DO>
    DO* FindAs(int32_t kind) const {
        return dynamic_cast<DO*>(Find(kind));
    }

    // (kind, DO) in the order of the report's parameters, one per kind.
    std::vector<std::pair<int32_t, std::unique_ptr<CQPReportParamDOItem>>> params;
    // The report folder before the run; the full path of the file once the Finish page stored.
    CValueStateT<std::u16string, 0> output_path{this};
    std::u16string file_name;  // no folder, no extension
    int32_t format = 0;        // 1 HTML, 2 MS Excel, 3 RTF
};

class CQPReportWizardDlgController : public CQLDialogController, public CValueStateListener {
public:
    // Rebuilds the DOs from the parameters; with no manager or no parameters the DOs stay.
    void SetParameters(IQPRParamManager* params, CZRKernel<ql_ClassID>* kernel);
    // Clears the finished flag, loads the report folder, the file name and the format into the
    // data, then runs the wizard.
    int32_t DoModal() override;
    // Finish: the changed DOs store into their parameters, a changed output path becomes the
    // file name and the report folder preference; then the wizard counts as finished.
    void Apply() override;
    std::unique_ptr<CQLDlgData> CreateData() override;

    CQPReportWizardDlgData* GetWizardData() const {
        return static_cast<CQPReportWizardDlgData*>(GetData());
    }
    void SetFileName(std::u16string name) { file_name_ = std::move(name); }
    const std::u16string& GetFileName() const { return file_name_; }
    void SetOutputFormat(int32_t format) { format_ = format; }
    int32_t GetOutputFormat() const { return format_; }
    bool IsFinished() const { return finished_; }
    IQPRParamManager* GetParamManager() const { return params_; }

    // Not owned; without a preference the folder starts empty and is not kept.
    void SetPreference(IQPReportPathPreference* preference) { preference_ = preference; }
    IQPReportPathPreference* GetPreference() const { return preference_; }
    // Not owned; null lets the window use its own.
    void SetSaveDialog(IQPReportSaveDialog* dialog) { save_dialog_ = dialog; }
    IQPReportSaveDialog* GetSaveDialog() const { return save_dialog_; }

private:
    IQPRParamManager* params_ = nullptr;  // not owned
    CZRKernel<ql_ClassID>* kernel_ = nullptr;
    IQPReportPathPreference* preference_ = nullptr;
    IQPReportSaveDialog* save_dialog_ = nullptr;
    int32_t format_ = 0;
    std::u16string file_name_;
    bool finished_ = false;
};

namespace hmp::dialogs {

// The Finish page's kind in a page plan.
inline constexpr int32_t kReportFinishPage = -1;

struct SQPReportWizardPage {
    int32_t kind;      // a parameter kind, or kReportFinishPage
    int32_t position;  // kWizardFirst, kWizardMiddle or kWizardLast
    bool operator==(const SQPReportWizardPage&) const = default;
};

// The pages of a run: one per DO in order, then the Finish page; the first is first, the
// Finish page last, the others middle.
std::vector<SQPReportWizardPage> PlanReportWizardPages(const CQPReportWizardDlgData& data);

// ".html", ".xls", ".rtf" for formats 1 to 3; empty otherwise.
std::u16string ReportExtension(int32_t format);
// The Save As filter of a format ("HTML (*.html)|*.html|", ...); empty for none.
std::u16string ReportSaveFilter(int32_t format);

// folder + name + extension, or while such a file exists, folder + name + n + extension with
// n = 1, 2, ...; a separator is put between folder and name unless the folder is empty or ends
// with one.
std::u16string ProposeReportPath(const std::u16string& folder, const std::u16string& name,
                                 int32_t format);

// A chosen output path cut at its last separator (not the first character): the folder with
// its separator, and the file's name without its extension. Both empty without a separator.
struct SQPReportPathSplit {
    std::u16string folder;
    std::u16string name;
};
SQPReportPathSplit SplitReportPath(const std::u16string& path);

}  // namespace hmp::dialogs
