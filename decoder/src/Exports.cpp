// The fifteen exported functions over the one process-wide decoder instance.
#include <cmath>
#include <new>

#include "../quavex.h"
#include "FileModules.h"
#include "Framework.h"
#include "MpegCodec.h"

using namespace quavex;

namespace {

Decoder* g_decoder = nullptr;

// Runs `body` and turns anything thrown into `failure`: nothing crosses the C boundary.
template <typename T, typename F>
T guarded(T failure, F body) {
    try {
        return static_cast<T>(body());
    } catch (const std::bad_alloc&) {
        return failure;
    } catch (...) {
        return failure;
    }
}

int seekToFraction(float fraction) {
    Decoder* d = g_decoder;
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    if (d->input->state != 1) return QUAVEX_E_STATE;
    CodecControl* c = d->codec;
    float mapped = fraction;
    if (c->instance && c->module && c->module->codec.fractionToFraction)
        mapped = c->module->codec.fractionToFraction(c->instance, fraction);
    int64_t offset = static_cast<int64_t>(static_cast<double>(d->input->size) * mapped);
    return seekService(d, offset);
}

}  // namespace

extern "C" {

QUAVEX_API int CreateDecoder(void) {
    return guarded(1, [] {
        if (g_decoder) return 0;  // one instance per process: keep the existing one
        Decoder* d = createDecoder();
        if (!d) return 1;
        g_decoder = d;
        registerModule(d, kCodec, &mpegCodecModule());
        return 0;
    });
}

QUAVEX_API int DeleteDecoder(void) {
    return guarded(0, [] {
        Decoder* d = g_decoder;
        g_decoder = nullptr;
        destroyDecoder(d);
        return 0;
    });
}

QUAVEX_API int RegisterInputModule(void) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded<int>(QUAVEX_E_NOMEM, [] { return registerModule(g_decoder, kInput, &fileInputModule()); });
}

QUAVEX_API int RegisterOutputModule(void) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded<int>(QUAVEX_E_NOMEM, [] { return registerModule(g_decoder, kOutput, &fileOutputModule()); });
}

QUAVEX_API int Mp3InputOpen(const char* name) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded(1, [name] {
        if (openByName(g_decoder, kInput, name) != 0) return 1;
        return openInstance(g_decoder, kInput) != 0 ? 1 : 0;
    });
}

QUAVEX_API int WaveOutputOpen(const char* name) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded(1, [name] {
        if (openByName(g_decoder, kOutput, name) != 0) return 1;
        return openInstance(g_decoder, kOutput) != 0 ? 1 : 0;
    });
}

QUAVEX_API int Mp3InputClose(void) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded<int>(QUAVEX_E_STATE, [] { return closeInstance(g_decoder, kInput); });
}

QUAVEX_API int WaveOutputClose(void) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded<int>(QUAVEX_E_STATE, [] { return closeInstance(g_decoder, kOutput); });
}

QUAVEX_API int Mp3DecodePlay(void) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded<int>(QUAVEX_E_DAMAGED, [] { return decodeToOutput(g_decoder); });
}

QUAVEX_API int SeekToPosition(float fraction) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded<int>(QUAVEX_E_SEEK, [fraction] { return seekToFraction(fraction); });
}

QUAVEX_API int SeekToTime(float seconds) {
    if (!g_decoder) return QUAVEX_E_PARAM;
    return guarded<int>(QUAVEX_E_SEEK, [seconds] {
        float t = seconds >= 0.0f ? seconds : 0.0f;  // also turns NaN into 0
        int32_t duration = g_decoder->status->duration;
        float fraction = duration != 0 ? static_cast<float>(t * 1000.0 / duration) : 0.0f;
        return seekToFraction(fraction);
    });
}

QUAVEX_API float GetCurrentPosition(void) { return g_decoder ? g_decoder->status->position : 0.0f; }

QUAVEX_API float GetCurrentTimeSecond(void) {
    if (!g_decoder) return 0.0f;
    const int32_t* t = g_decoder->status->timecode;
    return static_cast<float>(t[0] * 3600 + t[1] * 60 + t[2]) + static_cast<float>(t[3]) / 100.0f;
}

QUAVEX_API int GetBitRate(void) { return g_decoder ? g_decoder->status->bitrate : 0; }

QUAVEX_API int GetMP3TotalTime(void) { return g_decoder ? g_decoder->status->duration : 0; }

}  // extern "C"
