// The module framework: module descriptors (records of function pointers headed by a
// version word), the decoder instance that wires one input, one codec and one output
// together, the status block the exported queries read, and the services modules call.
#pragma once
#include <cstdint>

#include "Properties.h"

namespace quavex {

constexpr uint32_t kModuleVersion = 0x00040300;
constexpr int kPcmBufferBytes = 8192;

struct Decoder;
struct ModuleNode;

// The answer of a module's query method.
struct ModuleInfo {
    int32_t index;  // device count, or the device asked for
    uint32_t deviceFlags;
    char name[255];
    char description[255];
    int32_t maxOutputBytes;
};
enum QueryFlags { kQueryName = 1, kQueryDeviceCount = 2, kQueryDevice = 4, kQueryMaxOutput = 8, kQueryDeviceFlags = 16 };

struct PcmFormat {
    int bytesPerSample;
    int sampleRate;
    int channels;
};

// One decoded frame.
struct PcmBlock {
    uint32_t changes;  // bit 0 bytes per sample, bit 1 channels, bit 2 rate or channels changed
    void* buffer;
    int samples;  // per channel
    int bytesPerSample;
    int channels;
    int sampleRate;
    int delay;
};

struct StatusBlock {
    float position;    // fraction of the stream consumed
    uint32_t changes;  // bit 0 stream properties, bit 1 rate/bitrate/duration, bit 2 media type
    int32_t duration;  // ms
    int32_t sampleRate;
    int32_t bitrate;  // kbit/s
    int32_t channels;
    const char* mediaType;
    PropertyList* properties;
    int32_t timecode[4];  // hours, minutes, seconds, hundredths
};

struct CodecControls {
    int channelSelection;  // 0 = as the stream
    int rateDivisor;       // 0 = full rate
    const float* equalizer;
};

struct InputModule {
    uint32_t version;
    int (*probe)(const char* name);
    int (*query)(ModuleInfo* info, int flags);
    int (*create)(void** instance, const char* name, ModuleNode* node, Decoder* decoder);
    int (*destroy)(void* instance);
    int (*open)(void* instance);
    int (*close)(void* instance);
    int (*read)(void* instance, void* buffer, int count);
    int (*seek)(void* instance, int64_t offset);
    int (*capabilities)(void* instance);
    int64_t (*size)(void* instance);
    void* reserved;
};

struct OutputModule {
    uint32_t version;
    int (*probe)(const char* name);
    int (*query)(ModuleInfo* info, int flags);
    int (*create)(void** instance, const char* name, ModuleNode* node, Decoder* decoder);
    int (*destroy)(void* instance);
    int (*open)(void* instance);
    int (*close)(void* instance);
    int (*write)(void* instance, const void* buffer, int bytes, int bytesPerSample, int channels, int rate);
    void* (*buffer)(void* instance, int bytes);
    int (*format)(void* instance, const PcmFormat* format, uint32_t changes);
    void* reserved10;
    void* reserved11;
    uint32_t (*capabilities)(void* instance);
    void* reserved13;
};

struct CodecModule {
    uint32_t version;
    int (*probe)(const char* mediaType, const char* name);
    int (*query)(ModuleInfo* info, int flags);
    int (*create)(void** instance, const char* mediaType, const char* name, ModuleNode* node, Decoder* decoder);
    int (*destroy)(void* instance);
    int (*decode)(void* instance, PcmBlock* pcm, StatusBlock* status);
    int (*analyse)(void* instance, StatusBlock* status);
    float (*offsetToFraction)(void* instance, int64_t offset);
    float (*fractionToFraction)(void* instance, float fraction);
    int (*start)(void* instance, const char* mediaType, const char* name);
    int (*stop)(void* instance);
    int (*seekNotice)(void* instance, int64_t offset);
    int (*reset)(void* instance);
    int (*setControls)(void* instance, const CodecControls* controls, int flags);
    int (*getControls)(void* instance, CodecControls* controls, int flags);
    void* reserved;
};

enum ModuleKind { kInput = 0, kOutput = 1, kCodec = 2 };

// A registered module: a copy of its descriptor, its id and the list link.
struct ModuleNode {
    int id;
    int kind;
    union {
        InputModule input;
        OutputModule output;
        CodecModule codec;
    };
    ModuleNode* next;
};

using NotificationHook = void (*)(uint32_t clientData, int moduleId, int zero, const char* category,
                                  const char* detail);
using PropertyWatcher = void (*)(Decoder* decoder, const char* name);

// What modules may call back into the decoder.
struct ServiceTable {
    int (*read)(Decoder* d, void* buffer, int count);
    int (*seek)(Decoder* d, int64_t offset);
    int (*setStreamValue)(Decoder* d, const char* name, int32_t value);
    int (*setStreamText)(Decoder* d, const char* name, const char* text);
    int (*removeStreamProperty)(Decoder* d, const char* name);
    int (*getStreamValue)(Decoder* d, const char* name, int32_t* value);
    int (*getStreamText)(Decoder* d, const char* name, const char** text);
    int (*setDecoderValue)(Decoder* d, const char* name, int32_t value);
    int (*setDecoderText)(Decoder* d, const char* name, const char* text);
    int (*getDecoderValue)(Decoder* d, const char* name, int32_t* value);
    int (*getDecoderText)(Decoder* d, const char* name, const char** text);
    int (*addWatcher)(Decoder* d, PropertyWatcher watcher);
    int (*removeWatcher)(Decoder* d, PropertyWatcher watcher);
    int (*resetCodec)(Decoder* d);
    void* reserved;
};

struct InputControl {
    int state;  // 0 closed, 1 open
    uint32_t capabilities;  // bit 0 seekable
    int64_t position;
    int64_t size;
    void* instance;
    ModuleNode* module;
    char* name;
    const char* mediaType;
};

struct OutputControl {
    int state;
    uint32_t capabilities;
    void* instance;
    ModuleNode* module;
    char* name;
};

struct CodecControl {
    void* instance;
    ModuleNode* module;
    int maxOutputBytes;
};

struct DecoderPrivate {
    alignas(16) uint8_t pcmBuffer[kPcmBufferBytes];
    CodecControls controls;
    ModuleNode* lists[3];  // input, output, codec; newest first
    PropertyList decoderProperties;
    PropertyWatcher watchers[4];
};

struct Decoder {
    InputControl* input;
    OutputControl* output;
    CodecControl* codec;
    int32_t* moduleCounts;  // input, output, codec
    StatusBlock* status;
    PcmBlock* pcm;
    uint32_t clientData;
    NotificationHook hook;
    ServiceTable services;
    DecoderPrivate* priv;
};

// Framework operations; all return 0 or a negative error code.
Decoder* createDecoder();  // null when out of memory
void destroyDecoder(Decoder* d);
int registerModule(Decoder* d, int kind, const void* descriptor);
int openByName(Decoder* d, int kind, const char* name);
int openInstance(Decoder* d, int kind);
int closeInstance(Decoder* d, int kind);
int decodeStep(Decoder* d, void* buffer);
// One frame decoded and its PCM written to the open output (what Mp3DecodePlay does).
int decodeToOutput(Decoder* d);
int seekService(Decoder* d, int64_t offset);
void report(Decoder* d, int moduleId, const char* category, const char* detail);

}  // namespace quavex
