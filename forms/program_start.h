#pragma once
// Starting another program: by name on PATH, its arguments passed as they are (no shell ever sees them),
// without waiting for it, and without leaving a zombie behind.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::forms {

// The full path of the first executable regular file called name in the ':'-separated folders of path (an
// empty entry is the current folder, as execvp takes it), or empty when there is none.
std::string findOnPath(std::string_view name, std::string_view path);

// Starts the program name (searched on PATH by posix_spawnp) with argv[0] = name and the arguments after it,
// byte for byte. Returns 0 when it started, else the errno of the failure (ENOENT when it is not there).
// The program is not this process's child once this returns, so nothing ever has to wait for it.
int startDetached(const std::string& name, const std::vector<std::string>& arguments);

// Where the system has no pbrush, these paint programs stand in for it, the first one installed.
inline constexpr std::array<std::string_view, 5> kPaintStandIns = {"kolourpaint", "pinta", "mtpaint",
                                                                   "drawing", "gimp"};

struct PaintStart {
    bool started = false;
    std::string program; // the name started, or tried last
    std::string message; // why nothing started, in plain words
};

// Starts "pbrush" on the path: the path is one argument exactly as given, and no argument when it is empty.
// Where no pbrush is on PATH, the first installed of kPaintStandIns gets the same argument.
PaintStart startPaint(const std::string& pathBytes);

} // namespace orvane::forms
