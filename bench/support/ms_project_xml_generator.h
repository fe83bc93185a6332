#pragma once
// Synthetic MS Project XML files for benchmarks: a project of phases with tasks, links and
// resources, written the way MS Project writes its XML.

#include <cstdint>
#include <string>

namespace hmp::bench {

// `taskCount` tasks (phases included) in phases of 10 to 50 tasks; about one link per task,
// finish-to-start mostly, with some other types and lags; a few resources, each task assigned
// one. The same count always gives the same text.
std::string MakeMSProjectXml(int32_t taskCount, uint32_t seed = 1);

}  // namespace hmp::bench
