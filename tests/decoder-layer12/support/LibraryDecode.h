// Whole-file decoding through the library's exports, to raw 16-bit PCM (test helper).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quavex::testing {

struct LibraryResult {
    int openInput = -1;   // Mp3InputOpen's result
    int frames = 0;       // Mp3DecodePlay calls that returned 0
    int damaged = 0;      // calls that returned -700
    int last = 0;         // the result that ended the loop (-514 at end of input)
    std::vector<int16_t> pcm;
};

// `scratch` is a file name the raw output may be written to.
LibraryResult decodeWithLibrary(const std::string& input, const std::string& scratch);

}  // namespace quavex::testing
