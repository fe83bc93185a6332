#pragma once
// The old time-scale section (id 90). Documents up to container version 9 kept every
// project's time scale here: an int32 count, then per entry the project's object id (as
// stored) and the 56-byte time-scale record. Newer documents keep time scales with the
// project view attributes; this section then reads and writes nothing.
//
// The section owns what it reads until a project's view attributes take a time scale over
// (TakeTimeScale). An entry whose id names no project of the document is read and dropped, a
// second entry for one project replaces the first, and what nobody claims is freed at the next
// load or with the section.

#include <cstdint>
#include <map>
#include <memory>

#include "framework/kernel/kernel.h"
#include "framework/persistence/serialization_manager.h"
#include "gantt/time_scale.h"

class CQPTimeScaleManager : public IZRSerializationItem {
public:
    static constexpr int32_t kID = 90;
    // The last container version whose files carry the section's data.
    static constexpr int32_t kLastVersionWithData = 9;

    // The kernel maps the stored project ids to the projects read.
    explicit CQPTimeScaleManager(CZRKernel<ql_ClassID>* kernel) : kernel_(kernel) {}
    ~CQPTimeScaleManager() override;

    // Storing writes nothing; loading reads only from files of version 9 or lower. A count
    // beyond the bytes left or a cut record fails the archive, keeping nothing of this load.
    void Serialize(CZRArch& archive) override;
    // Before a load: frees the time scales nobody claimed.
    void BeforeSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

    // The time scale read for the project of this object id, or null.
    CQPTimeScale* FindTimeScale(int32_t projectId) const;
    // Hands the project's time scale over; null when there is none.
    std::unique_ptr<CQPTimeScale> TakeTimeScale(int32_t projectId);
    size_t GetTimeScaleCount() const { return timeScales_.size(); }

private:
    CZRKernel<ql_ClassID>* kernel_;
    std::map<int32_t, std::unique_ptr<CQPTimeScale>> timeScales_;
};
