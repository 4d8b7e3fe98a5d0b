#pragma once
// How many files a batch draws at once: no more than the processors it may run on, and no more than the
// memory it may use holds at the worst case of a job each. Both limits are the ones a container or a
// `taskset` sets, not the machine's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::render {

// The most one job may hold at once: a picture at the pixel cap decoded, and what its output holds beside it
// (the PNG encoder's rows; Cairo's copy of the picture and its compressed stream in an SVG or PDF page).
uint64_t jobWorstCaseBytes(bool vector);

// The least of the memory limits of this process's control group and its ancestors (cgroup v2
// memory.max, or v1 memory.limit_in_bytes), read from the files under ROOT (/ for the system's own);
// nothing when no limit is set.
std::optional<uint64_t> cgroupMemoryLimit(const std::string& root = "/");

// min(processors, memory / jobWorstCaseBytes, files), at least one; memory is the cgroup's limit, else
// the physical memory.
size_t batchJobs(size_t files, bool vector);

} // namespace orvane::render
