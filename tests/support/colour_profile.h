#pragma once
// A Little CMS profile as the bytes a V5 bitmap embeds, for the tests and benchmarks that build one.

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace orvane::testing {

// Saves the profile to memory and closes it.
inline std::vector<uint8_t> profileBytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace orvane::testing
