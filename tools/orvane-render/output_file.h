#pragma once
// Where orvane-render's bytes go: a regular file replaced whole or not at all, a device or FIFO written in
// place. Every write and the close are checked.

#include "pictures/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::render {

class OutputFile {
  public:
    // A new or regular file (a symbolic link to one: its target) is written to a temporary file beside it
    // and renamed over it on commit; anything else that exists (a device, a FIFO) is opened and written in
    // place, never replaced. Opening a FIFO waits for its reader, as any writer would.
    static pictures::Result<OutputFile> open(const std::string& path);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile(); // without a commit, the temporary file goes and the target is untouched

    // Buffers the bytes; false once a write has failed (error() then says why).
    bool write(std::span<const uint8_t> bytes);
    // Writes what is buffered, closes, and renames the temporary file over the target.
    pictures::Status commit();
    const std::string& error() const { return error_; }

  private:
    OutputFile(int fd, std::string name, std::string target, std::string temporary);
    bool writeAll(const uint8_t* data, size_t size);
    bool flush();
    void fail(int err);

    int fd_ = -1;
    std::string name_;      // as the caller gave it, for messages
    std::string target_;    // what is replaced or written
    std::string temporary_; // empty when written in place
    std::vector<uint8_t> buffer_;
    std::string error_;
};

// The mode a new file gets (0666 less the umask), read once before any thread starts.
void rememberUmask();

} // namespace orvane::render
