#pragma once
// Shared by the time-scale tests: a pinned clock, dates by their fields, and records as bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/services/date_time.h"
#include "gantt/time_scale.h"

namespace hmp::gantt::test {

using Bytes = std::vector<uint8_t>;

// Monday 7 January 2008, 10:00 UTC.
inline std::time_t PinnedNow() {
    return std::time_t{1199700000};
}
// That day as an OLE date.
constexpr double kToday = 39454.0;

inline double D(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0) {
    CZRDateTime fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    return fields.ToOleDate();
}

// Dates within a tenth of a millisecond: the same moment however it was computed.
inline ::testing::AssertionResult SameMoment(double actual, double expected) {
    if (actual - expected < 1e-9 && expected - actual < 1e-9) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

// Every time-scale test runs on the pinned clock.
class PinnedClockTest : public ::testing::Test {
protected:
    void SetUp() override { SetClock(&PinnedNow); }
    void TearDown() override { SetClock(nullptr); }
};

inline Bytes Store(CQPTimeScale& timeScale) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    timeScale.Serialize(archive);
    EXPECT_FALSE(archive.IsFailed());
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Loads the bytes into the time scale; false when the archive failed.
inline bool Load(CQPTimeScale& timeScale, Bytes bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    timeScale.Serialize(archive);
    return !archive.IsFailed();
}

inline void AppendInt(Bytes& bytes, int32_t value) {
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

inline void AppendDouble(Bytes& bytes, double value) {
    uint8_t raw[8];
    std::memcpy(raw, &value, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
}

// The ten fields of a record in their stored order.
struct Record {
    double scale;
    double start;
    double rangeStart;
    double rangeEnd;
    int32_t topUnit;
    int32_t bottomUnit;
    int32_t topAlign;
    int32_t bottomAlign;
    int32_t count;
    int32_t weekStart;
};

inline Bytes RecordBytes(const Record& r) {
    Bytes bytes;
    AppendDouble(bytes, r.scale);
    AppendDouble(bytes, r.start);
    AppendDouble(bytes, r.rangeStart);
    AppendDouble(bytes, r.rangeEnd);
    for (int32_t value :
         {r.topUnit, r.bottomUnit, r.topAlign, r.bottomAlign, r.count, r.weekStart}) {
        AppendInt(bytes, value);
    }
    return bytes;
}

}  // namespace hmp::gantt::test
