#pragma once
// The kernel manager of a document's working-time calendars: the list with the standard
// calendar first, creation and deletion, the bodies of the calendars' setters, derived
// calendars kept in step with their base, and unit conversion of durations.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/event_manager.h"
#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/scheduling/calendar_manager_ms_interface.h"
#include "model/scheduling/calendar_manager_ms_prop.h"
#include "model/scheduling/calendar_ms.h"

// Kernel properties the conversions read, and their values in a new project kernel.
inline constexpr int32_t kQPPropHoursPerDay = 0x102;
inline constexpr int32_t kQPPropHoursPerWeek = 0x103;
inline constexpr int32_t kQPPropDaysPerMonth = 0x104;
inline constexpr int32_t kQPDefaultHoursPerDay = 8;
inline constexpr int32_t kQPDefaultHoursPerWeek = 40;
inline constexpr int32_t kQPDefaultDaysPerMonth = 20;

class CQPCalendarManagerMS : public CZRKernelManager<ql_ClassID>,
                             public IQPCalendarManagerMS,
                             public CZREventListenerT<CZREventEnum> {
public:
    explicit CQPCalendarManagerMS(CZRContextT<ql_ClassID>* context);

    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassCalendarManagerMS; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassCalendarManagerMS; }
    void Serialize(CZRArch& archive) override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPCalendarManagerMSProp>();
    }
    bool IsDeleted() const override { return CZRKernelManager<ql_ClassID>::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelManager<ql_ClassID>::GetObjectID(); }

    void GetClassCreators(CreatorMap& creators) override;
    void OnRegistered() override;
    void OnCreated() override;
    void OnEndLoad() override;
    void OnObjectsLoaded(std::vector<int32_t> object_ids,
                         std::map<int32_t, int32_t> parameters) override;

    // IQPCalendarManagerMS.
    IteratorT<IQPCalendarMS*> CreateCalendarIterator() override;
    IteratorT<IQPCalendarMS*> CreateReverseCalendarIterator() override;
    IQPCalendarMS* CreateCalendar() override;
    IQPCalendarMS* GetDefaultCalendar() const override;
    double ConvertFromDays(double value, int32_t unit) const override;
    double ConvertToDays(double value, int32_t unit) const override;

    int32_t GetCalendarCount() const;
    CQPCalendarMS* GetCalendarAt(int32_t index) const;

    void AddCalendar(CQPCalendarMS* calendar);
    void DeleteCalendar(CQPCalendarMS* calendar);
    // Moves on with every calendar created, changed or deleted through this manager (not with
    // undo, redo or a load): equal counts mean no such change came between two readings.
    uint64_t GetChangeCount() const { return changes_; }
    // The count itself, for a reader that holds on to what it read of the calendars.
    const uint64_t* GetChangeCounter() const { return &changes_; }

    // The setter bodies behind the calendars' setters.
    void SetName(CQPCalendarMS* calendar, const std::u16string& name);
    void SetBaseCalendar(CQPCalendarMS* calendar, CQPCalendarMS* base);
    void SetWeekDayDefault(CQPCalendarMS* calendar, int32_t day, bool isDefault);
    void SetWeekDayWorking(CQPCalendarMS* calendar, int32_t day, bool working);
    void ClearWeekDayIntervals(CQPCalendarMS* calendar, int32_t day);
    bool AddWeekDayInterval(CQPCalendarMS* calendar, int32_t day, double start, double end);
    void SetExceptedDay(CQPCalendarMS* calendar, double date, bool excepted);
    void ClearExceptedDays(CQPCalendarMS* calendar);
    void SetExceptedDayWorking(CQPCalendarMS* calendar, double date, bool working);
    void ClearExceptedDayIntervals(CQPCalendarMS* calendar, double date);
    bool AddExceptedDayInterval(CQPCalendarMS* calendar, double date, double start, double end);

    // The conversion constants. A value of 0 or less would make conversions divide by zero or
    // flip signs: the setters refuse it (false) and keep the stored value, and a stored value
    // of 0 or less (from a damaged file) reads as the default.
    // Whole numbers are kept as integers; a fraction (a 7.5-hour day of an imported file) as a
    // double. Zero, negative and non-finite values are refused.
    bool SetHoursPerDay(double hours);
    bool SetHoursPerWeek(double hours);
    bool SetDaysPerMonth(double days);
    double GetHoursPerDay() const;
    double GetHoursPerWeek() const;
    double GetDaysPerMonth() const;

    // Listener part.
    int32_t OnBatchBegin(const Batch& batch) override;
    int32_t OnBatchEnd(const Batch& batch) override;
    int32_t OnEvent(const Event& event) override;
    // The ids OnEvent acts on.
    bool TakesEvent(CZREventEnum id) const override;

private:
    CQPCalendarManagerMSProp* Record();
    const CQPCalendarManagerMSProp* Record() const;
    double ReadPositiveProperty(int32_t id, double fallback) const;
    bool SetPositiveProperty(int32_t id, double value);
    // Opens a transaction, runs change on the calendar's record and, when it reports a change,
    // posts the update. False when the calendar cannot be changed or nothing changed.
    template <class Change>
    bool Modify(CQPCalendarMS* calendar, Change change);
    void PostUpdate(CQPCalendarMS* calendar);
    // Cuts base chains that lead back into themselves (from a damaged file).
    void CutBaseLoops();

    std::map<CQPCalendarMS*, int32_t> batch_;  // calendar -> 1 deleted, 2 updated
    uint64_t changes_ = 0;
};

// The kernel's calendar manager as its class, or null.
CQPCalendarManagerMS* GetCalendarManagerMS(CZRObjectManagerT<ql_ClassID>* object_manager);
