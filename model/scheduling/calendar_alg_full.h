#pragma once
// Iteration over the document's calendars and over a calendar's excepted days.

#include <cstdint>
#include <map>
#include <memory>

#include "framework/kernel/iterator.h"
#include "model/scheduling/calendar_ms_interface.h"

class CQPCalendarMS;
class CQPCalendarManagerMS;

// Walks the calendar manager's list by index: forward from 0, backward from count - 1.
class CCalendarAlgFull : public IteratorAlgorithmBaseT<CQPCalendarMS, IQPCalendarMS> {
public:
    CCalendarAlgFull(CQPCalendarManagerMS* manager, int32_t direction);

    using IteratorAlgorithmBaseT<CQPCalendarMS, IQPCalendarMS>::Clone;
    using IteratorAlgorithmBaseT<CQPCalendarMS, IQPCalendarMS>::GetCurrent;
    using IteratorAlgorithmBaseT<CQPCalendarMS, IQPCalendarMS>::IsSamePosition;

    void Clone(std::unique_ptr<IteratorAlgorithmT<CQPCalendarMS*>>& out) const override;
    void Next() override;
    void Prev() override;
    bool IsDone() const override;
    CQPCalendarMS* GetCurrent(CQPCalendarMS*& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<CQPCalendarMS*>& other) const override;

protected:
    CQPCalendarManagerMS* manager_;
    int32_t index_;
    int32_t direction_;
};

// A calendar's own excepted days, ascending, each as its whole date.
class CQPExceptedDayIteratorAlgorithm : public IteratorAlgorithmT<double> {
public:
    using DayMap = std::map<int32_t, SQPCalendarDay>;

    CQPExceptedDayIteratorAlgorithm(const DayMap* days, DayMap::const_iterator position);

    void Clone(std::unique_ptr<IteratorAlgorithmT<double>>& out) const override;
    void Next() override;
    void Prev() override;
    bool IsDone() const override;
    double GetCurrent(double& out) const override;
    bool IsSamePosition(const IteratorAlgorithmT<double>& other) const override;

protected:
    const DayMap* days_;
    DayMap::const_iterator position_;
};
