#include "pictures/cpu_features.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#if defined(__x86_64__)
#include <cpuid.h>
#include <cstdint>
#include <cstring>
#endif

namespace orvane::pictures {

namespace {

#if defined(__x86_64__)
// XCR0: the register state the operating system saves and restores on a task switch.
uint64_t savedState() {
    uint32_t low, high;
    asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t(high) << 32) | low;
}

CpuFeatures survey() {
    CpuFeatures f;
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return f;
    const unsigned maxLeaf = a;
    char vendor[12];
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    f.intel = std::memcmp(vendor, "GenuineIntel", 12) == 0;

    __cpuid(1, a, b, c, d);
    f.ssse3 = c & bit_SSSE3;
    // Wider registers are usable only when the system saves them: XMM and YMM (bits 1, 2) for AVX, and the
    // opmask and both halves of ZMM (bits 5 to 7) as well for AVX-512.
    const bool osSaves = (c & bit_OSXSAVE) && (c & bit_AVX);
    const uint64_t state = osSaves ? savedState() : 0;
    const bool ymm = (state & 0x06) == 0x06;
    const bool zmm = (state & 0xe6) == 0xe6;
    if (maxLeaf < 7) return f;
    __cpuid_count(7, 0, a, b, c, d);
    f.avx2 = ymm && (b & bit_AVX2);
    f.avx512vbmi = zmm && (b & bit_AVX512F) && (b & bit_AVX512BW) && (c & bit_AVX512VBMI);
    return f;
}
#else
CpuFeatures survey() {
    return {};
}
#endif

} // namespace

const CpuFeatures& cpuFeatures() {
    static const CpuFeatures features = survey();
    return features;
}

size_t usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return size_t(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace orvane::pictures
