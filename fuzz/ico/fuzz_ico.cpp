// Icon and cursor files: the directory and every entry, PNG entries through libspng.
#include "fuzz/fuzz_image.h"
#include "pictures/icon.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto picture = orvane::pictures::decodeIcon(std::span<const uint8_t>(data, size));
    if (picture.ok()) {
        for (const auto& image : picture.value().images)
            orvane::fuzz::touch(image);
        orvane::fuzz::touch(picture.value().nearest(32, 32));
    }
    return 0;
}
