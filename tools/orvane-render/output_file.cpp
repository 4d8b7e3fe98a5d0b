#include "tools/orvane-render/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::render {

namespace {

constexpr size_t kBufferBytes = size_t(64) << 10;
mode_t newFileMode = 0644;

pictures::Error cannotWrite(const std::string& shown, const std::string& why) {
    return {pictures::ErrorKind::CannotWrite, "cannot write " + shown + ": " + why};
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Kept by what replaces a file: its permissions, never set-user or set-group bits on a picture.
mode_t keptMode(const struct stat& st) {
    return st.st_mode & 0777;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens what exists in place without waiting for a FIFO's reader: one with none fails with ENXIO at once.
// Writes then block as any writer's do.
int openInPlace(int folder, const std::string& target, int flags) {
    const int fd = ::openat(folder, target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string openError(int err) {
    if (err == ENXIO) return "it is a FIFO that no process reads";
    return std::strerror(err);
}

// Whether the kernel's own rule for links in shared folders (fs.protected_symlinks) forbids following this
// one: in a sticky folder anyone may write, only a link of ours or of the folder's owner is followed.
bool plantedInSharedFolder(const std::string& path, const struct stat& link) {
    struct stat folder {};
    if (::stat(folderOf(path).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

} // namespace

void rememberUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    newFileMode = 0666 & ~mask;
}

OutputFile::OutputFile(int fd, Mode mode, int folder, std::string shown, std::string target,
                       std::string temporary)
    : fd_(fd), mode_(mode), folder_(folder), shown_(std::move(shown)), target_(std::move(target)),
      temporary_(std::move(temporary)) {
    buffer_.reserve(kBufferBytes);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_), mode_(other.mode_), folder_(other.folder_), shown_(std::move(other.shown_)),
      target_(std::move(other.target_)), temporary_(std::move(other.temporary_)),
      buffer_(std::move(other.buffer_)), error_(std::move(other.error_)), committed_(other.committed_) {
    other.fd_ = -1;
    other.temporary_.clear();
    other.committed_ = true;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        // A failure leaves the file as the caller made it: empty.
        if (mode_ == Mode::EmptiedOnFailure && !committed_) {
            [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
        }
        ::close(fd_);
    }
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
}

OutputFile OutputFile::standardOutput() {
    return OutputFile(STDOUT_FILENO, Mode::InPlace, AT_FDCWD, "the standard output", {}, {});
}

// A temporary file beside TARGET, made anew (never an existing name, never through a link), to be renamed
// over it on commit. Its name is cut short so that a long target's still fits.
pictures::Result<OutputFile> OutputFile::beside(int folder, const std::string& target,
                                                const std::string& shown, Mode mode, mode_t permissions) {
    const size_t slash = target.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = nameOf(target).substr(0, NAME_MAX - 16);
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = 0;
        if (::getrandom(&bits, sizeof bits, 0) != sizeof bits) bits = uint64_t(::getpid()) << 20 ^ attempt;
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%012llx",
                      static_cast<unsigned long long>(bits & 0xFFFFFFFFFFFF));
        std::string temporary = prefix + "." + name + "." + suffix;
        const int fd =
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return cannotWrite(shown, std::strerror(errno));
        OutputFile file(fd, mode, folder, shown, target, std::move(temporary));
        if (::fchmod(fd, permissions) != 0) return cannotWrite(shown, std::strerror(errno));
        return file;
    }
    return cannotWrite(shown, "no free temporary name beside it");
}

pictures::Result<OutputFile> OutputFile::open(const std::string& path) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return cannotWrite(path, "it is a folder");
    struct stat link {};
    const bool linked = exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (linked && plantedInSharedFolder(path, link))
        return cannotWrite(path, "it is a link another user made in a shared folder, which is not followed");

    if (exists && (!S_ISREG(st.st_mode) || st.st_size == 0)) {
        // A device or FIFO stays what it is: it takes the bytes, nobody's file is replaced. An empty file is
        // most likely one the caller made to read back (a thumbnailer's): renaming over it would leave the
        // caller reading the old, empty file.
        const int fd = openInPlace(AT_FDCWD, path, 0);
        if (fd < 0) return cannotWrite(path, openError(errno));
        struct stat opened {};
        if (!S_ISREG(st.st_mode)) return OutputFile(fd, Mode::InPlace, AT_FDCWD, path, path, {});
        if (::fstat(fd, &opened) == 0 && sameFile(opened, st) && opened.st_size == 0)
            return OutputFile(fd, Mode::EmptiedOnFailure, AT_FDCWD, path, path, {});
        ::close(fd); // it changed meanwhile: replaced whole, as any other regular file
    }

    // A link to a regular file stays a link: its target is what gets replaced, keeping its mode.
    std::string target = path;
    if (linked) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) return cannotWrite(path, std::strerror(errno));
        target = resolved;
    }
    return beside(AT_FDCWD, target, path, Mode::Replace, exists ? keptMode(st) : newFileMode);
}

pictures::Result<OutputFile> OutputFile::openIn(int folder, const std::string& name,
                                                const std::string& shown) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return cannotWrite(shown, std::strerror(errno));
        return beside(folder, name, shown, Mode::Create, newFileMode);
    }
    if (S_ISLNK(st.st_mode)) return cannotWrite(shown, "it is a symbolic link, which is not followed");
    if (S_ISDIR(st.st_mode)) return cannotWrite(shown, "it is a folder");
    if (!S_ISREG(st.st_mode)) return cannotWrite(shown, "it is not a regular file, and is left as it is");
    // Written in place only when no other name shares it: a hard link is not followed either.
    if (st.st_size == 0 && st.st_nlink == 1) {
        const int fd = openInPlace(folder, name, O_NOFOLLOW);
        if (fd < 0 && errno == ELOOP)
            return cannotWrite(shown, "it is a symbolic link, which is not followed");
        if (fd < 0) return cannotWrite(shown, std::strerror(errno));
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && sameFile(opened, st) && opened.st_size == 0 && opened.st_nlink == 1)
            return OutputFile(fd, Mode::EmptiedOnFailure, folder, shown, name, {});
        ::close(fd);
        if (!S_ISREG(opened.st_mode))
            return cannotWrite(shown, "it is not a regular file, and is left as it is");
    }
    return beside(folder, name, shown, Mode::Replace, keptMode(st));
}

