#pragma once
// A dependency between two tasks. Setters go to the link manager; their int32 results are its
// admission codes (0 done, 1 cycle or outline conflict, 2 no shared project, 3 duplicate).

#include <cstdint>

#include "framework/kernel/kernel_object.h"

class IQPTask;

// Link types: which date of the predecessor bounds which date of the successor.
inline constexpr int32_t kQPLinkStartToStart = 0;
inline constexpr int32_t kQPLinkStartToFinish = 1;
inline constexpr int32_t kQPLinkFinishToStart = 2;
inline constexpr int32_t kQPLinkFinishToFinish = 3;

class IQPLink : public virtual IZRObject {
public:
    virtual int32_t SetFromTask(IQPTask* task) = 0;
    virtual IQPTask* GetFromTask() const = 0;
    virtual int32_t SetToTask(IQPTask* task) = 0;
    virtual IQPTask* GetToTask() const = 0;
    virtual int32_t SetType(int32_t type) = 0;
    virtual int32_t GetType() const = 0;
    // lag in model days; unit is the display unit it is shown in.
    virtual void SetLag(double lag, int32_t unit) = 0;
    virtual void SetLagInUnit(double value, int32_t unit) = 0;
    virtual double GetLag() const = 0;
    virtual double GetLagInUnit() const = 0;
    virtual int32_t GetLagUnit() const = 0;
};
