/*
 * Declares the parameter interfaces and the classes behind them. Callers work through IQPRParam
 * and one interface per kind, while CQPRParam adds the shared name lookup, the header flag and the
 * text decoder. Both sides inherit IQPRParam virtually, so a concrete class that joins them has
 * one IQPRParam base, and the GetName in CQPRParam also serves the kind's interface. The setters
 * for sort column, interval and level store what they are given; the range checks sit in the code
 * that turns an index into an object or a text. Parameter pointers handed out are borrowed and
 * last no longer than the factory.
 */
#pragma once
// Report parameters: one object per kind of choice a report takes (its table's columns, the
// projects, the resources, a date period, a time interval, the depth of tasks). The factory
// owns them all; a report's parameter manager lists the ones that report takes, in its order.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/kernel.h"

class IQLStringResDecoder;
class CQPReport;
class IQPRParamFactory;

// Parameter kinds.
enum EQPRParamKind : int32_t {
    // Kinds travel as plain int32_t from a report's GetParamKinds to the factory's switch, so a
    // new kind needs a case there or it is passed over when the parameters are set up.
    kParamColumns = 0,
    kParamProjects = 1,
    kParamResources = 2,
    kParamDatePeriod = 3,
    kParamTimeInterval = 4,
    kParamLevelTasks = 5,
};

// A column list entry handed over by a report: (sortable, heading).
using CQPRColumnList = std::vector<std::pair<bool, std::u16string>>;

class IQPRParam {
public:
    // Virtual because the factory destroys the concrete parameters through pointers to their base
    // CQPRParam.
    virtual ~IQPRParam() = default;
    virtual int32_t GetKind() const = 0;
    // The decoder's text for the kind's name; empty without a decoder.
    virtual std::u16string GetName() const = 0;
    // The value as one line of text, as the report header shows it.
    virtual std::u16string GetValueText() const = 0;
};

// One column's heading and flags; the position in the Columns parameter, not the name, identifies
// it to a report.
class IQPRColumnInfo {
public:
    virtual ~IQPRColumnInfo() = default;
    virtual std::u16string GetName() const = 0;
    virtual bool IsShown() const = 0;
    virtual void SetShown(bool shown) = 0;
    virtual bool IsSortable() const = 0;
    virtual void SetSortable(bool sortable) = 0;
};

class IQPRParamColums : public virtual IQPRParam {
public:
    virtual IQPRColumnInfo* GetColumn(int32_t index) = 0;
    virtual int32_t GetColumnCount() const = 0;
    virtual int32_t GetShownCount() const = 0;
    // Index among all columns, hidden ones included; -1, the starting value, means no sorting.
    virtual int32_t GetSortColumn() const = 0;
    virtual void SetSortColumn(int32_t column) = 0;
    virtual bool GetDescending() const = 0;
    virtual void SetDescending(bool descending) = 0;
    virtual void SetColumns(const CQPRColumnList& columns) = 0;
};

class IQPRParamProjects : public virtual IQPRParam {
public:
    virtual int32_t GetCount() const = 0;
    // -1 out of range.
    virtual int32_t GetAt(int32_t index) const = 0;
    virtual void RemoveAt(int32_t index) = 0;
    virtual void Add(int32_t id) = 0;
    virtual void RemoveAll() = 0;
    // -1 when the id is absent.
    virtual int32_t IndexOf(int32_t id) const = 0;
    virtual void SetCombineOffered(bool offered) = 0;
    virtual void SetCombine(bool combine) = 0;
    virtual bool GetCombineOffered() const = 0;
    virtual bool GetCombine() const = 0;
};

class IQPRParamResources : public virtual IQPRParam {
public:
    virtual int32_t GetCount() const = 0;
    // 0 out of range.
    virtual int32_t GetAt(int32_t index) const = 0;
    virtual void RemoveAt(int32_t index) = 0;
    virtual void Add(int32_t id) = 0;
    virtual void RemoveAll() = 0;
    // -1 when the id is absent, although GetAt answers 0 for a bad index.
    virtual int32_t IndexOf(int32_t id) const = 0;
};

class IQPRParamDatePeriod : public virtual IQPRParam {
public:
    virtual double GetStart() const = 0;
    virtual void SetStart(double start) = 0;
    virtual double GetFinish() const = 0;
    virtual void SetFinish(double finish) = 0;
};

class IQPRParamTimeInterval : public virtual IQPRParam {
public:
    virtual void SetInterval(int32_t interval) = 0;
    virtual int32_t GetInterval() const = 0;
};

class IQPRParamLevelTasks : public virtual IQPRParam {
public:
    virtual void SetLevel(int32_t level) = 0;
    virtual int32_t GetLevel() const = 0;
};

