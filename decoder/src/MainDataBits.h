// Fast bit reader over a byte buffer for Layer III main data: each access loads eight
// bytes at once. The owner keeps at least 8 zero bytes after the data, so positions up to
// the end read real bits followed by zeros; positions further out read zeros only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quavex {

class MainDataBits {
public:
    void reset(const uint8_t* data, size_t bytes) {
        data_ = data;
        bytes_ = bytes;
        pos_ = 0;
    }

    // The next 32 bits, most significant first, without consuming them.
    uint32_t peek32() const {
        size_t byte = pos_ >> 3;
        if (byte > bytes_) return 0;
        uint64_t w;
        std::memcpy(&w, data_ + byte, 8);
        w = __builtin_bswap64(w);
        return static_cast<uint32_t>((w << (pos_ & 7)) >> 32);
    }

    void skip(unsigned n) { pos_ += n; }

    // n = 0..24 bits.
    uint32_t read(unsigned n) {
        if (n == 0) return 0;
        uint32_t v = peek32() >> (32 - n);
        pos_ += n;
        return v;
    }

    uint32_t bit() { return read(1); }
    size_t position() const { return pos_; }
    void setPosition(size_t bitPos) { pos_ = bitPos; }

private:
    const uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
    size_t pos_ = 0;
};

}  // namespace quavex
