/*
 * A job window that rips a fixed list of CD track positions from one drive with the given options.
 * The constructor opens the drive path and sets up the window's captions, runJob() prepares the
 * output folder and runs the rip, and rowSources() and rowSeconds() give one label and one length
 * per position, in the same order as the rip result's rows.
 */
#include "frmRipperStatus.h"

#include <QLabel>

#include "ConvertJob.h"
#include "modAKRip32.h"

namespace sonivex {

frmRipperStatus::frmRipperStatus(const QString& drivePath, QList<int> positions, RipOptions options, QWidget* parent)
    : JobWindow({QStringLiteral("frmRipperStatus"), QStringLiteral("CD Ripper Status..."),
                 ripReadyText(int(positions.size())), QStringLiteral("&Rip Now"), QStringLiteral("Track Ripping:")},
                parent),
      positions_(std::move(positions)), options_(std::move(options)) {
    // A drive that cannot be opened has said why (OpenCdDrivePath).
    driveOpened_ = OpenCdDrivePath(drivePath);
    // Without an open drive the conversion-type label is left empty.
    if (!driveOpened_) labelConvertype->clear();
}

void frmRipperStatus::runJob() {
    // A folder that cannot be prepared leaves a default result with one empty row per requested
    // track, so rows still line up with rowSources().
    if (const QString error = prepareOutputFolder(options_.outputFolder); !error.isEmpty()) {
        result_ = RipJobResult{};
        result_.rows.resize(positions_.size());
        return;
    }
    result_ = RunRipJob(*this, positions_, options_);
}

QStringList frmRipperStatus::rowSources() const {
    QStringList sources;
    for (int p : positions_) sources << QStringLiteral("CD Track %1").arg(p);
    return sources;
}

// Each track's playing time from the open disc's table of contents.
QList<double> frmRipperStatus::rowSeconds() const {
    QList<double> seconds;
    // The table of contents is read only from an opened drive; otherwise it stays empty and every
    // track gets 0.0.
    const CdToc toc = driveOpened_ ? OpenToc() : CdToc();
    // CD audio runs 75 blocks per second, so 4500 blocks give 60.0 seconds; a position outside 1
    // to trackCount() gives 0.0.
    for (int p : positions_) seconds << (p >= 1 && p <= toc.trackCount() ? double(toc.trackBlocks(p)) / 75.0 : 0.0);
    return seconds;
}

}  // namespace sonivex
