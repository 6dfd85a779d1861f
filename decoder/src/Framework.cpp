#include "Framework.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../quavex.h"
#include "DamagedFrame.h"

namespace quavex {
namespace {

const char* const kUnknownType = "unknown";

int svcSetStreamValue(Decoder* d, const char* name, int32_t value);
int svcSetStreamText(Decoder* d, const char* name, const char* text);

void notifyWatchers(Decoder* d, const char* name) {
    for (PropertyWatcher w : d->priv->watchers)
        if (w) w(d, name);
}

int svcRead(Decoder* d, void* buffer, int count) {
    InputControl* in = d->input;
    if (in->state != 1 || !in->module) return QUAVEX_E_STATE;
    if (count <= 0) return 0;
    int n = in->module->input.read(in->instance, buffer, count);
    if (n < 0) return n;
    if (n != count) return QUAVEX_E_END;
    in->position += n;
    return 0;
}

int svcSeek(Decoder* d, int64_t offset) { return seekService(d, offset); }

int svcSetStreamValue(Decoder* d, const char* name, int32_t value) {
    int rc = d->status->properties->setValue(name, value);
    if (rc == 0) notifyWatchers(d, name);
    return rc;
}

int svcSetStreamText(Decoder* d, const char* name, const char* text) {
    int rc = d->status->properties->setText(name, text);
    if (rc == 0) notifyWatchers(d, name);
    return rc;
}

int svcRemoveStream(Decoder* d, const char* name) { return d->status->properties->remove(name); }
int svcGetStreamValue(Decoder* d, const char* name, int32_t* v) { return d->status->properties->getValue(name, v); }
int svcGetStreamText(Decoder* d, const char* name, const char** t) { return d->status->properties->getText(name, t); }
int svcSetDecoderValue(Decoder* d, const char* name, int32_t v) { return d->priv->decoderProperties.setValue(name, v); }
int svcSetDecoderText(Decoder* d, const char* name, const char* t) { return d->priv->decoderProperties.setText(name, t); }
int svcGetDecoderValue(Decoder* d, const char* name, int32_t* v) { return d->priv->decoderProperties.getValue(name, v); }
int svcGetDecoderText(Decoder* d, const char* name, const char** t) { return d->priv->decoderProperties.getText(name, t); }

int svcAddWatcher(Decoder* d, PropertyWatcher w) {
    if (!w) return QUAVEX_E_PARAM;
    for (PropertyWatcher& slot : d->priv->watchers)
        if (!slot) {
            slot = w;
            return 0;
        }
    return QUAVEX_E_NOMEM;
}

int svcRemoveWatcher(Decoder* d, PropertyWatcher w) {
    for (PropertyWatcher& slot : d->priv->watchers)
        if (slot == w) {
            slot = nullptr;
            return 0;
        }
    return QUAVEX_E_NO_PROPERTY;
}

int svcResetCodec(Decoder* d) {
    CodecControl* c = d->codec;
    if (!c->instance || !c->module || !c->module->codec.reset) return QUAVEX_E_STATE;
    return c->module->codec.reset(c->instance);
}

void setTimecode(StatusBlock* s, double seconds) {
    if (!(seconds > 0)) seconds = 0;
    if (seconds > 2147483.0) seconds = 2147483.0;
    int hours = static_cast<int>(seconds) / 3600;
    double r = seconds - hours * 3600.0;
    int minutes = static_cast<int>(r) / 60;
    r -= minutes * 60.0;
    int secs = static_cast<int>(r);
    s->timecode[0] = hours;
    s->timecode[1] = minutes;
    s->timecode[2] = secs;
    s->timecode[3] = static_cast<int>(r * 100.0 - secs * 100.0);
}

float offsetFraction(Decoder* d, int64_t offset) {
    CodecControl* c = d->codec;
    if (c->instance && c->module && c->module->codec.offsetToFraction)
        return c->module->codec.offsetToFraction(c->instance, offset);
    if (d->input->size <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(offset) / static_cast<double>(d->input->size));
}

void releaseInstance(Decoder* d, int kind) {
    if (kind == kInput) {
        InputControl* in = d->input;
        std::free(in->name);
        in->name = nullptr;
        if (in->instance && in->module) {
            if (in->state == 1) {
                in->module->input.close(in->instance);
                CodecControl* c = d->codec;
                if (c->instance && c->module && c->module->codec.stop) c->module->codec.stop(c->instance);
            }
            in->module->input.destroy(in->instance);
        }
        in->instance = nullptr;
        in->state = 0;
    } else {
        OutputControl* out = d->output;
        std::free(out->name);
        out->name = nullptr;
        if (out->instance && out->module) {
            if (out->state == 1) out->module->output.close(out->instance);
            out->module->output.destroy(out->instance);
        }
        out->instance = nullptr;
        out->state = 0;
    }
}

void freeList(ModuleNode*& head) {
    while (head) {
        ModuleNode* next = head->next;
        std::free(head);
        head = next;
    }
}

int attachCodec(Decoder* d) {
    InputControl* in = d->input;
    CodecControl* c = d->codec;
    const char* type = in->mediaType ? in->mediaType : "audio/unknown";
    ModuleNode* chosen = nullptr;
    for (ModuleNode* n = d->priv->lists[kCodec]; n; n = n->next)
        if (n->codec.probe(type, in->name) == 0) {
            chosen = n;
            break;
        }
    if (!chosen) return QUAVEX_E_NO_CODEC;
    if (c->instance && c->module == chosen) return 0;
    if (c->instance && c->module) c->module->codec.destroy(c->instance);
    c->instance = nullptr;
    c->module = chosen;
    int rc = chosen->codec.create(&c->instance, type, in->name, chosen, d);
    if (rc != 0 || !c->instance) {
        c->instance = nullptr;
        c->module = nullptr;
        return rc != 0 ? rc : QUAVEX_E_NOMEM;
    }
    ModuleInfo info{};
    if (chosen->codec.query(&info, kQueryMaxOutput | kQueryDeviceFlags) == 0) c->maxOutputBytes = info.maxOutputBytes;
    if (chosen->codec.setControls) chosen->codec.setControls(c->instance, &d->priv->controls, 7);
    return 0;
}

}  // namespace

void report(Decoder* d, int moduleId, const char* category, const char* detail) {
    if (d && d->hook) d->hook(d->clientData, moduleId, 0, category, detail);
}

Decoder* createDecoder() {
    Decoder* d = static_cast<Decoder*>(std::calloc(1, sizeof(Decoder)));
    if (!d) return nullptr;
    d->input = static_cast<InputControl*>(std::calloc(1, sizeof(InputControl)));
    d->output = static_cast<OutputControl*>(std::calloc(1, sizeof(OutputControl)));
    d->codec = static_cast<CodecControl*>(std::calloc(1, sizeof(CodecControl)));
    d->moduleCounts = static_cast<int32_t*>(std::calloc(3, sizeof(int32_t)));
    d->status = static_cast<StatusBlock*>(std::calloc(1, sizeof(StatusBlock)));
    d->pcm = static_cast<PcmBlock*>(std::calloc(1, sizeof(PcmBlock)));
    d->priv = new (std::nothrow) DecoderPrivate();
    PropertyList* props = new (std::nothrow) PropertyList();
    if (!d->input || !d->output || !d->codec || !d->moduleCounts || !d->status || !d->pcm || !d->priv || !props) {
        delete props;
        if (d->status) d->status->properties = nullptr;
        destroyDecoder(d);
        return nullptr;
    }
    d->status->properties = props;
    d->input->mediaType = kUnknownType;
    d->output->capabilities = 0;
    d->services = ServiceTable{svcRead,         svcSeek,           svcSetStreamValue, svcSetStreamText,
                               svcRemoveStream, svcGetStreamValue, svcGetStreamText,  svcSetDecoderValue,
                               svcSetDecoderText, svcGetDecoderValue, svcGetDecoderText, svcAddWatcher,
                               svcRemoveWatcher,  svcResetCodec,      nullptr};
    return d;
}

void destroyDecoder(Decoder* d) {
    if (!d) return;
    if (d->input && d->priv) {
        releaseInstance(d, kInput);
        freeList(d->priv->lists[kInput]);
    }
    if (d->output && d->priv) {
        releaseInstance(d, kOutput);
        freeList(d->priv->lists[kOutput]);
    }
    if (d->status) delete d->status->properties;
    std::free(d->status);
    std::free(d->pcm);
    if (d->codec) {
        if (d->codec->instance && d->codec->module) d->codec->module->codec.destroy(d->codec->instance);
        std::free(d->codec);
    }
    if (d->priv) freeList(d->priv->lists[kCodec]);
    std::free(d->moduleCounts);
    std::free(d->input);
    std::free(d->output);
    delete d->priv;
    std::free(d);
}

int registerModule(Decoder* d, int kind, const void* descriptor) {
    if (!d || !descriptor || kind < kInput || kind > kCodec) return QUAVEX_E_PARAM;
    uint32_t version = *static_cast<const uint32_t*>(descriptor);
    if (((version >> 8) & 0xFFFF) != ((kModuleVersion >> 8) & 0xFFFF)) return QUAVEX_E_VERSION;
    const char* missing = nullptr;
    if (kind == kInput) {
        auto* m = static_cast<const InputModule*>(descriptor);
        if (!m->create || !m->destroy) missing = "null 'new' method in module";
        else if (!m->open) missing = "null 'open' method in module";
        else if (!m->close) missing = "null 'close' method in module";
        else if (!m->read) missing = "null 'read' method in module";
    } else if (kind == kOutput) {
        auto* m = static_cast<const OutputModule*>(descriptor);
        if (!m->create || !m->destroy) missing = "null 'new' method in module";
        else if (!m->open) missing = "null 'open' method in module";
        else if (!m->close) missing = "null 'close' method in module";
        else if (!m->write) missing = "null 'write' method in module";
    } else {
        auto* m = static_cast<const CodecModule*>(descriptor);
        if (!m->query) missing = "null 'query' method";
        else if (!m->probe) missing = "null 'probe' method in module";
        else if (!m->create || !m->destroy) missing = "null 'new' method in module";
        else if (!m->decode) missing = "null 'decode' method in module";
    }
    if (missing) {
        report(d, 0, "internal error", missing);
        return QUAVEX_E_STATE;
    }
    ModuleNode* node = static_cast<ModuleNode*>(std::calloc(1, sizeof(ModuleNode)));
    if (!node) return QUAVEX_E_NOMEM;
    node->kind = kind;
    if (kind == kInput) node->input = *static_cast<const InputModule*>(descriptor);
    else if (kind == kOutput) node->output = *static_cast<const OutputModule*>(descriptor);
    else node->codec = *static_cast<const CodecModule*>(descriptor);
    ModuleNode*& head = d->priv->lists[kind];
    node->id = head ? head->id + 1 : 0;
    node->next = head;
    head = node;
    d->moduleCounts[kind]++;
    return node->id;
}

int openByName(Decoder* d, int kind, const char* name) {
    if (!d || (kind != kInput && kind != kOutput)) return QUAVEX_E_PARAM;
    if (!name) name = "";
    ModuleNode* chosen = nullptr;
    for (ModuleNode* n = d->priv->lists[kind]; n; n = n->next) {
        int accepted = kind == kInput ? n->input.probe(name) : n->output.probe(name);
        if (accepted == 0) {
            chosen = n;
            break;
        }
    }
    if (!chosen) return kind == kInput ? QUAVEX_E_NO_INPUT : QUAVEX_E_NO_OUTPUT;
    void** instance = kind == kInput ? &d->input->instance : &d->output->instance;
    ModuleNode** module = kind == kInput ? &d->input->module : &d->output->module;
    char** current = kind == kInput ? &d->input->name : &d->output->name;
    if (*instance && *module == chosen && *current && std::strcmp(*current, name) == 0) return 0;
    releaseInstance(d, kind);
    char* copy = copyText(name);
    if (!copy) return QUAVEX_E_NOMEM;
    *current = copy;
    *module = chosen;
    int rc = kind == kInput ? chosen->input.create(instance, copy, chosen, d)
                            : chosen->output.create(instance, copy, chosen, d);
    if (rc != 0) {
        *instance = nullptr;
        return rc;
    }
    if (kind == kInput) d->input->capabilities = 0;
    else d->output->capabilities = 0;
    return 0;
}

int openInstance(Decoder* d, int kind) {
    if (!d) return QUAVEX_E_PARAM;
    if (kind == kInput) {
        InputControl* in = d->input;
        if (!in->module) return report(d, 0, "internal error", "null input module"), QUAVEX_E_STATE;
        if (!in->instance) return report(d, 0, "internal error", "null input instance"), QUAVEX_E_STATE;
        if (in->state != 0) return report(d, 0, "internal error", "input not closed"), QUAVEX_E_STATE;
        StatusBlock* s = d->status;
        s->position = 0;
        s->changes = 0;
        s->duration = s->sampleRate = s->bitrate = s->channels = 0;
        s->mediaType = nullptr;
        std::memset(s->timecode, 0, sizeof s->timecode);
        s->properties->clear();
        in->capabilities = 0;
        in->size = 0;
        in->position = 0;
        in->mediaType = kUnknownType;
        const InputModule& m = in->module->input;
        int rc = m.open(in->instance);
        if (rc != 0) return rc;
        in->state = 1;
        if (in->size == 0) in->size = m.size ? m.size(in->instance) : 0;
        in->capabilities = m.capabilities ? static_cast<uint32_t>(m.capabilities(in->instance)) : 0;
        rc = attachCodec(d);
        if (rc != 0) {
            closeInstance(d, kInput);
            return rc;
        }
        CodecControl* c = d->codec;
        if (c->module->codec.start) {
            rc = c->module->codec.start(c->instance, in->mediaType, in->name);
            if (rc != 0) {
                closeInstance(d, kInput);
                return rc;
            }
        }
        if ((in->capabilities & 1) && c->module->codec.analyse) {
            try {
                c->module->codec.analyse(c->instance, d->status);
            } catch (...) {
                // The analysis result is advisory; decoding establishes the stream anyway.
            }
        }
        return 0;
    }
    if (kind == kOutput) {
        OutputControl* out = d->output;
        if (!out->module) return report(d, 0, "internal error", "null output module"), QUAVEX_E_STATE;
        if (!out->instance) return report(d, 0, "internal error", "null output instance"), QUAVEX_E_STATE;
        if (out->state != 0) return report(d, 0, "internal error", "output not closed"), QUAVEX_E_STATE;
        int rc = out->module->output.open(out->instance);
        if (rc != 0) return rc;
        d->pcm->bytesPerSample = d->pcm->channels = d->pcm->sampleRate = 0;
        out->capabilities = out->module->output.capabilities ? out->module->output.capabilities(out->instance)
                                                             : 0x7FBFFFFFu;
        out->state = 1;
        return 0;
    }
    return QUAVEX_E_PARAM;
}

int closeInstance(Decoder* d, int kind) {
    if (!d) return QUAVEX_E_PARAM;
    if (kind == kInput) {
        InputControl* in = d->input;
        if (in->state != 1 || !in->instance) return report(d, 0, "internal error", "input not open"), QUAVEX_E_STATE;
        in->capabilities = 0;
        in->size = 0;
        in->position = 0;
        in->mediaType = kUnknownType;
        int rc = in->module->input.close(in->instance);
        in->state = 0;
        CodecControl* c = d->codec;
        if (c->instance && c->module && c->module->codec.stop) c->module->codec.stop(c->instance);
        return rc;
    }
    if (kind == kOutput) {
        OutputControl* out = d->output;
        if (out->state != 1 || !out->instance) return report(d, 0, "internal error", "output not open"), QUAVEX_E_STATE;
        out->capabilities = 0;
        out->state = 0;
        return out->module->output.close(out->instance);
    }
    return QUAVEX_E_PARAM;
}

int decodeStep(Decoder* d, void* buffer) {
    InputControl* in = d->input;
    if (in->state != 1) return report(d, 0, "internal error", "input not open"), QUAVEX_E_STATE;
    CodecControl* c = d->codec;
    if (!c->instance || !c->module) return QUAVEX_E_STATE;
    PcmBlock* pcm = d->pcm;
    StatusBlock* s = d->status;
    const int oldBytes = pcm->bytesPerSample, oldChannels = pcm->channels, oldRate = pcm->sampleRate;
    pcm->buffer = buffer ? buffer : d->priv->pcmBuffer;
    pcm->bytesPerSample = 2;
    s->changes = 0;
    int rc;
    try {
        rc = c->module->codec.decode(c->instance, pcm, s);
    } catch (const DamagedFrame&) {
        rc = QUAVEX_E_DAMAGED;
    } catch (const std::bad_alloc&) {
        rc = QUAVEX_E_NOMEM;
    } catch (...) {
        rc = QUAVEX_E_DAMAGED;
    }
    if (rc != 0) {
        pcm->bytesPerSample = oldBytes;
        return rc;
    }
    // Position and time code.
    float position = offsetFraction(d, in->position);
    if (position > 1.0f) position = 1.0f;
    if (!(position >= 0.0f)) position = 0.0f;
    s->position = position;
    double seconds = 0;
    if (s->duration > 0) seconds = s->duration * static_cast<double>(position) * 0.001;
    else if (s->bitrate > 0) seconds = static_cast<double>(in->position) / (s->bitrate * 125.0);
    setTimecode(s, seconds);
    uint32_t changes = 0;
    if (pcm->bytesPerSample != oldBytes) changes |= 1;
    if (pcm->channels != oldChannels) changes |= 2 | 4;
    if (pcm->sampleRate != oldRate) changes |= 4;
    pcm->changes = changes;
    return 0;
}

int seekService(Decoder* d, int64_t offset) {
    InputControl* in = d->input;
    if (in->state != 1) return QUAVEX_E_STATE;
    if (!(in->capabilities & 1) || in->size <= 0) return QUAVEX_E_SEEK;
    if (offset < 0) offset = 0;
    if (offset > in->size) offset = in->size;
    in->position = offset;
    StatusBlock* s = d->status;
    float position = offsetFraction(d, offset);
    if (position > 1.0f) position = 1.0f;
    if (!(position >= 0.0f)) position = 0.0f;
    s->position = position;
    setTimecode(s, s->duration * static_cast<double>(position) * 0.001);
    CodecControl* c = d->codec;
    if (c->instance && c->module && c->module->codec.seekNotice) c->module->codec.seekNotice(c->instance, offset);
    if (!in->module->input.seek) return QUAVEX_E_SEEK;
    return in->module->input.seek(in->instance, offset);
}

int decodeToOutput(Decoder* d) {
    OutputControl* out = d->output;
    if (out->state != 1) return QUAVEX_E_STATE;
    const OutputModule& m = out->module->output;
    void* buffer = m.buffer ? m.buffer(out->instance, d->codec->maxOutputBytes ? d->codec->maxOutputBytes : 4608)
                            : nullptr;
    int rc = decodeStep(d, buffer);
    if (rc != 0) return rc;
    PcmBlock* pcm = d->pcm;
    if (pcm->changes && m.format) {
        PcmFormat f{pcm->bytesPerSample, pcm->sampleRate, pcm->channels};
        if (m.format(out->instance, &f, pcm->changes) == QUAVEX_E_NO_OUTPUT) return QUAVEX_E_NO_OUTPUT;
    }
    int bytes = pcm->samples * pcm->bytesPerSample * pcm->channels;
    m.write(out->instance, pcm->buffer, bytes, pcm->bytesPerSample, pcm->channels, pcm->sampleRate);
    return 0;
}

}  // namespace quavex
