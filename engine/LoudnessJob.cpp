/*
 * Runs the loudness measurement as a row job. The first step starts worker threads that claim
 * files through a shared atomic counter and put each result into that row's promise. Each step
 * then waits on its own row's future, keeps the host's events running, and writes the tags. A
 * Cancel or the destructor sets the shared stop flag, so any measurement still running ends early
 * with an error.
 */
#include "LoudnessJob.h"

#include <chrono>

namespace sonivex {

LoudnessJob::LoudnessJob(JobHost& host, QStringList files, bool album)
    : RowJob({QStringLiteral("measured"), QStringLiteral("Finish Measuring!"), QStringLiteral("measured")}),
      host_(host), files_(std::move(files)), album_(album) {}

LoudnessJob::~LoudnessJob() {
    // The flag is set before the jthreads are joined, so a measurement in flight returns early
    // instead of running to its end.
    stop_ = true;
    workers_.clear();  // joins
}

RowPlan LoudnessJob::plan(int index) const {
    const QString& file = files_.at(index);
    return {album_ ? QStringLiteral("Loudness (track and album)") : QStringLiteral("Loudness (track)"), file, file, file,
            false};
}

void LoudnessJob::measureRows() {
    // Each worker claims the next unclaimed index, so every file is measured exactly once; a
    // worker stops when the counter passes the last file.
    for (qsizetype i = next_++; i < files_.size(); i = next_++) {
        promises_[static_cast<size_t>(i)].set_value(MeasureLoudness(files_.at(i), &stop_));
    }
}

void LoudnessJob::start() {
    promises_.resize(static_cast<size_t>(files_.size()));
    for (auto& p : promises_) futures_.push_back(p.get_future());
    measured_.resize(static_cast<size_t>(files_.size()));
    // At least one thread, and no more threads than files: with 8 cores and 3 files, 3 workers
    // start.
    const int threads = std::min<int>(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())),
                                      static_cast<int>(files_.size()));
    for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { measureRows(); });
}

RowStepResult LoudnessJob::step(int index, const JobPosition&, const QString&) {
    if (workers_.empty()) start();
    auto& future = futures_[static_cast<size_t>(index)];
    while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        host_.pumpEvents();
        if (host_.cancelRequested()) stop_ = true;
    }
    TrackLoudness& track = measured_[static_cast<size_t>(index)];
    track = future.get();
    host_.setFileProgress(100);
    QString error;
    // The album values go into every file once the last one is measured.
    if (album_ && index == files_.size() - 1) {
        const std::optional<Loudness> album = AlbumLoudness(measured_);
        for (const TrackLoudness& t : measured_)
            if (t.ok() && album && !WriteLoudnessTags(t.path, t.loudness, album, &error)) return {error};
        if (album) return {track.error};
    }
    if (!track.ok()) return {track.error};
    if (!WriteLoudnessTags(track.path, track.loudness, std::nullopt, &error)) return {error};
    return {};
}

RowJobResult RunLoudnessJob(JobHost& host, const QStringList& files, bool album) {
    LoudnessJob job(host, files, album);
    return RunRowJob(host, job, true);
}

}  // namespace sonivex
