#pragma once
// Where orvane-render's bytes go. Every write and the close are checked.

#include "pictures/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::render {

class OutputFile {
  public:
    // A named output. An empty regular file is written in place (a thumbnailer reads the file it made);
    // any other regular file, or a new one, is written to a temporary file beside it and renamed over it on
    // commit (a link to one: its target, unless another user planted the link in a shared sticky folder).
    // A device or FIFO is written in place, never replaced; a FIFO nobody reads fails at once.
    static pictures::Result<OutputFile> open(const std::string& path);
    // NAME in the folder open as FOLDER, as a batch writes it: a link is never followed, and nothing but a
    // regular file is written into or replaced. SHOWN names it in messages.
    static pictures::Result<OutputFile> openIn(int folder, const std::string& name, const std::string& shown);
    // The standard output, written as it is.
    static OutputFile standardOutput();

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    // Without a commit, the temporary file goes and the target is untouched (a file written in place is
    // emptied again).
    ~OutputFile();

    // Buffers the bytes; false once a write has failed (error() then says why).
    bool write(std::span<const uint8_t> bytes);
    // Writes what is buffered, closes, and renames the temporary file over the target.
    pictures::Status commit();
    const std::string& error() const { return error_; }

  private:
    enum class Mode { InPlace, EmptiedOnFailure, Replace, Create };
    OutputFile(int fd, Mode mode, int folder, std::string shown, std::string target, std::string temporary);
    static pictures::Result<OutputFile> beside(int folder, const std::string& target,
                                               const std::string& shown, Mode mode, mode_t permissions);
    bool writeAll(const uint8_t* data, size_t size);
    bool flush();
    void fail(int err);

    int fd_ = -1;
    Mode mode_ = Mode::InPlace;
    int folder_;            // what target_ and temporary_ are relative to (AT_FDCWD, or a batch's folder)
    std::string shown_;     // as messages name it
    std::string target_;    // what is replaced or written
    std::string temporary_; // empty when written in place
    std::vector<uint8_t> buffer_;
    std::string error_;
    bool committed_ = false;
};

// The mode a new file gets (0666 less the umask), read once before any thread starts.
void rememberUmask();

} // namespace orvane::render
