// Reads bits most-significant first from one frame's bytes. Reading past the end yields
// zero bits and never touches memory outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quavex {

class BitReader {
public:
    BitReader() = default;
    BitReader(const uint8_t* data, size_t bytes) { reset(data, bytes); }

    void reset(const uint8_t* data, size_t bytes) {
        data_ = data;
        bits_ = bytes * 8;
        pos_ = 0;
    }

    // n = 0..32 bits, most significant first.
    uint32_t read(unsigned n) {
        uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) v = (v << 1) | bit();
        return v;
    }

    uint32_t bit() {
        uint32_t b = 0;
        if (pos_ < bits_) b = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u;
        ++pos_;
        return b;
    }

    size_t position() const { return pos_; }       // bits consumed
    void setPosition(size_t bitPos) { pos_ = bitPos; }
    size_t sizeBits() const { return bits_; }

private:
    const uint8_t* data_ = nullptr;
    size_t bits_ = 0;
    size_t pos_ = 0;
};

}  // namespace quavex
