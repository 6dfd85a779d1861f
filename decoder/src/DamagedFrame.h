// Thrown from anywhere inside the decoding core when a frame is damaged; the decode step
// catches it, writes nothing of that frame and returns -700.
#pragma once

namespace quavex {

struct DamagedFrame {
    const char* reason;
};

[[noreturn]] inline void abandonFrame(const char* reason) { throw DamagedFrame{reason}; }

}  // namespace quavex
