// The front cover of the file the bus speaks of, as a private file an art URL can name: one
// file of this process in $XDG_RUNTIME_DIR/tarnwick (else the cache folder), written beside
// its place and renamed over it, replaced by the next cover, removed when there is none any
// more and when the object goes.
#pragma once
#include <QByteArray>
#include <QString>

namespace sonivex {

struct Id3v2Picture;

class MprisCoverFile {
public:
    MprisCoverFile() = default;
    ~MprisCoverFile();
    MprisCoverFile(const MprisCoverFile&) = delete;
    MprisCoverFile& operator=(const MprisCoverFile&) = delete;

    // The file:// URL of `picture` written to the private file; "" (and no file) for a
    // picture without data, or when the file cannot be written.
    QString urlFor(const Id3v2Picture& picture);
    // The file written now ("" when none).
    QString path() const { return path_; }

private:
    void remove();

    QString path_;
    QByteArray written_;
};

}  // namespace sonivex
