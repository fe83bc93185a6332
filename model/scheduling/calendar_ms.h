/*
 * Declares a calendar that is three things at once: the interface other code uses, a kernel object
 * with an undoable record, and a resolver that answers day and interval questions. The resolver
 * side gets its input through two overrides, GetCalendarData for this calendar's own data and
 * GetBaseResolver for the next calendar in the chain. The standard calendar is a subclass that
 * shares all of this and differs in its class id.
 */
#pragma once
// The working-time calendar kernel objects. Setters forward to the calendar manager, which
// changes the record inside a transaction and announces the change; getters read the current
// record and resolve through the base chain.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/kernel/kernel_object.h"
#include "model/class_ids.h"
#include "model/scheduling/calendar_data.h"
#include "model/scheduling/calendar_ms_interface.h"
#include "model/scheduling/calendar_ms_prop.h"

// A forward declaration is enough for the pointer returned below, and including the manager's
// header would make a cycle, since that header includes this one.
class CQPCalendarManagerMS;

class CQPCalendarMS : public IQPCalendarMS,
                      public CZRKernelObject<ql_ClassID>,
                      public CQPCalendarResolver {
public:
    explicit CQPCalendarMS(CZRContextT<ql_ClassID>* context);

    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassCalendarMS; }
    // Compares with one id, so a subclass with an id of its own has to accept this one explicitly,
    // as CQPWPCalendarMS does.
    bool IsKindOfClass(ql_ClassID id) const override { return id == kQPClassCalendarMS; }
    void Serialize(CZRArch& archive) override;
    // The type made here has to be the one GetCurrentState asks for, because the state is read
    // back as a CQPCalendarMSProp.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPCalendarMSProp>();
    }
    void OnCreated() override;

    // Both calls name the kernel base class; unqualified, each would call itself without end.
    bool IsDeleted() const override { return CZRKernelObject<ql_ClassID>::IsDeleted(); }
    int32_t GetObjectID() const override { return CZRKernelObject<ql_ClassID>::GetObjectID(); }

    // The current record; null once the calendar is deleted.
    CQPCalendarMSProp* GetCurrentState() { return GetCurrentStateAs<CQPCalendarMSProp>(); }

    // Working-time arithmetic.
    bool AddWorkingTime(double start, double work, double& finish,
                        hmp::model::WorkingTimeCollector* collector) const override;
    bool GetWorkingTimeBetween(double start, double finish, double& work,
                               hmp::model::WorkingTimeCollector* collector) const override;
    bool SubtractWorkingTime(double finish, double work, double& start,
                             hmp::model::WorkingTimeCollector* collector) const override;
    double GetNextWorkingMoment(double date) const override;
    double GetPreviousWorkingMoment(double date) const override;
    double GetDayStart(double date) const override;
    double GetDayFinish(double date) const override;
    double GetWorkingTimeInDay(double date, double from, double to, bool useFrom, bool useTo,
                               hmp::model::WorkingTimeCollector* collector) const override;

    void SetName(const std::u16string& name) override;
    std::u16string GetName() const override;
    void SetBaseCalendar(IQPCalendarMS* calendar) override;
    IQPCalendarMS* GetBaseCalendar() const override;
    void SetWeekDayDefault(int32_t day, bool isDefault) override;
    bool IsWeekDayDefault(int32_t day) const override;
    void SetWeekDayWorking(int32_t day, bool working) override;
    bool IsWeekDayWorking(int32_t day) const override;
    void ClearWeekDayIntervals(int32_t day) override;
    bool AddWeekDayInterval(int32_t day, double start, double end) override;
    int32_t GetWeekDayIntervalCount(int32_t day) const override;
    SQPWorkingInterval GetWeekDayInterval(int32_t day, int32_t i) const override;
    bool IsExceptedDay(double date) const override;
    void SetExceptedDay(double date, bool excepted) override;
    void ClearExceptedDays() override;
    void SetExceptedDayWorking(double date, bool working) override;
    bool IsExceptedDayWorking(double date) const override;
    IteratorT<double> CreateExceptedDayIterator() const override;
    void ClearExceptedDayIntervals(double date) override;
    bool AddExceptedDayInterval(double date, double start, double end) override;
    int32_t GetExceptedDayIntervalCount(double date) const override;
    SQPWorkingInterval GetExceptedDayInterval(double date, int32_t i) const override;
    bool IsWorkingDate(double date) const override;
    int32_t GetDateIntervalCount(double date) const override;
    SQPWorkingInterval GetDateInterval(double date, int32_t i) const override;

    // CQPCalendarResolver.
    const CQPCalendarMSData& GetCalendarData() const override;
    const CQPCalendarResolver* GetBaseResolver() const override;

protected:
    CQPCalendarManagerMS* GetManager() const;
    // Null for a deleted calendar. Although const, it can create the first record of a fresh
    // object.
    const CQPCalendarMSProp* Record() const;
};

// The document's one standard calendar.
class CQPWPCalendarMS : public CQPCalendarMS {
public:
    using CQPCalendarMS::CQPCalendarMS;

    // Static functions are not virtual: without its own Create, CQPWPCalendarMS::Create would
    // resolve to the inherited one and build a plain CQPCalendarMS with the wrong class id.
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context);

    ql_ClassID GetClassID() const override { return kQPClassWPCalendarMS; }
    // Accepts both ids, so code that asks for ordinary calendars by kind finds the standard
    // calendar too, while GetClassID still tells them apart.
    bool IsKindOfClass(ql_ClassID id) const override {
        return id == kQPClassWPCalendarMS || id == kQPClassCalendarMS;
    }
};
