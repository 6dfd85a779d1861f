/*
 * Runs a disc-name lookup in two helper-thread stages, with a choice on the owner's thread between
 * them. start reads the disc and asks MusicBrainz on a helper, then posts the result to the thread
 * of context_, where afterMusicBrainz runs. That step either settles on one release or starts a
 * second helper for the other sources, whose result is posted to finish. A generation number,
 * raised by every cancel, lets each posted step drop itself once a newer lookup or a cancel came.
 * A shared flag tells the helpers' network waits to stop.
 */
#include "DiscNameLookup.h"

#include <QMetaObject>

namespace sonivex {

DiscNameLookup::DiscNameLookup(Chooser choose, Done done) : choose_(std::move(choose)), done_(std::move(done)) {}

DiscNameLookup::~DiscNameLookup() { cancel(); }

void DiscNameLookup::joinHelper() {
    if (helper_.joinable()) helper_.join();
}

void DiscNameLookup::cancel() {
    cancelled_->store(true);
    joinHelper();  // the network waits end within a poll slice once cancelled
    // Results already queued carry the old generation and are ignored when they run.
    ++generation_;
    running_ = false;
}

void DiscNameLookup::onHelper(std::function<void()> work) {
    // Only one helper thread exists at a time; the previous one is joined before the next one
    // starts.
    joinHelper();
    helper_ = std::thread(std::move(work));
}

void DiscNameLookup::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

void DiscNameLookup::start(const QString& drivePath, Choices choices) {
    cancel();
    // A fresh flag for each lookup: the old helper holds its own flag, already set, so this one
    // cannot revive it.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    choices_ = choices;
    running_ = true;
    const quint64 generation = generation_;
    onHelper([this, generation, drivePath, choices, flag = cancelled_] {
        Disc disc;
        const std::unique_ptr<CdDevice> device = CdDevice::open(drivePath, &disc.problem);
        if (device && !device->readToc(&disc.toc)) disc.problem = QStringLiteral("%1 holds no audio disc.").arg(drivePath);
        if (device && disc.problem.isEmpty()) {
            disc.cdText = device->cdText();
            if (choices.musicBrainz)
                disc.musicBrainz = LookUpMusicBrainzReleases(disc.toc, choices.timeoutSeconds, [flag] { return flag->load(); });
        }
        // Once cancelled, nothing is posted; the Disc is copied into the posted call.
        if (!flag->load()) post([this, generation, disc] { afterMusicBrainz(generation, disc); });
    });
}

void DiscNameLookup::afterMusicBrainz(quint64 generation, const Disc& disc) {
    // A step from a cancelled or superseded lookup ends here.
    if (generation != generation_) return;
    if (!disc.problem.isEmpty()) {
        DiscNames none;
        none.problems << disc.problem;
        finish(generation, QString(), none);
        return;
    }
    const QString identity = DiscIdentity(disc.toc);
    QStringList problems;
    const QList<MusicBrainzRelease>& releases = disc.musicBrainz.releases;
    if (choices_.musicBrainz) {
        if (!disc.musicBrainz.error.isEmpty()) problems << disc.musicBrainz.error;
        else if (releases.isEmpty()) problems << QStringLiteral("MusicBrainz knows no release of this disc.");
    }
    // A single release is taken as it is. Of several, the one matching the local database record
    // for this disc wins; otherwise the chooser is asked.
    int chosen = releases.size() == 1 ? 0 : KeptRelease(releases, identity);
    if (chosen < 0 && releases.size() > 1 && choose_) chosen = choose_(releases);
    if (generation != generation_) return;  // a new lookup began while the choice was open
    // -1 or an out-of-range answer falls through to CD-Text, the local database and CDDB.
    if (chosen >= 0 && chosen < releases.size()) {
        DiscNames names = NamesOfRelease(releases[chosen], disc.toc, identity);
        names.problems = problems + names.problems;
        finish(generation, identity, names);
        return;
    }
    // The choices in force are copied, so a later start cannot change what this helper does.
    onHelper([this, generation, disc, identity, problems, cddb = choices_.cddb, timeout = choices_.timeoutSeconds, flag = cancelled_] {
        DiscNames names = NamesAfterMusicBrainz(disc.cdText, disc.toc, identity, cddb, timeout, [flag] { return flag->load(); });
        names.problems = problems + names.problems;
        if (!flag->load()) post([this, generation, identity, names] { finish(generation, identity, names); });
    });
}

void DiscNameLookup::finish(quint64 generation, const QString& identity, const DiscNames& names) {
    if (generation != generation_) return;
    running_ = false;
    if (done_) done_(identity, names);
}

}  // namespace sonivex
