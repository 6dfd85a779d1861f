// Reads bits most-significant first from one frame's bytes. Reading past the end yields
// zero bits and never touches memory outside the buffer.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // n = 0..32 bits, most significant first. Loads the 8 bytes around the cursor at once
    // (fewer near the end, where missing bytes read as zero) and cuts the field out.
    uint32_t read(unsigned n) {
        if (n == 0) return 0;
        const size_t byte = pos_ >> 3;
        const size_t bytes = bits_ >> 3;
        uint64_t window = 0;
        if (byte < bytes && bytes - byte >= 8) {
            std::memcpy(&window, data_ + byte, 8);
            if constexpr (std::endian::native == std::endian::little) window = __builtin_bswap64(window);
        } else {
            for (size_t i = 0; i < 8; ++i)
                window = (window << 8) | (byte + i < bytes ? data_[byte + i] : 0u);
        }
        const uint32_t v = static_cast<uint32_t>((window << (pos_ & 7)) >> (64 - n));
        pos_ += n;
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
