#include "tools/orvane-render/drawing.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <linux/magic.h>
#include <optional>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace orvane::render {

namespace {

constexpr const char* kModule = "orvane-render-drawing.so";

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The program's own folder, as the kernel knows it: /proc/self/exe when /proc is the kernel's own (anything
// mounted over it could say anything), else the absolute path the program was started by, links resolved.
std::optional<std::string> programFolder(std::string& why) {
    struct statfs proc {};
    if (::statfs("/proc", &proc) == 0 && proc.f_type == PROC_SUPER_MAGIC) {
        char path[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0 && path[0] == '/') return folderOf(std::string(path, size_t(n)));
    }
    const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (started && started[0] == '/') {
        char resolved[PATH_MAX];
        if (::realpath(started, resolved)) return folderOf(resolved);
    }
    why = "the program's own folder is not known (no /proc, and started by a relative path)";
    return std::nullopt;
}

// Why ABI (the module's build) cannot be used by this program; empty when it can.
std::string abiMismatch(const DrawingAbi& abi) {
    const std::string version(abi.version, strnlen(abi.version, sizeof abi.version));
    const bool sameSizes = std::memcmp(abi.sizes, kDrawingAbi.sizes, sizeof abi.sizes) == 0;
    if (version != kDrawingAbi.version || abi.seam != kDrawingAbi.seam)
        return "it is from orvane-render " + version + " (seam " + std::to_string(abi.seam) +
               "), this program is " + kDrawingAbi.version + " (seam " + std::to_string(kDrawingAbi.seam) +
               ")";
    if (!sameSizes) return "it is from another build of orvane-render " + version + ", whose types differ";
    return {};
}

pictures::Error notLoaded(const std::string& path, const std::string& why) {
    return {pictures::ErrorKind::Unsupported, "the drawing module " + path + " could not be loaded: " + why};
}

pictures::Result<const Drawing*> load() {
    std::string why;
    const std::optional<std::string> folder = programFolder(why);
    if (!folder) return notLoaded(kModule, why);
    const std::string installed = *folder + "/" ORVANE_DRAWING_DIR "/" + kModule;
    const std::string beside = *folder + "/" + kModule;
    struct stat st {};
    const std::string& path =
        ::stat(installed.c_str(), &st) != 0 && ::stat(beside.c_str(), &st) == 0 ? beside : installed;
    if (::stat(path.c_str(), &st) != 0) return notLoaded(path, std::strerror(errno));
    // Lazily: binding every function of the module's 25 libraries up front cost a small metafile's run more
    // than drawing it.
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) return notLoaded(path, ::dlerror());
    auto entry = reinterpret_cast<DrawingEntry>(::dlsym(module, kDrawingEntry));
    const DrawingModule* found = entry ? entry() : nullptr;
    if (!found) return notLoaded(path, std::string("it has no ") + kDrawingEntry);
    if (const std::string mismatch = abiMismatch(found->abi); !mismatch.empty())
        return notLoaded(path, mismatch);
    return &found->drawing;
}

} // namespace

pictures::Result<const Drawing*> drawing() {
    static const pictures::Result<const Drawing*> loaded = load();
    return loaded;
}

} // namespace orvane::render
