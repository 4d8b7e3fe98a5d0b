#include "tools/orvane-render/drawing.h"

#include <climits>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace orvane::render {

namespace {

constexpr const char* kModule = "orvane-render-drawing.so";

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

pictures::Result<const Drawing*> load() {
    const std::string folder = programFolder();
    std::string why;
    for (const std::string& candidate :
         {folder + "/" + kModule, folder + "/" ORVANE_DRAWING_DIR "/" + kModule}) {
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (why.empty()) why = ::dlerror();
            continue;
        }
        auto entry = reinterpret_cast<DrawingEntry>(::dlsym(module, kDrawingEntry));
        if (const Drawing* drawing = entry ? entry() : nullptr) return drawing;
        why = candidate + " has no " + kDrawingEntry;
    }
    return pictures::Error{pictures::ErrorKind::Unsupported,
                           "cannot load what draws metafiles and pages: " + why};
}

} // namespace

pictures::Result<const Drawing*> drawing() {
    static const pictures::Result<const Drawing*> loaded = load();
    return loaded;
}

} // namespace orvane::render
