// A drawing module that is not the program's own: loading it leaves a mark in the current folder, and it
// says it comes from another version.
#include "tools/orvane-render/drawing_seam.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void leaveMark() {
    const int fd = ::open("decoy-ran", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

const orvane::render::DrawingModule kDecoy{{1, {}, "0.0.1"}, {nullptr, nullptr}};

} // namespace

extern "C" __attribute__((visibility("default"))) const orvane::render::DrawingModule*
orvane_render_drawing() {
    return &kDecoy;
}
