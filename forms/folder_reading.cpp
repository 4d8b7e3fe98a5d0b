/*
 * Handles folder paths as plain text and reads folders through the POSIX directory calls. The path
 * helpers work on the form normalFolder produces and do not touch the disk, so callers normalise
 * first and then split, join or compare. readFolder and folderOpenError do touch it, and hand back
 * errno values that errorText puts into words.
 */
#include "forms/folder_reading.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace orvane::forms {

// Collects the components, and ".." drops the last one kept, if any: "/a//b/../c/" becomes "/a/c"
// and "/.." stays "/". A relative path is taken from the root, so "a/b" gives "/a/b".
std::string normalFolder(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (auto part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? std::string("/") : out;
}

std::string parentFolder(std::string_view folder) {
    std::size_t slash = folder.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return "/";
    return std::string(folder.substr(0, slash));
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // The root already ends in "/", so "bin" in it gives "/bin" and not "//bin".
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

std::vector<std::string> folderChain(std::string_view folder) {
    std::vector<std::string> chain{"/"};
    for (std::size_t i = 1; i < folder.size(); ++i) {
        if (folder[i] == '/') chain.emplace_back(folder.substr(0, i));
    }
    if (folder.size() > 1) chain.emplace_back(folder);
    return chain;
}

bool isAtOrBelow(std::string_view folder, std::string_view root) {
    // The root needs its own case: its slash is already part of the prefix, so the component test
    // below would look at the "b" of "/bin".
    if (root == "/") return !folder.empty() && folder.front() == '/';
    if (!folder.starts_with(root)) return false;
    return folder.size() == root.size() || folder[root.size()] == '/';
}

std::string_view lastComponent(std::string_view folder) {
    if (folder.size() <= 1) return folder;
    return folder.substr(folder.rfind('/') + 1);
}

bool caselessLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        const auto x = static_cast<unsigned char>(foldCase(a[i]));
        const auto y = static_cast<unsigned char>(foldCase(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

QString displayText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

namespace {

bool isKind(const std::string& folder, const dirent& entry, EntryKind kind) {
    unsigned char type = entry.d_type;
    // A link's entry does not tell what it points to, and some file systems give no type at all;
    // stat follows the link and settles both.
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st {};
        if (::stat(joinPath(folder, entry.d_name).c_str(), &st) != 0) return false; // a dangling link
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    return type == (kind == EntryKind::RegularFiles ? DT_REG : DT_DIR);
}

} // namespace

FolderListing readFolder(const std::string& folder, EntryKind kind,
                         const std::function<bool(std::string_view)>& keep) {
    FolderListing listing;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each round because keep or stat may have set it.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) break;
        if (entry->d_name[0] == '.') continue;
        std::string_view name(entry->d_name);
        if (keep && !keep(name)) continue;
        // The name is copied here, as the entry may be overwritten by the next readdir.
        if (isKind(folder, *entry, kind)) listing.names.emplace_back(name);
    }
    if (errno != 0) {
        listing.error = errno;
        // A partial list is dropped, so names are only ever returned together with ok.
        listing.names.clear();
        return listing;
    }
    listing.ok = true;
    return listing;
}

int folderOpenError(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errno;
    ::closedir(dir);
    return 0;
}

QString errorText(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace orvane::forms
