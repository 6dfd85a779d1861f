/*
 * Adapts quavex::PrivateDecoder to the player's PcmFrame and Step types, passing open, seek and
 * the status getters straight through and mapping decode steps one to one. PlaybackProblem checks
 * a path before it is played: existence, regular file, readability, opening, then up to 64 decoded
 * frames. It returns an empty string at the first PCM frame, or a short reason otherwise.
 */
#include "PlaybackDecoder.h"

#include <QFile>
#include <QFileInfo>

#include "PrivateDecoder.h"

namespace vireo {

PlaybackDecoder::PlaybackDecoder(bool gapless) : decoder_(std::make_unique<quavex::PrivateDecoder>()) {
    // Gapless mode is set at construction, before any file is opened.
    decoder_->setGapless(gapless);
}
PlaybackDecoder::~PlaybackDecoder() = default;

bool PlaybackDecoder::open(const QByteArray& path) { return decoder_->open(path.constData()); }

bool PlaybackDecoder::isOpen() const { return decoder_->isOpen(); }

PlaybackDecoder::Step PlaybackDecoder::decode(PcmFrame& frame) {
    quavex::PcmView view;
    switch (decoder_->decode(view)) {
    case quavex::PrivateDecoder::Step::Pcm:
        frame = PcmFrame{view.data, view.bytes, view.sampleRate, view.channels};
        return Step::Pcm;
    case quavex::PrivateDecoder::Step::Damaged: return Step::Damaged;
    case quavex::PrivateDecoder::Step::End: return Step::End;
    // Failed, and any value not listed, ends up as Step::Failed below.
    case quavex::PrivateDecoder::Step::Failed: break;
    }
    return Step::Failed;
}

bool PlaybackDecoder::seek(double fraction) { return decoder_->seek(fraction); }

int PlaybackDecoder::durationMs() const { return decoder_->durationMs(); }

double PlaybackDecoder::position() const { return decoder_->position(); }

QString PlaybackProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("no such file");
    if (!info.isFile()) return QStringLiteral("not a regular file");
    if (!info.isReadable()) return QStringLiteral("permission denied");
    PlaybackDecoder probe;
    // The path is passed as file-system bytes through QFile::encodeName.
    if (!probe.open(QFile::encodeName(path))) return QStringLiteral("not an MPEG audio file");
    // A stream whose frames are all damaged plays as silence: look for sound in the first ones.
    constexpr int kFramesTried = 64;
    for (int i = 0; i < kFramesTried; ++i) {
        PcmFrame frame;
        switch (probe.decode(frame)) {
        case PlaybackDecoder::Step::Pcm: return QString();
        case PlaybackDecoder::Step::Damaged: continue;
        case PlaybackDecoder::Step::End:
        // Setting i ends the loop, because the break only leaves the switch.
        case PlaybackDecoder::Step::Failed: i = kFramesTried; break;
        }
    }
    // Reached after 64 damaged frames, or at an end or failure before any sound.
    return QStringLiteral("no sound could be decoded from it");
}

}  // namespace vireo
