/*
 * Maps each source into memory, reads its frames and checks that every source has the same frame
 * shape as the first. CheckLosslessJoin runs only that check and lets the mappings go, while
 * JoinMp3Losslessly runs it again and then writes the output. The writer first works out where
 * every frame will sit in the joined file, so that the information frame it writes up front can
 * carry the counts and the seek table. It then copies each source's frame bytes in list order,
 * with one host row and progress bar per source.
 */
#include "LosslessJoin.h"

#include <QFile>

#include <memory>
#include <vector>

#include "Mp3Frames.h"
#include "RegularFile.h"
#include "mainbas.h"

namespace sonivex {

namespace {

// One source mapped into memory with its frames.
struct MappedSource {
    // QFile cannot be moved, and `data` points into memory taken from it without a copy, so each
    // source lives behind a unique_ptr for as long as its bytes are read.
    QFile file;
    QByteArray data;
    Mp3Stream stream;
};

// "" or why `path` cannot be read as a Layer III stream.
QString mapSource(const QString& path, MappedSource& source) {
    QString reason;
    if (!openRegularFile(source.file, path, &reason)) return QStringLiteral("cannot read %1: %2").arg(path, reason);
    const qint64 size = source.file.size();
    const uchar* p = MapWholeFile(source.file, size);
    // A file of size zero gets "empty file" as its reason, because the QFile error text would be
    // blank there.
    if (!p) return QStringLiteral("cannot read %1: %2").arg(path, size > 0 ? source.file.errorString() : QStringLiteral("empty file"));
    source.data = QByteArray::fromRawData(reinterpret_cast<const char*>(p), qsizetype(size));
    if (const QString why = ReadMp3Stream(source.data, source.stream); !why.isEmpty()) return path + QStringLiteral(": ") + why;
    return QString();
}

// The MPEG version, layer, sample rate and channel count in one label, so that one text comparison
// checks all four.
QString shapeText(const quavex::FrameHeader& h) {
    static const char* const kVersion[3] = {"MPEG-2", "MPEG-1", "MPEG-2.5"};
    return QStringLiteral("%1 Layer %2 %3 Hz %4")
        .arg(QLatin1String(kVersion[h.version]))
        .arg(h.layer())
        .arg(quavex::sampleRateHz(h))
        .arg(h.channels() == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
}

// Maps every source; "" or the first reason they cannot be joined frame by frame.
QString mapAll(const QStringList& paths, std::vector<std::unique_ptr<MappedSource>>& sources) {
    for (const QString& path : paths) {
        auto source = std::make_unique<MappedSource>();
        if (const QString why = mapSource(path, *source); !why.isEmpty()) return QStringLiteral("Cannot join without re-encoding: ") + why;
        if (!sources.empty()) {
            const quavex::FrameHeader& a = sources.front()->stream.shape;
            const quavex::FrameHeader& b = source->stream.shape;
            // For example, a 48000 Hz stereo source after a 44100 Hz stereo first source stops
            // here, naming both paths and both labels.
            if (shapeText(a) != shapeText(b))
                return QStringLiteral("Cannot join without re-encoding: %1 is %2, but %3 is %4.")
                    .arg(path, shapeText(b), paths.first(), shapeText(a));
        }
        // A source is kept only once it has passed the check; on the first failure the function
        // returns at once and the caller's vector releases what was mapped.
        sources.push_back(std::move(source));
    }
    return QString();
}

}  // namespace

QString CheckLosslessJoin(const QStringList& paths) {
    std::vector<std::unique_ptr<MappedSource>> sources;
    return mapAll(paths, sources);
}

QString JoinMp3Losslessly(JobHost& host, const QStringList& paths, const QString& output) {
    std::vector<std::unique_ptr<MappedSource>> sources;
    if (const QString why = mapAll(paths, sources); !why.isEmpty()) return why;
    // An empty path list passes mapAll with no sources, so it is refused here.
    if (sources.empty()) return QStringLiteral("Nothing to join.");

    const Mp3Stream& first = sources.front()->stream;
    const Mp3Stream& last = sources.back()->stream;
    InfoFrameFields fields;
    const qint64 infoBytes = MakeInfoFrame(first.shape, fields).size();
    std::vector<qint64> offsets;
    qint64 at = infoBytes;
    for (const auto& s : sources) {
        const qint64 start = s->stream.frames.front().offset;
        for (const Mp3FrameRef& f : s->stream.frames) {
            // Only the span from a source's first frame to the end of its last frame is copied, so
            // bytes before or after that span are left out. For example, with a 200-byte
            // information frame and a first frame at offset 1000, a frame at 1418 lands at 618.
            offsets.push_back(at + f.offset - start);
            // Any frame in any source whose bitrate index differs from the first source's first
            // frame clears the constant-rate flag.
            fields.constantRate = fields.constantRate && f.bitrateIndex == first.frames.front().bitrateIndex;
        }
        at += s->stream.frames.back().offset + s->stream.frames.back().length - start;
    }
    fields.frames = uint32_t(offsets.size());
    fields.bytes = uint32_t(at);
    FillSeekTable(offsets, at, fields.seekTable);
    // The ends keep their sources' exact trimming when both record it.
    fields.withEncoderExtension = first.info.hasEncoderDelay && last.info.hasEncoderDelay;
    fields.encoderDelay = first.info.encoderDelay;
    fields.padding = last.info.padding;
    if (first.info.hasEncoderDelay) std::copy_n(first.info.encoder, 10, fields.encoder);

    QFile out(output);
    const auto writeError = [&] { return QStringLiteral("cannot write %1: %2").arg(output, out.errorString()); };
    // The offsets above assume the filled information frame has the size measured with empty
    // fields, so a write of any other length counts as a failure.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(MakeInfoFrame(first.shape, fields)) != infoBytes)
        return writeError();
    const int n = int(sources.size());
    for (int i = 1; i <= n; ++i) {
        const Mp3Stream& s = sources[size_t(i - 1)]->stream;
        const QByteArray& data = sources[size_t(i - 1)]->data;
        host.rowStarted(i, n);
        host.setSource(paths[i - 1]);
        StepBars bars(host, BarMap::forRow(JobPosition{i, n}));
        const qint64 from = s.frames.front().offset, to = s.frames.back().offset + s.frames.back().length;
        qint64 copied = 0;
        const CopyEnd end = CopyWithProgress(host, out, data.constData() + from, to - from, bars, stopQuestionCombining(), copied);
        if (end == CopyEnd::WriteFailed) return writeError();
        if (end == CopyEnd::Stopped) {
            out.resize(0);  // a frame-by-frame join stopped halfway is not kept
            // The stopped source is still reported finished and "" is returned, with the output
            // already emptied.
            host.rowFinished(i, JobHost::RowEnd::Done, QString());
            return QString();
        }
        host.rowFinished(i, JobHost::RowEnd::Done, QString());
    }
    return out.flush() ? QString() : writeError();
}

}  // namespace sonivex
