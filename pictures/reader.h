#pragma once
// The one way the decoders look at untrusted bytes: every read is bounds-checked, and a read past the end
// marks the reader failed (and gives 0) so a stage can read all its fields and test once.

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::pictures {

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    size_t size() const { return data_.size(); }
    bool ok() const { return ok_; }
    bool has(size_t offset, size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }

    uint8_t u8(size_t offset) {
        if (!has(offset, 1)) return fail();
        return data_[offset];
    }
    uint16_t u16(size_t offset) {
        if (!has(offset, 2)) return fail();
        return uint16_t(data_[offset] | data_[offset + 1] << 8);
    }
    uint32_t u32(size_t offset) {
        if (!has(offset, 4)) return fail();
        return uint32_t(data_[offset]) | uint32_t(data_[offset + 1]) << 8 |
               uint32_t(data_[offset + 2]) << 16 | uint32_t(data_[offset + 3]) << 24;
    }
    int16_t i16(size_t offset) { return int16_t(u16(offset)); }
    int32_t i32(size_t offset) { return int32_t(u32(offset)); }

    // count bytes from offset, or an empty span (and failed) when they are not all there.
    std::span<const uint8_t> bytes(size_t offset, size_t count) {
        if (!has(offset, count)) {
            fail();
            return {};
        }
        return data_.subspan(offset, count);
    }
    // Everything from offset on (empty when offset is at or past the end; not a failure).
    std::span<const uint8_t> rest(size_t offset) const {
        return offset < data_.size() ? data_.subspan(offset) : std::span<const uint8_t>{};
    }

  private:
    uint8_t fail() {
        ok_ = false;
        return 0;
    }

    std::span<const uint8_t> data_;
    bool ok_ = true;
};

// The same reader walked front to back: each read takes the next field. Formats laid out as a run of fields
// (metafile records) read more plainly this way than by offsets.
class ByteCursor {
  public:
    explicit ByteCursor(std::span<const uint8_t> data, size_t position = 0) : reader_(data), pos_(position) {}

    bool ok() const { return reader_.ok(); }
    size_t position() const { return pos_; }
    size_t remaining() const { return pos_ < reader_.size() ? reader_.size() - pos_ : 0; }

    uint8_t u8() { return advance(reader_.u8(pos_), 1); }
    uint16_t u16() { return advance(reader_.u16(pos_), 2); }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32() { return advance(reader_.u32(pos_), 4); }
    int32_t i32() { return int32_t(u32()); }
    std::span<const uint8_t> bytes(size_t count) {
        auto span = reader_.bytes(pos_, count);
        if (!reader_.ok()) return {};
        pos_ += count;
        return span;
    }
    std::span<const uint8_t> rest() { return bytes(remaining()); }
    void skip(size_t count) { bytes(count); }

  private:
    // A failed read leaves the position where it was: the cursor stays failed, and every later read gives 0.
    template <class T> T advance(T value, size_t count) {
        if (!reader_.ok()) return T{};
        pos_ += count;
        return value;
    }

    ByteReader reader_;
    size_t pos_;
};

} // namespace orvane::pictures
