#include "LibraryDecode.h"

#include "ReferenceDecoder.h"
#include "quavex.h"

namespace quavex::testing {

LibraryResult decodeWithLibrary(const std::string& input, const std::string& scratch) {
    LibraryResult r;
    if (CreateDecoder() != 0) return r;
    RegisterInputModule();
    RegisterOutputModule();
    const std::string output = "raw:" + scratch;
    if (WaveOutputOpen(output.c_str()) == 0) {
        r.openInput = Mp3InputOpen(input.c_str());
        if (r.openInput == 0) {
            // A guard against a decode loop that never ends: far more calls than any test
            // file has frames.
            for (int calls = 0; calls < 200000; ++calls) {
                r.last = Mp3DecodePlay();
                if (r.last == 0) ++r.frames;
                else if (r.last == QUAVEX_E_DAMAGED) ++r.damaged;
                else break;
            }
            Mp3InputClose();
        }
        WaveOutputClose();
    }
    DeleteDecoder();
    r.pcm = readPcm16(scratch);
    return r;
}

}  // namespace quavex::testing
