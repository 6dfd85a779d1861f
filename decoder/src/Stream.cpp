#include "Stream.h"

#include <algorithm>
#include <cstring>

#include "../quavex.h"
#include "StreamTables.h"

namespace quavex {

void FrameReader::reset() {
    state_ = 0;
    inSync_ = false;
    preRead_ = false;
    writePos_ = 0;
    mainStart_ = 0;
    fill_ = 0;
    mainBytes_ = 0;
}

int FrameReader::syncSearch(uint32_t& word) {
    uint8_t b[4];
    int rc = read_(context_, b, 4);
    if (rc) return rc;
    word = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    while (!isSyncWord(word)) {
        inSync_ = false;
        rc = read_(context_, b, 1);
        if (rc) return rc;
        word = word << 8 | b[0];
    }
    return 0;
}

int FrameReader::readBody() {
    const int length = frameLength_;
    if (header_.layer() != 3) {
        bodyBytes_ = length - 4;
        int rc = read_(context_, frame_, bodyBytes_);
        if (rc) return rc;
        return 0;
    }
    const int side = sideInfoBytes(header_) + (header_.protection ? 0 : 2);
    if (state_ == 1) {
        int rc = read_(context_, frame_, side);
        if (rc) return rc;
        sideBytes_ = sideInfoBytes(header_);
        mainBytes_ = std::max(0, length - 4 - side);
        state_ = 2;
    }
    if (state_ == 2) {
        mainStart_ = writePos_;
        if (writePos_ + mainBytes_ <= 4096) {
            int rc = read_(context_, reservoir_ + writePos_, mainBytes_);
            if (rc) return rc;
            writePos_ = (writePos_ + mainBytes_) & 4095;
            return 0;
        }
        wrapFirst_ = 4096 - writePos_;
        int rc = read_(context_, reservoir_ + writePos_, wrapFirst_);
        if (rc) return rc;
        state_ = 3;
    }
    if (state_ == 3) {
        int rest = mainBytes_ - wrapFirst_;
        int rc = read_(context_, reservoir_, rest);
        if (rc) return rc;
        writePos_ = rest;
    }
    return 0;
}

int FrameReader::frameStep() {
    if (state_ == 0) {
        uint32_t word;
        if (preRead_) {
            word = preWord_;
            preRead_ = false;
        } else {
            int rc = syncSearch(word);
            if (rc) return rc;
        }
        for (;;) {
            FrameHeader h = FrameHeader::fromWord(word);
            if (headerAcceptable(h)) {
                header_ = h;
                break;
            }
            inSync_ = false;
            int rc = syncSearch(word);
            if (rc) return rc;
        }
        frameLength_ = frameBytes(header_);
        state_ = 1;
    }
    if (state_ >= 1 && state_ <= 3) {
        int rc = readBody();
        if (rc) return rc;
        state_ = inSync_ ? 0 : 4;
    }
    if (state_ == 4) {
        uint8_t b[4];
        int rc = read_(context_, b, 4);
        if (rc) {
            preRead_ = false;
            if (rc == QUAVEX_E_END) {
                state_ = 0;
                return 0;
            }
            return rc;
        }
        state_ = 0;
        uint32_t word = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        if (!isSyncWord(word) || !headerAcceptable(FrameHeader::fromWord(word))) return QUAVEX_E_DAMAGED;
        preWord_ = word;
        preRead_ = true;
        inSync_ = true;
    }
    return 0;
}

int FrameReader::nextFrame() {
    for (;;) {
        int rc = frameStep();
        if (rc != QUAVEX_E_DAMAGED) return rc;
    }
}

bool FrameReader::fetchMainData(int mainDataBegin, MainDataBits& bits) {
    const int n = (writePos_ - mainStart_) & 4095;
    fill_ += n;
    if (mainDataBegin + n > fill_) {
        fill_ = std::min(fill_, 4096);
        return false;
    }
    fill_ = std::min(fill_, 4096);
    const int total = mainDataBegin + n;
    const int from = (mainStart_ - mainDataBegin) & 4095;
    const int first = std::min(total, 4096 - from);
    std::memcpy(main_, reservoir_ + from, first);
    std::memcpy(main_ + first, reservoir_, total - first);
    std::memset(main_ + total, 0, 16);
    bits.reset(main_, total);
    return true;
}

}  // namespace quavex
