// The MPEG audio stream layer: sync search, header checks, look-ahead confirmation,
// frame bodies and the Layer III bit reservoir.
#pragma once
#include <cstddef>
#include <cstdint>

#include "FrameHeader.h"
#include "MainDataBits.h"

namespace quavex {

class FrameReader {
public:
    // Reads exactly `count` bytes: 0, -514 at end of input, or another negative error.
    using ReadFn = int (*)(void* context, uint8_t* buffer, int count);

    FrameReader(ReadFn read, void* context) : read_(read), context_(context) { reset(); }

    void reset();

    // Reads the next acceptable frame; frames not confirmed by the header that follows
    // them are skipped. 0 or a negative error (-514 at the end of the input).
    int nextFrame();

    const FrameHeader& header() const { return header_; }
    int frameLength() const { return frameLength_; }
    // Layers I and II: the body after the header (CRC included) and its length.
    const uint8_t* body() const { return frame_; }
    int bodyBytes() const { return bodyBytes_; }
    // Layer III: the side information (after the CRC) and its length.
    const uint8_t* sideInfo() const { return frame_ + (header_.protection ? 0 : 2); }
    int sideInfoLength() const { return sideBytes_; }

    // Gathers this frame's main data, reaching `mainDataBegin` bytes back into the
    // reservoir. False when the reservoir does not reach that far (after a start or seek).
    bool fetchMainData(int mainDataBegin, MainDataBits& bits);

private:
    int syncSearch(uint32_t& word);
    int readBody();
    int frameStep();

    ReadFn read_;
    void* context_;
    int state_ = 0;  // 0 find header, 1 side info or body, 2 main data, 3 main data wrapped, 4 look-ahead
    bool inSync_ = false;
    bool preRead_ = false;
    uint32_t preWord_ = 0;
    FrameHeader header_;
    int frameLength_ = 0;
    int bodyBytes_ = 0;
    int sideBytes_ = 0;
    int mainBytes_ = 0;
    int wrapFirst_ = 0;
    uint8_t frame_[2048];
    uint8_t reservoir_[4096];
    int writePos_ = 0;
    int mainStart_ = 0;
    int fill_ = 0;
    uint8_t main_[4096 + 16];
};

}  // namespace quavex
