#include "DecodeStep.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "DecoderSession.h"
#include "RegularFile.h"
#include "clsFileIo.h"
#include "mainbas.h"

namespace sonivex {

namespace {

const QString kCreateError = QStringLiteral("Create decoder error!");
const QString kInputError = QStringLiteral("mp3 input error");
const QString kOutputError = QStringLiteral("wave output open error");

// The library does not report failed writes: a finished WAV must read back whole, with as
// much PCM as its header declares. Otherwise the partial file is removed.
QString checkWrittenWav(const QString& destination, bool mayBeEmpty = false) {
    const WavFormat w = ReadWavFormat(destination);
    if (w.error.isEmpty() && (w.dataLength > 0 || mayBeEmpty) && w.dataLength == w.declaredLength) return QString();
    RemovePartialFile(destination);
    return QStringLiteral("cannot write %1: the file is incomplete (disk full?)").arg(destination);
}

// The step's error text with the file and the system's reason: "mp3 input error: cannot read
// /x/a.mp3: No such file or directory".
QString inputError(const QString& source) {
    QString reason;
    const int fd = openRegularFileDescriptor(source, &reason);
    if (fd >= 0) {
        ::close(fd);
        reason = QStringLiteral("not an MPEG audio file");
    }
    return kInputError + QStringLiteral(": cannot read %1: %2").arg(source, reason);
}

QString outputError(const QString& destination, int code) {
    return kOutputError + QStringLiteral(": cannot write %1: %2")
                              .arg(destination, QString::fromLocal8Bit(std::strerror(code ? code : EIO)));
}

// Opens the session's input and its WAV output; "" or the failure text.
QString openSession(DecoderSession& s, const QString& source, const QString& destination) {
    if (!s.created()) return kCreateError;
    if (!s.openInput(source)) return inputError(source);
    errno = 0;
    if (!s.openWavOutput(destination)) return outputError(destination, errno);
    return QString();
}

}  // namespace

QString DecodeToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& destination) {
    DecoderSession session;
    if (QString error = openSession(session, source, destination); !error.isEmpty()) return error;

    StepBars bars(host, BarMap::forRow(at));
    JobPump pump(host);
    const DecodeRun run = session.decode([&](int) {
        bars.show(session.position());
        pump();
        return !confirmStop(host, stopQuestionConverting());
    });
    session.closeAll();
    if (run.frames == 0) {
        // Not one frame of audio: an empty WAV would pass for a result.
        RemovePartialFile(destination);
        return kInputError + QStringLiteral(": no MPEG audio frame found in %1").arg(source);
    }
    return checkWrittenWav(destination);
}

QString DecodeSegmentToWav(JobHost& host, const JobPosition& at, const QString& source,
                           const QString& destination, float startSeconds, float endSeconds, bool halfScale) {
    DecoderSession session;
    if (!session.created()) return kCreateError;
    if (!session.openInput(source)) return kInputError;

    // Priming: decode up to the first good frame so that the library knows the stream's
    // duration for the seeks, but into a discarded output, so that the segment starts clean.
    if (!session.openOutput(QByteArrayLiteral("raw:/dev/null"))) return kCreateError;
    const DecodeRun priming = session.decode([&](int rc) {
        host.pumpEvents();
        return rc != 0;
    });
    session.closeOutput();
    if (priming.lastCode != 0) return kInputError;
    if (!session.openWavOutput(destination)) return kOutputError;

    session.seekToTime(endSeconds);
    const float endPos = session.position();
    session.seekToTime(startSeconds);
    const float startPos = session.position();
    float span = endPos - startPos;
    if (span == 0.0f) span = 1.0f;

    const BarMap row = BarMap::forRow(at);
    StepBars bars(host, halfScale ? row.firstHalf() : row);
    JobPump pump(host);
    session.decode([&](int) {
        const float pos = session.position();
        bars.show((pos - startPos) / span);
        pump();
        if (confirmStop(host, stopQuestionCutting())) return false;
        return pos < endPos;
    });
    session.closeAll();
    return checkWrittenWav(destination, true);
}

JoinDecoder::JoinDecoder() = default;
JoinDecoder::~JoinDecoder() = default;

QString JoinDecoder::open(const QString& destination) {
    session_ = std::make_unique<DecoderSession>();
    if (!session_->created()) return kCreateError;
    if (!session_->openWavOutput(destination)) return kOutputError;
    return QString();
}

QString JoinDecoder::AppendSourceToWav(JobHost& host, const JobPosition& at, const QString& source,
                                       const QString& type) {
    if (!session_ || !session_->created()) return kCreateError;
    if (!session_->openInput(source)) return kInputError;
    const bool toMp3 = type == QLatin1String("MP3->MP3");
    const bool toWav = type == QLatin1String("MP3->WAV");
    const BarMap row = BarMap::forRow(at, toMp3 ? 50 : 100);
    StepBars bars(host, toMp3 || toWav ? row : row.fileOnly());
    JobPump pump(host);
    const DecodeRun run = session_->decode([&](int) {
        bars.show(session_->position());
        pump();
        return !confirmStop(host, stopQuestionCombining());
    });
    session_->closeInput();
    return run.frames == 0 ? kInputError : QString();
}

}  // namespace sonivex
