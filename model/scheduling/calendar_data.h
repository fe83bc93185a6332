#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "model/scheduling/calendar_types.h"

// The data of one working-time calendar, field for field as its undo record keeps them. The
// base calendar is held here by object id only; whoever owns the record binds the object.
struct CQPCalendarMSData {
    std::u16string name;
    std::array<SQPCalendarDay, 7> weekDays;          // by week-day index, Sunday first
    std::map<int32_t, SQPCalendarDay> exceptedDays;  // by whole-day number
    int32_t baseCalendarId = -1;                     // -1: none

    // Week days compare isDefault, isWorking and intervals; excepted days compare their number,
    // isWorking and intervals; the base compares by id.
    bool IsEqual(const CQPCalendarMSData& other) const;
    void CopyFrom(const CQPCalendarMSData& other);
    void ClearExceptedDays();
};

namespace hmp::model {

// True for an interval a calendar day may hold: finite, 0 <= start < end <= 1.
bool IsValidWorkingInterval(double start, double end);

// Inserts [start, end] into the day keeping start order. An existing interval that overlaps or
// merely touches the new one refuses it: the day stays as it was and false is returned. The
// caller has checked the bounds.
bool InsertWorkingInterval(SQPCalendarDay& day, double start, double end);

}  // namespace hmp::model

// Resolves days through a calendar's own data and its base chain. The calendar object derives
// from it and answers where its data and its base are; a chain that leads back into itself is
// cut where it closes, so resolution always ends.
class CQPCalendarResolver : public IQPCalendarMSGetData {
public:
    bool HasWorkingTime() const override;
    const SQPCalendarDay& GetDayFor(double date) const override;
    const SQPCalendarDay& GetWeekDay(int day, bool ownOnly) const override;
    void GetExceptedDaysBetween(int32_t first, int32_t last,
                                std::vector<hmp::model::ExceptedDayRef>& out) const override;

    // The own excepted day of the date, else (unless ownOnly) the nearest one up the base chain.
    const SQPCalendarDay* FindExceptedDay(double date, bool ownOnly) const;
    const SQPCalendarDay* FindExceptedDayNumber(int32_t day, bool ownOnly) const;
    bool IsExceptedDay(double date) const { return FindExceptedDay(date, false) != nullptr; }

    // The calendar's getters, resolved through the base chain. A week day outside 0..6 or an
    // index out of range answers false, 0 or a zeroed interval.
    bool IsWeekDayDefault(int day) const;  // own isDefault, and only while a base is set
    bool IsWeekDayWorking(int day) const;
    int32_t GetWeekDayIntervalCount(int day) const;
    SQPWorkingInterval GetWeekDayInterval(int day, int32_t i) const;
    bool IsExceptedDayWorking(double date) const;
    int32_t GetExceptedDayIntervalCount(double date) const;  // 0 unless a working excepted day
    SQPWorkingInterval GetExceptedDayInterval(double date, int32_t i) const;
    bool IsWorkingDate(double date) const;
    int32_t GetDateIntervalCount(double date) const;  // 0 unless a working day
    SQPWorkingInterval GetDateInterval(double date, int32_t i) const;

    // True when following the base chain from here comes back to a calendar already passed.
    bool HasBaseLoop() const;
    // True when the chain through `base` as this calendar's base calendar would not end: it
    // leads back here, or it loops already.
    bool WouldLoopWithBase(const CQPCalendarResolver* base) const;

    virtual const CQPCalendarMSData& GetCalendarData() const = 0;
    virtual const CQPCalendarResolver* GetBaseResolver() const = 0;
};

namespace hmp::model {

// A calendar made of a data record and an optional base, both owned elsewhere.
class CalendarDataResolver final : public CQPCalendarResolver {
public:
    explicit CalendarDataResolver(const CQPCalendarMSData& data,
                                  const CQPCalendarResolver* base = nullptr)
        : data_(&data), base_(base) {}

    void SetBase(const CQPCalendarResolver* base) { base_ = base; }

    const CQPCalendarMSData& GetCalendarData() const override { return *data_; }
    const CQPCalendarResolver* GetBaseResolver() const override { return base_; }

private:
    const CQPCalendarMSData* data_;
    const CQPCalendarResolver* base_;
};

}  // namespace hmp::model