class CQPRColumnInfo : public IQPRColumnInfo {
public:
    CQPRColumnInfo(std::u16string name, bool sortable)
        : m_name(std::move(name)), m_sortable(sortable) {}

    std::u16string GetName() const override { return m_name; }
    bool IsShown() const override { return m_shown; }
    void SetShown(bool shown) override { m_shown = shown; }
    bool IsSortable() const override { return m_sortable; }
    void SetSortable(bool sortable) override { m_sortable = sortable; }

private:
    std::u16string m_name;
    // Columns begin shown; hiding one keeps it in the list, so the indexes of the others do not
    // change.
    bool m_shown = true;
    bool m_sortable = false;
};

// Common part of the concrete parameters. GetName asks the derived class for its key and decodes
// it, so a new kind supplies a key instead of a text.
class CQPRParam : public virtual IQPRParam {
public:
    std::u16string GetName() const override;
    // The keyed-text handle of the kind's name.
    virtual int32_t GetNameKey() const = 0;

    // Only listed parameters appear in a report header.
    bool IsListed() const { return m_listed; }
    void SetListed(bool listed) { m_listed = listed; }
    // The decoder is borrowed and must outlive the parameter's last text request; null is allowed
    // and gives empty decoded texts.
    void SetStringDecoder(const IQLStringResDecoder* decoder) { m_decoder = decoder; }
    const IQLStringResDecoder* GetStringDecoder() const { return m_decoder; }

protected:
    // The decoder's text for a handle; empty without a decoder.
    std::u16string Decode(int32_t key) const;

private:
    // True until the factory switches it off, which it does for the Columns kind.
    bool m_listed = true;
    const IQLStringResDecoder* m_decoder = nullptr;
};

class CQPRParamColums : public CQPRParam, public IQPRParamColums {
public:
    int32_t GetKind() const override { return kParamColumns; }
    int32_t GetNameKey() const override;
    std::u16string GetValueText() const override;

    IQPRColumnInfo* GetColumn(int32_t index) override;
    int32_t GetColumnCount() const override { return static_cast<int32_t>(m_columns.size()); }
    int32_t GetShownCount() const override;
    int32_t GetSortColumn() const override { return m_sortColumn; }
    void SetSortColumn(int32_t column) override { m_sortColumn = column; }
    bool GetDescending() const override { return m_descending; }
    void SetDescending(bool descending) override { m_descending = descending; }
    void SetColumns(const CQPRColumnList& columns) override;

private:
    // Held by pointer so that the IQPRColumnInfo addresses given out stay the same while the
    // vector grows; SetColumns replaces them all.
    std::vector<std::unique_ptr<CQPRColumnInfo>> m_columns;
    int32_t m_sortColumn = -1;
    bool m_descending = false;
};

// The id list shared by the project and resource parameters; `missing` is what GetAt answers
// out of range.
class CQPRIdList {
public:
    explicit CQPRIdList(int32_t missing) : m_missing(missing) {}
    int32_t Count() const { return static_cast<int32_t>(m_ids.size()); }
    int32_t At(int32_t index) const;
    void RemoveAt(int32_t index);
    void Add(int32_t id);
    void RemoveAll() { m_ids.clear(); }
    int32_t IndexOf(int32_t id) const;
    // A reference to the live list: adding or removing ids during a walk over it can invalidate
    // the iterators.
    const std::vector<int32_t>& Ids() const { return m_ids; }

private:
    std::vector<int32_t> m_ids;
    // Chosen by the owner: projects use -1 and resources 0, so an id equal to that value could not
    // be told from a bad index.
    int32_t m_missing;
};

// The list members the project and resource parameters share, over one id list.
template <class Interface>
class CQPRParamIds : public CQPRParam, public Interface {
public:
    // `kernel` is borrowed and used to look up names for the value text; with null that text is
    // empty.
    CQPRParamIds(CZRKernel<ql_ClassID>* kernel, int32_t missing)
        : m_kernel(kernel), m_ids(missing) {}

    int32_t GetCount() const override { return m_ids.Count(); }
    int32_t GetAt(int32_t index) const override { return m_ids.At(index); }
    void RemoveAt(int32_t index) override { m_ids.RemoveAt(index); }
    void Add(int32_t id) override { m_ids.Add(id); }
    void RemoveAll() override { m_ids.RemoveAll(); }
    int32_t IndexOf(int32_t id) const override { return m_ids.IndexOf(id); }

protected:
    CZRKernel<ql_ClassID>* m_kernel;
    CQPRIdList m_ids;
};

class CQPRParamProjects : public CQPRParamIds<IQPRParamProjects> {
public:
    explicit CQPRParamProjects(CZRKernel<ql_ClassID>* kernel) : CQPRParamIds(kernel, -1) {}

    int32_t GetKind() const override { return kParamProjects; }
    int32_t GetNameKey() const override;
    std::u16string GetValueText() const override;

