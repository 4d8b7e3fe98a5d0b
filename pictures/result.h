#pragma once
// Errors are values: a small closed set of kinds, each with a message in plain words.

#include <string>
#include <utility>
#include <variant>

namespace orvane::pictures {

enum class ErrorKind {
    NotRegularFile, // a folder, FIFO, device, ...
    CannotRead,     // missing, no permission, vanished, I/O error
    FileTooLarge,   // over the file-size cap
    NotAPicture,    // not a bitmap, icon or metafile
    Truncated,      // the data is cut short
    Corrupt,        // inconsistent headers or data
    Unsupported,    // a valid file this program does not draw
    TooManyPixels,  // over the pixel cap
    WorkLimit,      // a metafile's drawing work over its bounds
    Stopped,        // the work was asked to stop before its end (pictures/stop.h)
    CannotWrite,    // an output could not be written (a full disk, an I/O error)
};

// The message names the problem, not the file: whoever shows it to a person adds the path.
struct Error {
    ErrorKind kind;
    std::string message;
};

template <class T> class Result {
  public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const Error& error() const { return std::get<1>(v_); }

  private:
    std::variant<T, Error> v_;
};

// Success, or an error: for work whose result is what it wrote.
template <> class Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

  private:
    Error error_{ErrorKind::Corrupt, {}};
    bool failed_ = false;
};
using Status = Result<void>;

} // namespace orvane::pictures
