#pragma once
// One input drawn into one output, as single and batch mode both do it; nothing here prints.

#include "pictures/at_size.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <vector>

namespace orvane::render {

enum Exit { kOk = 0, kCannotLoad = 1, kUsage = 2, kCannotWrite = 3, kNoDrawing = 4 };

enum class Format { Png, Svg, Pdf };

using Size = pictures::BoxSize;

struct Job {
    std::string input;  // "-": the standard input
    std::string output; // "-": the standard output; in a batch, the output as messages name it
    // A batch's output: NAME in the folder open as FOLDER (never followed out of it).
    int folder = -1;
    std::string name;
    Format format = Format::Png;
    std::optional<Size> size;     // fill this box, aspect not kept
    std::optional<int> thumbnail; // fit within N x N, aspect kept, never enlarged
};

struct Outcome {
    int status = kOk;
    std::string message;               // when status is not kOk
    std::vector<std::string> warnings; // written all the same (a drawing stopped at its bound)
};

Outcome runJob(const Job& job);

// The format an output's name asks for by its extension (any case): .png, .svg or .pdf, and PNG for a name
// with none (a device, a FIFO, a thumbnailer's temporary file); nothing for any other.
std::optional<Format> formatOf(const std::string& output);

} // namespace orvane::render
