#pragma once
// A work resource (type 1) or a material resource (type 0). Setters and figures go to the
// resource manager. Dates are OLE dates, work model days, cost in the standard rate's currency.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/kernel/kernel_object.h"

class IQPCalendarMS;
class IQPProject;
class IQPTask;

inline constexpr int32_t kQPResourceMaterial = 0;
inline constexpr int32_t kQPResourceWork = 1;

// One stretch in which a work resource is loaded beyond one full-time unit.
struct SQPOverallocationPeriod {
    double start = 0.0;
    double finish = 0.0;
    double load = 0.0;                   // 1.0 is one full-time unit
    std::map<IQPTask*, double> entries;  // the running tasks with their rates, by task
};

class IQPResource : public virtual IZRObject {
public:
    // Nothing (result 0) unless the calendar is one of the model's calendars.
    virtual int32_t SetCalendar(IQPCalendarMS* calendar) = 0;
    virtual IQPCalendarMS* GetCalendar() const = 0;
    virtual void SetName(const std::u16string& name) = 0;
    virtual std::u16string GetName() const = 0;
    virtual void SetNote(const std::u16string& note) = 0;
    virtual std::u16string GetNote() const = 0;
    virtual void SetHyperlink(const std::u16string& hyperlink) = 0;
    virtual std::u16string GetHyperlink() const = 0;
    virtual void SetEmail(const std::u16string& email) = 0;
    virtual std::u16string GetEmail() const = 0;
    virtual void SetType(int32_t type) = 0;
    virtual int32_t GetType() const = 0;
    virtual void SetStandardRate(double rate) = 0;
    virtual double GetStandardRate() const = 0;
    virtual void SetRateUnit(int32_t unit) = 0;
    virtual int32_t GetRateUnit() const = 0;
    virtual void SetCostAccrual(int32_t costAccrual) = 0;
    virtual int32_t GetCostAccrual() const = 0;
    // -1 when not listed.
    virtual int32_t GetIndex() const = 0;
    virtual double GetCostInProject(double from, double to, IQPProject* project,
                                    bool includeMirrors) const = 0;
    virtual double GetCostOnTask(double from, double to, IQPTask* task) const = 0;
    virtual double GetCost(double from, double to) const = 0;
    virtual double GetWorkInProject(double from, double to, IQPProject* project,
                                    bool includeMirrors) const = 0;
    virtual double GetWorkOnTask(double from, double to, IQPTask* task) const = 0;
    virtual double GetWork(double from, double to) const = 0;
    virtual bool IsOverallocated(double from, double to) const = 0;
    virtual bool GetOverallocations(std::vector<SQPOverallocationPeriod>& periods) const = 0;
};
