#pragma once
// Where a writer's bytes go, piece by piece: a file, a pipe, a buffer.

#include <cstdint>
#include <functional>
#include <span>

namespace orvane::pictures {

// Takes the next piece; false when it could not (the writer then stops and reports a write failure).
using ByteSink = std::function<bool(std::span<const uint8_t>)>;

} // namespace orvane::pictures
