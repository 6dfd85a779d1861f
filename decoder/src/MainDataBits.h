// Fast bit reader over a byte buffer for Layer III main data. Bits are held in a 64-bit
// cache refilled eight bytes at a time. The owner keeps at least 16 zero bytes after the
// data; positions beyond those read as zeros without touching memory.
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
        setPosition(0);
    }

    // Tops the cache up to at least 56 bits.
    void refill() {
        uint64_t w = 0;
        if (next_ <= bytes_) {
            std::memcpy(&w, data_ + next_, 8);
            w = __builtin_bswap64(w);
        }
        cache_ |= w >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
    }

    // The next n bits (1..32) without consuming them; needs count() >= n.
    uint32_t peekCached(unsigned n) const { return static_cast<uint32_t>(cache_ >> (64 - n)); }
    void skipCached(unsigned n) {
        cache_ <<= n;
        count_ -= n;
    }
    unsigned count() const { return count_; }

    uint32_t peek32() {
        if (count_ < 32) refill();
        return peekCached(32);
    }

    void skip(unsigned n) {
        while (n > 32) {
            peek32();
            skipCached(32);
            n -= 32;
        }
        if (count_ < n) refill();
        skipCached(n);
    }

    // n = 0..32 bits.
    uint32_t read(unsigned n) {
        if (n == 0) return 0;
        if (count_ < n) refill();
        uint32_t v = peekCached(n);
        skipCached(n);
        return v;
    }

    uint32_t bit() { return read(1); }
    size_t position() const { return next_ * 8 - count_; }
    void setPosition(size_t bitPos) {
        next_ = bitPos >> 3;
        cache_ = 0;
        count_ = 0;
        refill();
        skipCached(static_cast<unsigned>(bitPos & 7));
    }

private:
    const uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
    size_t next_ = 0;     // next byte to load into the cache
    uint64_t cache_ = 0;  // left-aligned
    unsigned count_ = 0;  // valid bits in the cache
};

}  // namespace quavex
