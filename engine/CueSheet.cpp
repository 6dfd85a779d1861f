/*
 * Parses CUE sheet text with libcue and copies the result into a CueSheet. A mutex serializes
 * parsing, and stderr is silenced while it runs. Texts pass through textOf, and cdText fetches
 * CD-TEXT through libcue's own cdtext_get, found at run time. Each track is then checked, and the
 * first one that fails ends the parse with a reason in `error`.
 */
#include "CueSheet.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include <libcue.h>

#include "ControlText.h"

namespace sonivex {

namespace {

struct CdDeleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

// libcue's parser keeps global state and reports syntax errors on stderr, where a hostile
// sheet's bytes would reach the terminal raw: one parse at a time, with stderr sent to
// /dev/null meanwhile.
class QuietStderr {
public:
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // stderr is redirected only when both its copy and /dev/null opened; the destructor puts
        // the copy back whenever the copy exists.
        if (null >= 0 && saved_ >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

QString textOf(const char* s) {
    if (!s) return {};
    const QByteArray bytes(s);
    const QString utf8 = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 decode with replacement characters, which selects Latin-1
    // instead; control characters are removed either way.
    return WithoutControls(utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8);
}

// libcdio, linked too, exports a function of the same name as libcue's cdtext_get: libcue's
// own is taken from libcue itself.
using CueTextGetter = const char* (*)(enum Pti, const Cdtext*);
CueTextGetter cueTextGetter() {
    static const CueTextGetter getter = [] {
        // RTLD_NOLOAD only finds libcue when it is already loaded and never loads it; without it
        // every text comes back empty. The lookup runs once per process.
        void* cue = ::dlopen("libcue.so.2", RTLD_NOW | RTLD_NOLOAD);
        return cue ? reinterpret_cast<CueTextGetter>(::dlsym(cue, "cdtext_get")) : nullptr;
    }();
    return getter;
}

QString cdText(const Cdtext* text, Pti field) {
    const CueTextGetter get = cueTextGetter();
    return text && get ? textOf(get(field, text)) : QString();
}

bool rawMode(TrackMode mode) { return mode == MODE_AUDIO || mode == MODE_MODE1_RAW || mode == MODE_MODE2_RAW; }

}  // namespace

std::optional<CueSheet> ParseCueSheet(const QByteArray& text, QString* error) {
    // libcue reads a C string, which would end at the first zero byte.
    if (text.contains('\0')) {
        *error = QStringLiteral("not a CUE sheet (it holds binary data)");
        return std::nullopt;
    }
    static std::mutex parser;
    std::unique_ptr<Cd, CdDeleter> cd;
    {
        std::lock_guard<std::mutex> lock(parser);
        QuietStderr quiet;
        cd.reset(cue_parse_string(text.constData()));
    }
    if (!cd) {
        *error = QStringLiteral("not a valid CUE sheet");
        return std::nullopt;
    }
    CueSheet sheet;
    sheet.title = cdText(cd_get_cdtext(cd.get()), PTI_TITLE);
    sheet.performer = cdText(cd_get_cdtext(cd.get()), PTI_PERFORMER);
    const int count = cd_get_ntrack(cd.get());
    if (count <= 0) {
        *error = QStringLiteral("the CUE sheet lists no tracks");
        return std::nullopt;
    }
    // libcue numbers tracks from 1. A track it cannot return is skipped, so the numbers may have
    // gaps.
    for (int i = 1; i <= count; ++i) {
        const Track* t = cd_get_track(cd.get(), i);
        if (!t) continue;
        CueTrack track;
        track.number = i;
        track.file = textOf(track_get_filename(t));
        track.start = track_get_start(t);
        track.rawBlocks = rawMode(track_get_mode(t));
        track.title = cdText(track_get_cdtext(t), PTI_TITLE);
        track.performer = cdText(track_get_cdtext(t), PTI_PERFORMER);
        if (track.file.isEmpty()) {
            *error = QStringLiteral("track %1 has no FILE line before it").arg(i);
            return std::nullopt;
        }
        // A start beyond 100 minutes, at 75 blocks a second (450000 blocks), is rejected, as is a
        // negative start.
        if (track.start < 0 || track.start > 100 * 60 * 75) {
            *error = QStringLiteral("track %1 has no valid INDEX 01").arg(i);
            return std::nullopt;
        }
        if (!track.rawBlocks) {
            *error = QStringLiteral("track %1 is a data track of short blocks; only 2352-byte blocks can be read").arg(i);
            return std::nullopt;
        }
        // Only neighbouring tracks of the same file are compared, and equal starts pass this
        // check.
        if (!sheet.tracks.isEmpty() && sheet.tracks.last().file == track.file && sheet.tracks.last().start > track.start) {
            *error = QStringLiteral("track %1 starts before track %2").arg(i).arg(i - 1);
            return std::nullopt;
        }
        sheet.tracks << track;
    }
    return sheet;
}

}  // namespace sonivex
