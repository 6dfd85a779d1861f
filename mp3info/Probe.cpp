#include "Probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "AppIdentity.h"
#include "DecoderSession.h"
#include "PrivateDecoder.h"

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

bool ProbeCanRun() { return !DecoderSession::inUse(); }

ProbeResult RunDecoderProbe(const QString& mp3Path, const QString& scratchName) {
    ProbeResult result;
    // The scratch output goes however the probe ends, after the session has closed it; a
    // probe that finds the decoder taken (by another probe) leaves that one's file alone.
    struct ScratchFile {
        QString path;
        bool owned = false;
        ~ScratchFile() {
            if (owned) QFile::remove(path);
        }
    } scratch{ProbeScratchPath(scratchName)};
    DecoderSession session;
    if (!session.created()) return result;
    scratch.owned = true;
    if (!session.openWavOutput(scratch.path)) return result;
    if (!session.openInput(mp3Path)) return result;

    // Decode up to the first good frame; damaged frames are skipped. Events run meanwhile:
    // a probe started from one finds the session taken and reports nothing decoded.
    session.decode([&](int rc) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (rc != 0) return true;
        result.decoded = true;
        result.bitrate = session.bitRate();
        result.totalMs = session.totalMs();
        return false;
    });
    return result;
}

ProbeResult RunPrivateProbe(const QString& mp3Path) {
    ProbeResult result;
    quavex::PrivateDecoder decoder;
    if (!decoder.open(QFile::encodeName(mp3Path).constData())) return result;
    result.decoded = decoder.firstFrame(result.bitrate, result.totalMs);
    if (!result.decoded) result.bitrate = result.totalMs = 0;
    return result;
}

}  // namespace sonivex
