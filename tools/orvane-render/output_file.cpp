#include "tools/orvane-render/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::render {

namespace {

constexpr size_t kBufferBytes = size_t(64) << 10;
mode_t newFileMode = 0644;

pictures::Error cannotWrite(const std::string& path, const std::string& why) {
    return {pictures::ErrorKind::CannotWrite, "cannot write " + path + ": " + why};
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

} // namespace

void rememberUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    newFileMode = 0666 & ~mask;
}

OutputFile::OutputFile(int fd, std::string name, std::string target, std::string temporary)
    : fd_(fd), name_(std::move(name)), target_(std::move(target)), temporary_(std::move(temporary)) {
    buffer_.reserve(kBufferBytes);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)), target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)), buffer_(std::move(other.buffer_)),
      error_(std::move(other.error_)) {
    other.fd_ = -1;
    other.temporary_.clear();
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

pictures::Result<OutputFile> OutputFile::open(const std::string& path) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return cannotWrite(path, "it is a folder");
        // A device or FIFO stays what it is: it takes the bytes, nobody's file is replaced.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return cannotWrite(path, std::strerror(errno));
        return OutputFile(fd, path, path, {});
    }

    // A link to a regular file stays a link: its target is what gets replaced, keeping its mode.
    std::string target = path;
    struct stat link {};
    if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) return cannotWrite(path, std::strerror(errno));
        target = resolved;
    }
    const mode_t mode = exists ? (st.st_mode & 07777) : newFileMode;
    std::string temporary = folderOf(target) + "/." + nameOf(target) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return cannotWrite(path, std::strerror(errno));
    OutputFile file(fd, path, target, temporary);
    if (::fchmod(fd, mode) != 0) return cannotWrite(path, std::strerror(errno));
    return file;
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
    // close reports what a network or delayed-allocation file system found late. No fsync: a thumbnail or a
    // conversion is cheaper to make again than a flush to disk per file, and ext4 and its kin write a file
    // renamed over another before the rename itself.
    if (fd_ >= 0 && ::close(fd_) != 0 && error_.empty()) fail(errno);
    fd_ = -1;
    if (!error_.empty()) return cannotWrite(name_, error_);
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            return cannotWrite(name_, std::strerror(errno));
        temporary_.clear();
    }
    return {};
}

} // namespace orvane::render
