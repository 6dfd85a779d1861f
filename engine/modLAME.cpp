#include "modLAME.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace sonivex {
namespace {

struct Stream {
    lame_t flags = nullptr;
    int channels = 2;
    int outputBufferSize = 0;
    bool vbrTag = false;
};

std::map<HBE_STREAM, Stream>& streams() {
    static std::map<HBE_STREAM, Stream> table;
    return table;
}
HBE_STREAM g_nextHandle = 1;
// The state of the last closed VBR stream, kept for beWriteVBRHeader.
lame_t g_pendingVbr = nullptr;

void dropPendingVbr() {
    if (g_pendingVbr) lame_close(g_pendingVbr);
    g_pendingVbr = nullptr;
}

// The MPEG version an output rate belongs to: 1 for MPEG-1, 0 for MPEG-2 and 2.5, -1 unknown.
int versionOfRate(int rate) {
    switch (rate) {
    case 32000: case 44100: case 48000: return 1;
    case 8000: case 11025: case 12000: case 16000: case 22050: case 24000: return 0;
    default: return -1;
    }
}

bool validBitrate(int version, int kbps) {
    static const int mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    if (version == 1) return std::find(std::begin(mpeg1), std::end(mpeg1), kbps) != std::end(mpeg1);
    return std::find(std::begin(mpeg2), std::end(mpeg2), kbps) != std::end(mpeg2);
}

Stream* find(HBE_STREAM handle) {
    auto it = streams().find(handle);
    return it == streams().end() ? nullptr : &it->second;
}

}  // namespace

uint32_t beInitStream(const LameConfig& c, uint32_t* samplesPerChunk, uint32_t* outputBufferSize,
                      HBE_STREAM* stream, int inputChannels) {
    if (!samplesPerChunk || !outputBufferSize || !stream) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    if (readConfigInt(c, LameField::Kind) != 256 || readConfigInt(c, LameField::Size) < kLameConfigSize)
        return BE_ERR_INVALID_FORMAT;

    const int inRate = readConfigInt(c, LameField::InputRate);
    const int outRate = readConfigInt(c, LameField::OutputRate);
    const int mode = readConfigInt(c, LameField::Mode);
    const bool vbr = readConfigInt(c, LameField::EnableVbr) != 0;
    const int rateVersion = versionOfRate(outRate);
    if (inRate <= 0 || mode < 0 || mode > 3 || rateVersion < 0 ||
        rateVersion != (readConfigInt(c, LameField::MpegVersion) == 1 ? 1 : 0))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int bitrate = readConfigInt(c, LameField::Bitrate);
    const int maxBitrate = readConfigInt(c, LameField::MaxBitrate);
    if (!validBitrate(rateVersion, bitrate) || (vbr && (!validBitrate(rateVersion, maxBitrate) || maxBitrate < bitrate)))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int channels = inputChannels > 0 ? inputChannels : (mode == 3 ? 1 : 2);
    if (channels > 2) return BE_ERR_INVALID_FORMAT;

    lame_t gf = lame_init();
    if (!gf) return BE_ERR_NO_MORE_HANDLES;
    lame_set_in_samplerate(gf, inRate);
    lame_set_num_channels(gf, channels);
    lame_set_out_samplerate(gf, outRate);
    lame_set_mode(gf, static_cast<MPEG_mode>(mode));
    if (vbr) {
        lame_set_VBR(gf, vbr_default);
        lame_set_VBR_q(gf, readConfigInt(c, LameField::VbrQuality));
        lame_set_VBR_min_bitrate_kbps(gf, bitrate);
        lame_set_VBR_max_bitrate_kbps(gf, maxBitrate);
    } else {
        lame_set_VBR(gf, vbr_off);
        lame_set_brate(gf, bitrate);
    }
    lame_set_quality(gf, readConfigInt(c, LameField::Preset));
    lame_set_emphasis(gf, readConfigInt(c, LameField::Emphasis));
    lame_set_extension(gf, readConfigInt(c, LameField::Private) != 0);
    lame_set_error_protection(gf, readConfigInt(c, LameField::Crc) != 0);
    lame_set_copyright(gf, readConfigInt(c, LameField::Copyright) != 0);
    lame_set_original(gf, readConfigInt(c, LameField::Original) != 0);
    lame_set_disable_reservoir(gf, readConfigInt(c, LameField::NoReservoir) != 0);
    lame_set_strict_ISO(gf, readConfigInt(c, LameField::StrictIso) != 0);
    const bool vbrTag = readConfigInt(c, LameField::WriteVbrHeader) != 0;
    // Every stream starts with the information frame's place, VBR or not: it carries the
    // encoder delay and padding that make the file decode to its exact length.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    // A new stream ends the wait for the previous stream's VBR header.
    dropPendingVbr();

    const int frame = lame_get_framesize(gf);
    Stream s;
    s.flags = gf;
    s.channels = channels;
    // LAME's size rule: 1.25 x samples per channel + 7200 bytes.
    s.outputBufferSize = frame * 5 / 4 + 7200;
    s.vbrTag = vbrTag;
    const HBE_STREAM handle = g_nextHandle++;
    streams()[handle] = s;
    *samplesPerChunk = static_cast<uint32_t>(frame * channels);
    *outputBufferSize = static_cast<uint32_t>(s.outputBufferSize);
    *stream = handle;
    return BE_ERR_SUCCESSFUL;
}

