#include "tools/orvane-render/batch_jobs.h"

#include "pictures/cpu_features.h"
#include "pictures/limits.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace orvane::render {

namespace {

// A limit file's value: a number of bytes, or "max" (v2) or a page-rounded 2^63 (v1) for none.
std::optional<uint64_t> readLimit(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text == "max") return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value >= (uint64_t(1) << 62))
        return std::nullopt;
    return value;
}

// The least limit of the group at PATH under MOUNT and of each group above it.
std::optional<uint64_t> leastUpTo(const std::string& mount, std::string path, const char* file) {
    std::optional<uint64_t> least;
    for (;;) {
        if (const auto limit = readLimit(mount + path + "/" + file); limit && (!least || *limit < *least))
            least = limit;
        if (path.empty() || path == "/") break;
        path.resize(path.rfind('/'));
    }
    return least;
}

} // namespace

uint64_t jobWorstCaseBytes(bool vector) {
    const uint64_t picture = pictures::kMaxPixels * 4;
    // Peaks measured at the cap (bench/render/job_memory.sh): about 1.25 times the decoded picture for every
    // format, the picture and its file's bytes. A vector page also holds what a metafile draws until it is
    // written (a PDF, its whole page, up to the work bound) and Cairo's copies of what it embeds, which came
    // to 3.2 times the picture before images were embedded row by row.
    return vector ? picture * 7 / 2 : picture * 13 / 10;
}

std::optional<uint64_t> cgroupMemoryLimit(const std::string& root) {
    // Lines "ID:CONTROLLERS:PATH"; v2's is "0::PATH", v1's memory controller names "memory".
    std::ifstream groups(root + "proc/self/cgroup");
    std::optional<uint64_t> least;
    for (std::string line; std::getline(groups, line);) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        std::optional<uint64_t> limit;
        if (line.starts_with("0::"))
            limit = leastUpTo(root + "sys/fs/cgroup", path, "memory.max");
        else if (controllers == "memory" || controllers.find("memory,") == 0 ||
                 controllers.find(",memory") != std::string_view::npos)
            limit = leastUpTo(root + "sys/fs/cgroup/memory", path, "memory.limit_in_bytes");
        if (limit && (!least || *limit < *least)) least = limit;
    }
    return least;
}

size_t batchJobs(size_t files, bool vector) {
    uint64_t memory = 0;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) memory = uint64_t(pages) * uint64_t(pageSize);
    if (const auto limit = cgroupMemoryLimit(); limit && (memory == 0 || *limit < memory)) memory = *limit;
    size_t byMemory = files;
    if (memory > 0) byMemory = std::max<size_t>(1, size_t(memory / jobWorstCaseBytes(vector)));
    return std::max<size_t>(1, std::min({pictures::usableProcessors(), byMemory, files}));
}

} // namespace orvane::render
