/*
 * Turns a path or a block of bytes already in memory into a decoded picture. A path is first read
 * whole into a vector, with open and read failures turned into errors a user can understand. The
 * kind is then told from the bytes alone, not from the file's name, and the decoder for that kind
 * builds the result. Both entry points share the same sniffing and decoders; they differ in who
 * owns the bytes, which decides whether a picture that keeps them takes the buffer over or needs a
 * copy.
 */
#include "pictures/load.h"

#include "pictures/dib.h"
#include "pictures/dib_info.h"
#include "pictures/icon.h"
#include "pictures/limits.h"
#include "pictures/reader.h"
#include "pictures/wmf/metafile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvane::pictures {

namespace {

Error cannotOpen(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return {ErrorKind::CannotRead, "no such file"};
    case EACCES:
    case EPERM:
        return {ErrorKind::CannotRead, "permission denied"};
    case ELOOP:
        return {ErrorKind::CannotRead, "too many levels of symbolic links"};
    case ENXIO: // a socket, or a device with nothing behind it
        return {ErrorKind::NotRegularFile, "not a regular file"};
    default:
        return {ErrorKind::CannotRead, std::string("cannot open the file: ") + std::strerror(err)};
    }
}

Error notRegular(mode_t mode) {
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "not a regular file";
    return {ErrorKind::NotRegularFile, std::string(what) + ", not a picture file"};
}

// Closes the descriptor on every way out of the reader, error returns included. A failed open
// leaves -1, which is not closed. A copy of this object would close the same descriptor twice.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Only a regular file is read: O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and fstat
// then refuses it (and folders and devices, /dev/zero behind a symlink too) before any read.
Result<std::vector<uint8_t>> readRegularFile(const std::string& path) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return cannotOpen(errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return cannotOpen(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    // Checked before the vector is allocated, so the stated size cannot ask for more than the
    // limit. A file of exactly 512 MB still passes.
    if (st.st_size < 0 || uint64_t(st.st_size) > kMaxFileBytes)
        return Error{ErrorKind::FileTooLarge,
                     "file too large: " + std::to_string(uint64_t(st.st_size) >> 20) + " MB (the limit is " +
                         std::to_string(kMaxFileBytes >> 20) + " MB)"};

    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t done = 0;
    // A file that shrinks while it is read gives what was there; one that grows is read to its old size.
    while (done < bytes.size()) {
        // A read may return fewer bytes than asked for, so each pass continues at the offset
        // reached so far.
        const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before any byte was read; nothing is lost by asking again.
            if (errno == EINTR) continue;
            return Error{ErrorKind::CannotRead, std::string("cannot read the file: ") + std::strerror(errno)};
        }
        // End of file before the expected size: without this the loop would never finish.
        if (n == 0) break;
        done += size_t(n);
    }
    // Drops the zero-filled tail left when the file turned out shorter than fstat said.
    bytes.resize(done);
    return bytes;
}

enum class Sniffed { Bmp, Icon, Metafile, PackedDib, Unknown };

// The first match wins. Two bytes are enough for the bitmap test, so a file cut off after "BM"
// still goes to the bitmap decoder and gets its error, not the one for an unknown kind.
Sniffed sniff(std::span<const uint8_t> bytes) {
    // "BA": an OS/2 bitmap array, read as the bitmap it chooses.
    if (bytes.size() >= 2 && bytes[0] == 'B' && (bytes[1] == 'M' || bytes[1] == 'A')) return Sniffed::Bmp;
    if (looksLikeIcon(bytes)) return Sniffed::Icon;
    if (wmf::looksLikeMetafile(bytes)) return Sniffed::Metafile;
    if (looksLikePackedDib(bytes)) return Sniffed::PackedDib;
    return Sniffed::Unknown;
}

// The one place metafiles enter the picture facility.
Result<Picture> decodeMetafile(std::vector<uint8_t> bytes, const Codecs& codecs) {
    auto parsed = wmf::parseMetafile(std::move(bytes), codecs);
    if (!parsed) return parsed.error();
    Picture picture;
    picture.kind = PictureKind::Metafile;
    picture.width = parsed.value()->width();
    picture.height = parsed.value()->height();
    // Moved last, because the width and height above are read through the same pointer.
    picture.metafile = std::move(parsed).value();
    return picture;
}

Result<Picture> decodeBareDib(std::shared_ptr<const std::vector<uint8_t>> bytes, const Codecs& codecs) {
    auto image = decodePackedDib(*bytes, codecs);
    if (!image) return image.error();
    Picture picture;
    picture.kind = PictureKind::Dib;
    picture.width = image.value().width;
    picture.height = image.value().height;
    picture.images.push_back(std::move(image).value());
    // The picture shares the very buffer it was decoded from, so the bytes live as long as it
    // does. When decoding fails, this reference is simply dropped.
    picture.dib = std::move(bytes);
    return picture;
}

Result<Picture> notAPicture(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return Error{ErrorKind::NotAPicture, "the file is empty"};
    return Error{ErrorKind::NotAPicture, "not a bitmap, icon or metafile"};
}

} // namespace

// The span does not own its bytes, so the metafile and packed DIB branches copy them into a vector
// of their own.
Result<Picture> decodePicture(std::span<const uint8_t> bytes, const Codecs& codecs) {
    switch (sniff(bytes)) {
    case Sniffed::Bmp:
        return decodeBmpFile(bytes, codecs);
    case Sniffed::Icon:
        return decodeIcon(bytes, codecs);
    case Sniffed::Metafile:
        return decodeMetafile(std::vector<uint8_t>(bytes.begin(), bytes.end()), codecs);
    case Sniffed::PackedDib:
        return decodeBareDib(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()),
                             codecs);
    case Sniffed::Unknown:
        break;
    }
    return notAPicture(bytes);
}

Result<Picture> loadFile(const std::string& pathBytes, const Codecs& codecs) {
    auto read = readRegularFile(pathBytes);
    if (!read) return read.error();
    std::vector<uint8_t>& bytes = read.value();
    // The kinds that keep the file's bytes take them over instead of copying them.
    switch (sniff(bytes)) {
    case Sniffed::Bmp:
        return decodeBmpFile(std::move(bytes), codecs);
    case Sniffed::Metafile:
        return decodeMetafile(std::move(bytes), codecs);
    case Sniffed::PackedDib:
        return decodeBareDib(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), codecs);
    // Icons and unknown data. Nothing has been moved out of the vector on this path, so it can be
    // sniffed again and decoded in place.
    default:
        return decodePicture(bytes, codecs);
    }
}

} // namespace orvane::pictures
