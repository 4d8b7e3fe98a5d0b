#pragma once
// What the processor and the operating system let the pixel loops use, asked once, on first use.
//
// GCC's __builtin_cpu_supports would do as well, but it brings libgcc's processor survey with it: a start-up
// constructor of some thirty CPUID instructions in every program and module that uses it, each one a trip
// to the hypervisor on a virtual machine. Here only the two leaves the loops need are asked, and only when
// a loop first needs them.

#include <cstddef>

namespace orvane::pictures {

struct CpuFeatures {
    bool ssse3 = false;
    bool avx2 = false;
    // AVX-512 F, BW and VBMI together, with the operating system saving the 512-bit state.
    bool avx512vbmi = false;
    bool intel = false;
};

// The features of the processor this runs on (none off x86-64).
const CpuFeatures& cpuFeatures();

// The processors this process may run on (its affinity mask), at least one.
size_t usableProcessors();

} // namespace orvane::pictures
