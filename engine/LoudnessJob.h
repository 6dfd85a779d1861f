// The loudness job over a list of MP3 files (the manager's playlist): each file measured,
// one per core ahead of the row loop, and its track ReplayGain values written into its ID3v2
// tag as its row comes; with `album`, the files as one album too (the album values are
// written once every file is measured).
#pragma once
#include <QStringList>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "Loudness.h"
#include "RowJob.h"

namespace sonivex {

class LoudnessJob final : public RowJob {
public:
    LoudnessJob(JobHost& host, QStringList files, bool album);
    ~LoudnessJob() override;

    int rowCount() const override { return int(files_.size()); }
    RowPlan plan(int index) const override;
    QString refusal() const override { return QString(); }
    RowStepResult step(int index, const JobPosition& at, const QString& output) override;

private:
    void start();
    void measureRows();

    JobHost& host_;
    QStringList files_;
    bool album_;
    std::atomic_bool stop_{false};
    std::atomic<qsizetype> next_{0};
    std::vector<std::promise<TrackLoudness>> promises_;
    std::vector<std::future<TrackLoudness>> futures_;
    std::vector<TrackLoudness> measured_;
    std::vector<std::jthread> workers_;
};

// Runs the job on `host` (the job window). Its outcome as every row job's.
[[nodiscard]] RowJobResult RunLoudnessJob(JobHost& host, const QStringList& files, bool album);

}  // namespace sonivex
