#pragma once
// Loading a picture file: the kind is told by the content, never by the extension.

#include "pictures/codecs.h"
#include "pictures/picture.h"
#include "pictures/result.h"

#include <cstdint>
#include <span>
#include <string>

namespace orvane::pictures {

// Reads the file named by the path's bytes (a regular file only, never blocking, up to kMaxFileBytes) and
// decodes it. The error's message names the problem, not the file.
Result<Picture> loadFile(const std::string& pathBytes, const Codecs& codecs = {});

// Decodes a whole file already in memory: a BMP file, a bare packed DIB, an icon or cursor, a metafile.
Result<Picture> decodePicture(std::span<const uint8_t> bytes, const Codecs& codecs = {});

} // namespace orvane::pictures
