#include "Probe.h"

#include <QCoreApplication>
#include <QFile>

#include "AppIdentity.h"
#include "DecoderSession.h"

namespace sonivex {

QString ProbeScratchPath(const QString& scratchName) {
    return programFolder() + QLatin1Char('/') + scratchName + QLatin1Char('-') +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".wav");
}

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

}  // namespace sonivex
