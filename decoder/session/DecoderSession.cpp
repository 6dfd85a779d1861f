#include "DecoderSession.h"

#include <QFile>

namespace sonivex {

namespace {
bool sessionAlive = false;
}

bool DecoderSession::inUse() { return sessionAlive; }

DecoderSession::DecoderSession() {
    if (sessionAlive || CreateDecoder() != 0) return;
    created_ = sessionAlive = true;
    RegisterInputModule();
    RegisterOutputModule();
}

DecoderSession::~DecoderSession() {
    if (!created_) return;
    closeAll();
    DeleteDecoder();
    sessionAlive = false;
}

bool DecoderSession::openInput(const QString& mp3Path) {
    if (!created_) return false;
    closeInput();
    inputOpen_ = Mp3InputOpen(QFile::encodeName(mp3Path).constData()) == 0;
    return inputOpen_;
}

void DecoderSession::closeInput() {
    if (inputOpen_) Mp3InputClose();
    inputOpen_ = false;
}

bool DecoderSession::openWavOutput(const QString& path) {
    return openOutput(QByteArrayLiteral("wav:") + QFile::encodeName(path));
}

bool DecoderSession::openOutput(const QByteArray& name) {
    if (!created_) return false;
    closeOutput();
    outputOpen_ = WaveOutputOpen(name.constData()) == 0;
    return outputOpen_;
}

void DecoderSession::closeOutput() {
    if (outputOpen_) WaveOutputClose();
    outputOpen_ = false;
}

void DecoderSession::closeAll() {
    closeInput();
    closeOutput();
}

DecodeRun DecoderSession::decode(const std::function<bool(int rc)>& afterStep) {
    DecodeRun run;
    for (;;) {
        const int rc = Mp3DecodePlay();
        run.lastCode = rc;
        if (rc == 0) ++run.frames;
        const bool goOn = afterStep(rc);
        if (!keepsDecoding(rc)) break;
        if (!goOn) {
            run.stopped = true;
            break;
        }
    }
    return run;
}

float DecoderSession::position() const { return GetCurrentPosition(); }
int DecoderSession::bitRate() const { return GetBitRate(); }
int DecoderSession::totalMs() const { return GetMP3TotalTime(); }
void DecoderSession::seekToTime(float seconds) { SeekToTime(seconds); }

}  // namespace sonivex