void OutputFile::fail(int err) {
    if (error_.empty()) error_ = std::strerror(err);
}

bool OutputFile::writeAll(const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        if (n == 0) {
            fail(ENOSPC);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool OutputFile::flush() {
    const bool ok = writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool OutputFile::write(std::span<const uint8_t> bytes) {
    if (!error_.empty() || fd_ < 0) return false;
    if (buffer_.size() + bytes.size() > kBufferBytes && !flush()) return false;
    // A piece as large as the buffer goes straight through.
    if (bytes.size() >= kBufferBytes) return writeAll(bytes.data(), bytes.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return true;
}

pictures::Status OutputFile::commit() {
    if (error_.empty()) flush();
    if (!error_.empty()) return cannotWrite(shown_, error_);
    // close reports what a network or delayed-allocation file system found late. No fsync: a thumbnail or a
    // conversion is cheaper to make again than a flush to disk per file, and ext4 and its kin write a file
    // renamed over another before the rename itself.
    committed_ = true;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return cannotWrite(shown_, std::strerror(errno));
    if (temporary_.empty()) return {};
    int renamed = -1;
    if (mode_ == Mode::Create) {
        // A name that was free is not taken from whoever made it meanwhile (a link planted in the folder).
        renamed = ::renameat2(folder_, temporary_.c_str(), folder_, target_.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EEXIST) return cannotWrite(shown_, "it was made meanwhile, and is left");
    }
    // Where the file system knows no RENAME_NOREPLACE, as ever.
    if (renamed != 0 && (mode_ != Mode::Create || errno == EINVAL || errno == ENOSYS))
        renamed = ::renameat(folder_, temporary_.c_str(), folder_, target_.c_str());
    if (renamed != 0) return cannotWrite(shown_, std::strerror(errno));
    temporary_.clear();
    return {};
}

} // namespace orvane::render
