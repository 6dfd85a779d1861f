#include "DecodeStep.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "RegularFile.h"
#include "clsFileIo.h"
#include "mainbas.h"

#ifdef SONIVEX_HAVE_QUAVEX
#include "quavex.h"
#endif

namespace sonivex {

namespace {

const QString kCreateError = QStringLiteral("Create decoder error!");
const QString kInputError = QStringLiteral("mp3 input error");
const QString kOutputError = QStringLiteral("wave output open error");

int nearest(double x) { return int(RoundHalfEven(x)); }

// The bars of one decode loop.
class Bars {
public:
    Bars(JobHost& host, const JobPosition& at, int scale = 100)
        : host_(host),
          base_(nearest(nearest(double(at.currentRow - 1) / at.rowCount * scale))),
          share_(nearest(double(scale) / at.rowCount)) {}
    void show(int file) {
        if (fileBar_.changed(file)) host_.setFileProgress(file);
        const int total = nearest(base_ + share_ * file / 100.0);
        if (totalBar_.changed(total)) host_.setTotalProgress(total);
    }
    void showFileOnly(int file) {
        if (fileBar_.changed(file)) host_.setFileProgress(file);
        if (totalBar_.changed(0)) host_.setTotalProgress(0);
    }

private:
    JobHost& host_;
    int base_;
    int share_;
    BarValue fileBar_, totalBar_;
};

[[maybe_unused]] bool keepsDecoding(int rc) { return rc == 0 || rc == -700; }

}  // namespace

#ifdef SONIVEX_HAVE_QUAVEX

bool decoderAvailable() { return true; }

namespace {

QByteArray nameBytes(const QString& path) { return QFile::encodeName(path); }

// One decode from creation to deletion of the library's decoder.
class DecoderSession {
public:
    DecoderSession() : created_(CreateDecoder() == 0) {
        if (created_) {
            RegisterInputModule();
            RegisterOutputModule();
        }
    }
    ~DecoderSession() {
        if (inputOpen_) Mp3InputClose();
        if (outputOpen_) WaveOutputClose();
        if (created_) DeleteDecoder();
    }
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;

    bool created() const { return created_; }
    bool openInput(const QString& path) { return inputOpen_ = Mp3InputOpen(nameBytes(path).constData()) == 0; }
    bool openOutput(const QByteArray& name) { return outputOpen_ = WaveOutputOpen(name.constData()) == 0; }
    void closeOutput() {
        if (outputOpen_) WaveOutputClose();
        outputOpen_ = false;
    }
    void closeAll() {
        if (inputOpen_) Mp3InputClose();
        if (outputOpen_) WaveOutputClose();
        inputOpen_ = outputOpen_ = false;
    }

private:
    bool created_;
    bool inputOpen_ = false;
    bool outputOpen_ = false;
};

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
    if (!s.openOutput("wav:" + nameBytes(destination))) return outputError(destination, errno);
    return QString();
}

}  // namespace

QString DecodeToWav(JobHost& host, const JobPosition& at, const QString& source, const QString& destination) {
    DecoderSession session;
    if (QString error = openSession(session, source, destination); !error.isEmpty()) return error;

    Bars bars(host, at);
    JobPump pump(host);
    long frames = 0;
    for (;;) {
        const int rc = Mp3DecodePlay();
        if (rc == 0) ++frames;
        bars.show(nearest(GetCurrentPosition() * 100.0));
        pump();
        if (confirmStop(host, stopQuestionConverting())) break;
        if (!keepsDecoding(rc)) break;
    }
    session.closeAll();
    if (frames == 0) {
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
    int rc;
    do {
        rc = Mp3DecodePlay();
        host.pumpEvents();
    } while (rc == -700);
    session.closeOutput();
    if (rc != 0) return kInputError;
    if (!session.openOutput("wav:" + nameBytes(destination))) return kOutputError;

    SeekToTime(endSeconds);
    const float endPos = GetCurrentPosition();
    SeekToTime(startSeconds);
    const float startPos = GetCurrentPosition();
    float span = endPos - startPos;
    if (span == 0.0f) span = 1.0f;

    Bars bars(host, at);
    JobPump pump(host);
    for (;;) {
        rc = Mp3DecodePlay();
        const float pos = GetCurrentPosition();
        const double g = (pos - startPos) / span;
        bars.show(halfScale ? nearest(g * 50.0) : nearest(g * 100.0));
        pump();
        const bool goOn = keepsDecoding(rc) && pos < endPos;
        if (confirmStop(host, stopQuestionCutting())) break;
        if (!goOn) break;
    }
    session.closeAll();
    return checkWrittenWav(destination, true);
}

JoinDecoder::~JoinDecoder() {
    if (outputOpen_) WaveOutputClose();
    if (created_) DeleteDecoder();
}

QString JoinDecoder::open(const QString& destination) {
    if (CreateDecoder() != 0) return kCreateError;
    created_ = true;
    RegisterInputModule();
    RegisterOutputModule();
    if (WaveOutputOpen(("wav:" + nameBytes(destination)).constData()) != 0) return kOutputError;
    outputOpen_ = true;
    return QString();
}

QString JoinDecoder::AppendSourceToWav(JobHost& host, const JobPosition& at, const QString& source,
                                       const QString& type) {
    if (!created_ || !outputOpen_) return kCreateError;
    if (Mp3InputOpen(nameBytes(source).constData()) != 0) return kInputError;
    const bool toMp3 = type == QLatin1String("MP3->MP3");
    const bool toWav = type == QLatin1String("MP3->WAV");
    Bars bars(host, at, toMp3 ? 50 : 100);
    JobPump pump(host);
    long frames = 0;
    for (;;) {
        const int rc = Mp3DecodePlay();
        if (rc == 0) ++frames;
        const int file = nearest(GetCurrentPosition() * 100.0);
        if (toMp3 || toWav) bars.show(file);
        else bars.showFileOnly(file);
        pump();
        if (confirmStop(host, stopQuestionCombining())) break;
        if (!keepsDecoding(rc)) break;
    }
    Mp3InputClose();
    return frames == 0 ? kInputError : QString();
}

#else  // no decoder library in this build

bool decoderAvailable() { return false; }

QString DecodeToWav(JobHost&, const JobPosition&, const QString&, const QString&) { return kCreateError; }
QString DecodeSegmentToWav(JobHost&, const JobPosition&, const QString&, const QString&, float, float, bool) {
    return kCreateError;
}
JoinDecoder::~JoinDecoder() = default;
QString JoinDecoder::open(const QString&) { return kCreateError; }
QString JoinDecoder::AppendSourceToWav(JobHost&, const JobPosition&, const QString&, const QString&) {
    return kCreateError;
}

#endif

}  // namespace sonivex
