#include "Probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "AppIdentity.h"

#ifdef SONIVEX_HAVE_QUAVEX
#include "quavex.h"
#endif

namespace sonivex {

QString ProbeScratchPath(const QString& scratchName) {
    // The data folder when it can take the scratch file, else the system's temporary folder
    // (an unwritable data folder must not turn every probe into "0 seconds, 0kbps").
    QString folder = programFolder();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        // A private folder of this process: a fixed name in a shared folder could be a trap.
        static QTemporaryDir scratchFolder(QDir::tempPath() + QStringLiteral("/tarnwick-probe-XXXXXX"));
        if (scratchFolder.isValid()) folder = scratchFolder.path();
    }
    return folder + QLatin1Char('/') + scratchName + QLatin1Char('-') +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".wav");
}

#ifdef SONIVEX_HAVE_QUAVEX

bool DecoderProbesAvailable() { return true; }

namespace {

// One decoder session: created here, closed and deleted (and its scratch output removed)
// however the probe ends.
class DecoderSession {
public:
    explicit DecoderSession(QString scratchPath) : scratch_(std::move(scratchPath)) {
        created_ = CreateDecoder() == 0;
    }
    ~DecoderSession() {
        if (created_) {
            if (inputOpen_) Mp3InputClose();
            if (outputOpen_) WaveOutputClose();
            DeleteDecoder();
        }
        QFile::remove(scratch_);
    }
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;

    bool created() const { return created_; }
    bool openOutput() {
        const QByteArray name = QByteArrayLiteral("wav:") + QFile::encodeName(scratch_);
        outputOpen_ = WaveOutputOpen(name.constData()) == 0;
        return outputOpen_;
    }
    bool openInput(const QString& mp3) {
        inputOpen_ = Mp3InputOpen(QFile::encodeName(mp3).constData()) == 0;
        return inputOpen_;
    }

private:
    QString scratch_;
    bool created_ = false;
    bool inputOpen_ = false;
    bool outputOpen_ = false;
};

}  // namespace

ProbeResult RunDecoderProbe(const QString& mp3Path, const QString& scratchName) {
    ProbeResult result;
    // The decoder is process-wide and the loop below lets events run: a probe started from
    // one of those events must not create a second decoder over the first.
    static bool running = false;
    if (running) return result;
    running = true;
    struct Reset {
        ~Reset() { running = false; }
    } reset;
    DecoderSession session(ProbeScratchPath(scratchName));
    if (!session.created()) return result;
    RegisterInputModule();
    RegisterOutputModule();
    if (!session.openOutput()) return result;
    if (!session.openInput(mp3Path)) return result;

    // Decode one good frame; damaged frames (-700) are skipped.
    int rc = 0;
    do {
        rc = Mp3DecodePlay();
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (rc == 0) {
            result.decoded = true;
            result.bitrate = GetBitRate();
            result.totalMs = GetMP3TotalTime();
        }
    } while (rc == QUAVEX_E_DAMAGED);
    return result;
}

#else

bool DecoderProbesAvailable() { return false; }

ProbeResult RunDecoderProbe(const QString&, const QString&) { return {}; }

#endif

}  // namespace sonivex
