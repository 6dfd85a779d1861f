// An output file written the safe way: the step writes into a temporary file beside the
// destination, and only commit() moves it into place, replacing the old file in one rename.
// Until then the old destination stays untouched; a staged file never committed is removed.
#pragma once
#include <QString>

namespace sonivex {

class StagedOutput {
public:
    // Reserves a unique temporary name in the destination's folder; path() is empty when the
    // folder cannot be written (error() then says why).
    explicit StagedOutput(QString destination);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    const QString& path() const { return staged_; }
    const QString& destination() const { return destination_; }
    const QString& error() const { return error_; }

    // Moves the staged file over the destination; "" or the reason it failed (the staged
    // file is then removed and the destination left as it was).
    QString commit();

private:
    QString destination_;
    QString staged_;
    QString error_;
    bool committed_ = false;
};

// True when `a` and `b` name the same file: equal ignoring letter case (the lists' rule), or
// the same existing file reached through another spelling (a link, "./", "..").
bool SameFilePath(const QString& a, const QString& b);

}  // namespace sonivex
