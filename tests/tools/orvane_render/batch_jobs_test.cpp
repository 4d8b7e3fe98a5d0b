// A batch's job count from the limits a container sets: the affinity mask and the control group's memory.
#include "pictures/cpu_features.h"
#include "tools/orvane-render/batch_jobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sched.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orvane::pictures::usableProcessors;
using orvane::render::batchJobs;
using orvane::render::cgroupMemoryLimit;

constexpr uint64_t GiB = uint64_t(1) << 30;

// Each case lays out its own proc and sys files under a temporary root and passes that root as the
// prefix, so the machine's real groups play no part. With 8 GiB on box and 2 GiB on box/job the
// answer is 2 GiB; "max" sets no limit.
TEST(BatchJobs, the_memory_limit_is_the_least_of_the_group_and_its_ancestors) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files; // under the fake root
        std::optional<uint64_t> limit;
    };
    const Case cases[] = {
        {"v2: the parent's limit binds the child",
         {{"proc/self/cgroup", "0::/box/job\n"},
          {"sys/fs/cgroup/box/memory.max", "8589934592\n"},
          {"sys/fs/cgroup/box/job/memory.max", "max\n"}},
         8 * GiB},
        {"v2: the child's own, lower",
         {{"proc/self/cgroup", "0::/box/job\n"},
          {"sys/fs/cgroup/box/memory.max", "8589934592\n"},
          {"sys/fs/cgroup/box/job/memory.max", "2147483648\n"}},
         2 * GiB},
        {"v2: no limit anywhere",
         {{"proc/self/cgroup", "0::/box\n"}, {"sys/fs/cgroup/box/memory.max", "max\n"}},
         std::nullopt},
        {"v1 beside v2's empty hierarchy",
         {{"proc/self/cgroup", "4:memory:/lxc/one\n1:cpu:/\n0::/\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/lxc/one/memory.limit_in_bytes", "4294967296\n"}},
         4 * GiB},
        {"v1 with the memory controller among others",
         {{"proc/self/cgroup", "3:cpu,memory:/g\n"},
          {"sys/fs/cgroup/memory/g/memory.limit_in_bytes", "1073741824\n"}},
         GiB},
        {"no groups", {}, std::nullopt},
    };
    const fs::path root = fs::temp_directory_path() / ("orvane-cgroup-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        // Files left from the case before would still be read: "no groups" would find the 1 GiB
        // group of the previous case.
        fs::remove_all(root);
        for (const auto& [file, text] : c.files) {
            fs::create_directories((root / file).parent_path());
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the limit is read.
            std::ofstream(root / file) << text;
        }
        EXPECT_EQ(cgroupMemoryLimit(root.string() + "/"), c.limit) << c.name;
    }
    fs::remove_all(root);
}

TEST(BatchJobs, the_processors_are_those_of_the_affinity_mask) {
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor only";
    cpu_set_t two;
    CPU_ZERO(&two);
    // Takes the first two processors the process may use, not 0 and 1: with 4 to 7 allowed it
    // picks 4 and 5. A mask holding no allowed processor would be refused.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++taken;
    ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(usableProcessors(), 2u);
    // Only an upper bound, as memory can lower the count further.
    EXPECT_LE(batchJobs(100, false), 2u);
    EXPECT_EQ(batchJobs(1, true), 1u);
    // The EXPECT checks above don't end the test when they fail, so the full mask still comes back
    // for later tests. The last check then shows that the count follows the mask and isn't kept
    // from the first call.
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usableProcessors(), size_t(CPU_COUNT(&all)));
}

} // namespace