uint32_t beEncodeChunk(HBE_STREAM handle, uint32_t samples, const int16_t* pcm, uint8_t* output,
                       uint32_t* outBytes) {
    Stream* s = find(handle);
    if (!s) return BE_ERR_INVALID_HANDLE;
    if (!outBytes || !output || (samples && !pcm)) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int perChannel = static_cast<int>(samples) / s->channels;
    // More samples than a chunk need a larger buffer than the one announced.
    const int bufferSize = std::max(s->outputBufferSize, perChannel * 5 / 4 + 7200);
    int written;
    if (s->channels == 1)
        written = lame_encode_buffer(s->flags, pcm, pcm, perChannel, output, bufferSize);
    else
        written = lame_encode_buffer_interleaved(s->flags, const_cast<int16_t*>(pcm), perChannel, output,
                                                 bufferSize);
    if (written < 0) {
        *outBytes = 0;
        return written == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    *outBytes = static_cast<uint32_t>(written);
    return BE_ERR_SUCCESSFUL;
}

uint32_t beDeinitStream(HBE_STREAM handle, uint8_t* output, uint32_t* outBytes) {
    Stream* s = find(handle);
    if (!s) return BE_ERR_INVALID_HANDLE;
    if (!outBytes || !output) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int written = lame_encode_flush(s->flags, output, std::max(s->outputBufferSize, 7200));
    if (written < 0) {
        *outBytes = 0;
        return BE_ERR_BUFFER_TOO_SMALL;
    }
    *outBytes = static_cast<uint32_t>(written);
    return BE_ERR_SUCCESSFUL;
}

uint32_t beLameTagFrame(HBE_STREAM handle, uint8_t* output, uint32_t size, uint32_t* outBytes) {
    Stream* s = find(handle);
    if (!s) return BE_ERR_INVALID_HANDLE;
    if (!outBytes || !output) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const size_t written = lame_get_lametag_frame(s->flags, output, size);
    *outBytes = 0;
    if (written > size) return BE_ERR_BUFFER_TOO_SMALL;
    *outBytes = static_cast<uint32_t>(written);
    return BE_ERR_SUCCESSFUL;
}

uint32_t beCloseStream(HBE_STREAM handle) {
    auto it = streams().find(handle);
    if (it == streams().end()) return BE_ERR_INVALID_HANDLE;
    if (it->second.vbrTag) {
        dropPendingVbr();
        g_pendingVbr = it->second.flags;
    } else {
        lame_close(it->second.flags);
    }
    streams().erase(it);
    return BE_ERR_SUCCESSFUL;
}

uint32_t beWriteVBRHeader(const char* path) {
    if (!g_pendingVbr) return BE_ERR_INVALID_HANDLE;
    // LAME writes its header frame only into a file opened for update.
    FILE* file = path ? std::fopen(path, "r+b") : nullptr;
    if (!file) {
        dropPendingVbr();
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    lame_mp3_tags_fid(g_pendingVbr, file);
    const bool ok = std::fclose(file) == 0;
    dropPendingVbr();
    return ok ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_FORMAT_PARAMETERS;
}

}  // namespace sonivex
