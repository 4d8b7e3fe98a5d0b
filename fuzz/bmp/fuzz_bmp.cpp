// Bitmap files and bare packed DIBs, the two ways a file hands the DIB decoder its bytes.
#include "fuzz/fuzz_image.h"
#include "pictures/dib.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (auto picture = orvane::pictures::decodeBmpFile(bytes); picture.ok())
        for (const auto& image : picture.value().images)
            orvane::fuzz::touch(image);
    if (auto image = orvane::pictures::decodePackedDib(bytes); image.ok()) orvane::fuzz::touch(image.value());
    return 0;
}
