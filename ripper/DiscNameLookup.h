// Finds a disc's names without holding up the window: a helper thread opens the drive (or
// image), reads its table of contents and CD-Text and looks MusicBrainz up (when on); back on
// the owner's thread a disc with several releases is offered for a choice (one chosen before,
// as the local CD database keeps it, is taken again); then a helper thread goes on with
// CD-Text, the local CD database and CDDB (when on). Every lookup is bounded in time and size;
// a new start or the destructor cancels the running one.
#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "DiscNames.h"

namespace sonivex {

class DiscNameLookup {
public:
    struct Choices {
        bool musicBrainz = true;
        bool cddb = false;
        int timeoutSeconds = 20;  // of each network lookup
    };
    // Called on the owner's thread: which release to take of several (-1: none).
    using Chooser = std::function<int(const QList<MusicBrainzRelease>& releases)>;
    // Called on the owner's thread when the lookup ended: the disc's identity ("" when the disc
    // could not be read) and its names.
    using Done = std::function<void(const QString& identity, const DiscNames& names)>;

    DiscNameLookup(Chooser choose, Done done);
    ~DiscNameLookup();
    DiscNameLookup(const DiscNameLookup&) = delete;
    DiscNameLookup& operator=(const DiscNameLookup&) = delete;

    // Looks the disc in `drivePath` up; a running lookup is cancelled and its result dropped.
    void start(const QString& drivePath, Choices choices);
    // Ends the running lookup; its result is dropped.
    void cancel();
    bool running() const { return running_; }

private:
    struct Disc {
        CdToc toc;
        CdDevice::CdText cdText;
        MusicBrainzLookup musicBrainz;
        QString problem;  // the disc could not be read
    };
    void onHelper(std::function<void()> work);
    void post(std::function<void()> work);
    void afterMusicBrainz(quint64 generation, const Disc& disc);
    void finish(quint64 generation, const QString& identity, const DiscNames& names);
    void joinHelper();

    Chooser choose_;
    Done done_;
    Choices choices_;
    QObject context_;  // where the helper's results are delivered
    std::thread helper_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    quint64 generation_ = 0;
    bool running_ = false;
};

}  // namespace sonivex