    void SetCombineOffered(bool offered) override { m_combineOffered = offered; }
    void SetCombine(bool combine) override { m_combine = combine; }
    bool GetCombineOffered() const override { return m_combineOffered; }
    bool GetCombine() const override { return m_combine; }

private:
    // The two flags are independent here: SetCombine works whether or not combining is offered, so
    // a reader that cares must test both.
    bool m_combineOffered = false;
    bool m_combine = false;
};

class CQPRParamResources : public CQPRParamIds<IQPRParamResources> {
public:
    explicit CQPRParamResources(CZRKernel<ql_ClassID>* kernel) : CQPRParamIds(kernel, 0) {}

    int32_t GetKind() const override { return kParamResources; }
    int32_t GetNameKey() const override;
    std::u16string GetValueText() const override;
};

class CQPRParamDatePeriod : public CQPRParam, public IQPRParamDatePeriod {
public:
    int32_t GetKind() const override { return kParamDatePeriod; }
    int32_t GetNameKey() const override;
    std::u16string GetValueText() const override;

    double GetStart() const override { return m_start; }
    void SetStart(double start) override { m_start = start; }
    double GetFinish() const override { return m_finish; }
    void SetFinish(double finish) override { m_finish = finish; }

private:
    // Both are 0.0 until set, and nothing here makes start come before finish. GetValueText writes
    // them as they are, start first.
    double m_start = 0.0;
    double m_finish = 0.0;
};

class CQPRParamTimeInterval : public CQPRParam, public IQPRParamTimeInterval {
public:
    int32_t GetKind() const override { return kParamTimeInterval; }
    int32_t GetNameKey() const override;
    std::u16string GetValueText() const override;

    void SetInterval(int32_t interval) override { m_interval = interval; }
    int32_t GetInterval() const override { return m_interval; }

private:
    // Starts at days, the first entry of the table in GetValueText.
    int32_t m_interval = 0;
};

class CQPRParamLevelTasks : public CQPRParam, public IQPRParamLevelTasks {
public:
    int32_t GetKind() const override { return kParamLevelTasks; }
    int32_t GetNameKey() const override;
    std::u16string GetValueText() const override;

    void SetLevel(int32_t level) override { m_level = level; }
    int32_t GetLevel() const override { return m_level; }

private:
    // 0 is projects only, 1 to 3 are levels and 4 is all tasks; other values are kept but have an
    // empty text.
    int32_t m_level = 0;
};

class IQPRParamFactory {
public:
    virtual ~IQPRParamFactory() = default;
    // Null for a kind outside 0 to 5.
    virtual IQPRParam* Create(int32_t kind) = 0;
};

class CQPRParamFactory : public IQPRParamFactory {
public:
    explicit CQPRParamFactory(CZRKernel<ql_ClassID>* kernel) : m_kernel(kernel) {}
    CQPRParamFactory(const CQPRParamFactory&) = delete;
    CQPRParamFactory& operator=(const CQPRParamFactory&) = delete;
    ~CQPRParamFactory() override;

    IQPRParam* Create(int32_t kind) override;

    // Set this before Create: parameters already made keep the decoder they were given.
    void SetStringDecoder(const IQLStringResDecoder* decoder) { m_decoder = decoder; }
    const IQLStringResDecoder* GetStringDecoder() const { return m_decoder; }

private:
    CZRKernel<ql_ClassID>* m_kernel;
    const IQLStringResDecoder* m_decoder = nullptr;
    // Owns each created parameter and is only added to, so objects from repeated Create calls of
    // the same kind exist side by side until the factory goes.
    std::vector<std::unique_ptr<CQPRParam>> m_params;
};

class IQPRParamManager {
public:
    virtual ~IQPRParamManager() = default;
    virtual IQPRParam* GetAt(int32_t index) = 0;
    virtual int32_t GetCount() const = 0;
    // The first parameter of the kind, or null.
    virtual IQPRParam* FindByKind(int32_t kind) = 0;
};

// The parameter list of one report. The parameters belong to the factory.
class CQPRParamManager : public IQPRParamManager {
public:
    // The factory is borrowed and must outlive the manager's use of its list. With null, Init
    // leaves the list empty.
    explicit CQPRParamManager(IQPRParamFactory* factory) : m_factory(factory) {}

    IQPRParam* GetAt(int32_t index) override;
    int32_t GetCount() const override { return static_cast<int32_t>(m_params.size()); }
    IQPRParam* FindByKind(int32_t kind) override;

    // One parameter for each kind the report takes; a Columns parameter gets its column list.
    void Init(CQPReport* report);

private:
    IQPRParamFactory* m_factory;
    // Same order as GetParamKinds, with kinds the factory refuses left out, so an index here can
    // be lower than the one in that list.
    std::vector<IQPRParam*> m_params;
};
