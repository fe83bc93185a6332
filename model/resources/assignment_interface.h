#pragma once
// One resource on one task, with units and work, and the periods in which the resource works.
// Units are a percentage for a work resource (100 = full time), a quantity for a material one.

#include <cstdint>

#include "framework/kernel/iterator.h"
#include "framework/kernel/kernel_object.h"

class IQPResource;
class IQPTask;

class IQPAssignment : public virtual IZRObject {
public:
    // One stretch of the assignment's working time and the work done in it.
    struct SQPManHourPeriod {
        double start = 0.0;
        double finish = 0.0;
        double work = 0.0;  // model days (work resource) or quantity (material)
    };

    virtual void SetUnits(double units) = 0;
    virtual double GetUnits() const = 0;
    virtual void SetResource(IQPResource* resource) = 0;
    virtual IQPResource* GetResource() const = 0;
    virtual void SetTask(IQPTask* task) = 0;
    virtual IQPTask* GetTask() const = 0;
    virtual void SetWork(double value, int32_t unit) = 0;
    // Unit 2 (or a material resource) answers the stored model days unconverted.
    virtual double GetWork(int32_t unit) const = 0;
    virtual bool GetStart(double& date) const = 0;
    virtual bool GetFinish(double& date) const = 0;
    virtual IteratorT<SQPManHourPeriod> CreatePeriodIterator() const = 0;
    virtual IteratorT<SQPManHourPeriod> CreateReversePeriodIterator() const = 0;
};
